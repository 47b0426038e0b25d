#pragma once

#include "reportgrid/view/DingerF3Intermediate.h"
#include "trade/Demand.h"
#include "widgets/WindowBases.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class QAction;
class QLabel;
class QMenu;
class QStatusBar;
class QToolButton;
class TdtmdlDataStoreProto;

namespace sheets {
class Spreadsheet;
}

// The report grid of the ordering pane: its pop-up menu is the pane's.
class TDemandGrid : public TfrmDingerF3_Intermediate {
    Q_OBJECT
public:
    explicit TDemandGrid(QWidget* parent = nullptr) : TfrmDingerF3_Intermediate(parent) { }
    QString className() const override { return QStringLiteral("TDemandGrid"); }

    std::function<void(QPoint mousePos)> OnPopup;
    void ContextPopup(QPoint mousePos, bool& handled) override;
};

// The page "Заказ": for every goods item the last purchase price, the
// average sales per week or month over the analysis period, the stock, the
// stock limit, the open requests and the order; the limits and the orders
// typed are kept in the goods' value lists. The order is computed from the
// limits on request, printed or exported to a spreadsheet, each of which can
// leave a sent-order document.
class TfrmDemandPane : public TfrmPane {
    Q_OBJECT
public:
    TfrmDemandPane(TdtmdlDataStoreProto& dm, QWidget* owner = nullptr);
    ~TfrmDemandPane() override;

    QString className() const override { return QStringLiteral("TfrmDemandPane"); }
    QString caption() const override { return QStringLiteral("Заказ"); }

    // The default period from the options, the grid filled, the focus in it.
    void showStep() override;

    // Reads the rows of the period and the filter into the grid.
    void FillOrderPane();
    // The order's totals in the status line.
    void ShowOrderTotals();
    // Orders limit − stock for every goods item whose limit is above the stock.
    void AutoOrder();
    // Empties the order column; the goods' kept orders become 0.
    void ClearOrderColumn();
    // Who asked for the goods of the current requests cell.
    void ShowRequestBreakdown();

    // Period commands.
    void SetPeriod(const QDateTime& start, const QDateTime& end);
    void ChoosePeriod();
    void PeriodToday();
    void PeriodYear();
    void PeriodQuarter();
    void PeriodMonth();
    // Filter commands.
    void ShowSold();
    void ChooseSupplier();
    // Sends the order to a supplier through the exchange buffer (0 folder,
    // 1 FTP, 2 USB): the filter's supplier, or one chosen.
    void ExportToExchange(int transport);
    void ChooseGroup();
    void ShowAllGoods();
    // The goods received from the supplier in the period; of the group.
    void ShowSupplier(int supplier);
    void ShowGroup(int group);

    void ShowChart();
    void ShowCard();

    void PrintOrder();
    void ExportToSpreadsheet();
    // Writes the order into a new spreadsheet document of the program the book is for.
    void FillOrderSheet(sheets::Spreadsheet& book);

    // Columns of the grid by their tags; -1 when missing.
    int ColumnOf(const QString& tag) const;
    // Grid rows of goods (all rows but the header), in order.
    QList<int> GoodsRows() const;
    int GoodsOf(int row) const;
    // The row of the goods item; -1 when it is not listed.
    int RowOfGoods(int goods) const;
    // The ordered goods with their prices, as the grid holds them.
    QList<trade::OrderLine> OrderLines() const;
    // A number held by a cell; none when it holds no number.
    std::optional<Money> CellNumber(int col, int row) const;

    const trade::DemandPeriod& period() const { return m_period; }
    trade::DemandFilter filter() const { return m_filter; }
    int filterKey() const { return m_filterKey; }
    bool salePriceStore() const { return m_salePriceStore; }
    QString statusText() const;
    TdtmdlDataStoreProto& dataModule() const { return m_dm; }

    TDemandGrid* dinScreen = nullptr;
    QLabel* lblPeriod = nullptr;
    QToolButton* btnPeriod = nullptr;
    QLabel* lblShow = nullptr;
    QToolButton* btnFilter = nullptr;
    QLabel* lblFilter = nullptr;
    QStatusBar* stbarTotals = nullptr;
    QLabel* lblTotals = nullptr;

    QMenu* pmnPeriod = nullptr;
    QAction* mnitPeriodChoose = nullptr;
    QAction* mnitPeriodToday = nullptr;
    QAction* mnitPeriodYear = nullptr;
    QAction* mnitPeriodQuarter = nullptr;
    QAction* mnitPeriodMonth = nullptr;

    QMenu* pmnFilter = nullptr;
    QAction* mnitShowSold = nullptr;
    QAction* mnitShowSupplier = nullptr;
    QAction* mnitShowGroup = nullptr;
    QAction* mnitShowAll = nullptr;

    QAction* actOrder = nullptr;
    QMenu* pmnOrder = nullptr;
    QAction* mnitAutoOrder = nullptr;
    QAction* mnitClearOrder = nullptr;
    QAction* actDocument = nullptr;
    QAction* actAnalysis = nullptr;
    QMenu* pmnAnalysis = nullptr;
    QAction* mnitChart = nullptr;
    QAction* mnitCard = nullptr;
    QAction* actPrint = nullptr;
    QAction* actExport = nullptr;
    QMenu* pmnExport = nullptr;
    QAction* mnitExportSheet = nullptr;
    QAction* mnitExportLocal = nullptr;
    QAction* mnitExportFtp = nullptr;
    QAction* mnitExportFlash = nullptr;

    // The grid's pop-up menu.
    QMenu* pmnGrid = nullptr;
    QAction* mnitGridPeriod = nullptr;
    QAction* mnitGridSold = nullptr;
    QAction* mnitGridPdf = nullptr;

private:
    void BuildHeader();
    void AddGoodsRow(const trade::DemandRow& row);
    void LayoutGrid();
    void CellEdited(int col, int row, const QString& text);
    void GridKeyDown(int& key, Qt::KeyboardModifiers shift);
    void ShowPeriodButton();
    void SetFilter(trade::DemandFilter filter, int key, const QString& label);
    void SaveSentOrderIf(bool optionOn);
    template <class F>
    void Guarded(F&& command);

    TdtmdlDataStoreProto& m_dm;
    trade::DemandPeriod m_period;
    trade::DemandFilter m_filter = trade::DemandFilter::Sold;
    int m_filterKey = 0;
    bool m_salePriceStore = true;
    QString m_quantityFormat;
    QString m_priceFormat;
    QList<int> m_goodsRows;
    QHash<int, int> m_rowOfGoods;
};
