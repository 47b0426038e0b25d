#pragma once

#include "trade/StockCards.h"
#include "widgets/WindowBases.h"

#include <QHash>

#include <functional>

#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QStackedWidget;
class QToolButton;
class Query;
class TDBGrid;
class TdtmdlDataStoreProto;
class TfrmDingerF3_Intermediate;

// The page "Текущие остатки склада": the stock cards with their filters, the
// history of one card, the document behind a history line, printing and the
// three exports of the rests.
class TfrmKartBrowser : public TfrmPane {
    Q_OBJECT
public:
    TfrmKartBrowser(TdtmdlDataStoreProto& dm, QWidget* owner = nullptr);
    ~TfrmKartBrowser() override;

    QString className() const override { return QStringLiteral("TfrmKartBrowser"); }
    QString caption() const override { return QStringLiteral("Текущие остатки склада"); }

    // Every show: formats read again, the name filter and the group cleared,
    // "Ненулевые" chosen, the rests read.
    void showStep() override;
    void closePane() override;

    // Reads the rests by the filters and stays on the same card.
    void Requery();
    trade::RestsFilter filter() const;
    bool cardShown() const;

    // "Карточка": the card of the current rests row; on the card page back to the rests.
    void ToggleCard();
    void ShowCard();
    void ShowRests();
    // "Документ": the document of the current history line.
    void OpenDocument();
    void PrintRests();
    void PrintCard();
    // The hidden correction of the current card's quantity (administrators only).
    void CorrectStock();

    // The exports' grids, filled and sized; the commands export them.
    std::unique_ptr<TfrmDingerF3_Intermediate> BuildExportShown();
    std::unique_ptr<TfrmDingerF3_Intermediate> BuildExportLots();
    std::unique_ptr<TfrmDingerF3_Intermediate> BuildExportAverage();
    void ExportShown();
    void ExportLots();
    void ExportAverage();

    QStackedWidget* pages = nullptr;
    QComboBox* cmbRestKind = nullptr;
    QComboBox* cmbShow = nullptr;
    QLabel* lblFilter = nullptr;
    QLineEdit* edtFilter = nullptr;
    QPushButton* btnFilter = nullptr;
    TDBGrid* dbgrdKarts = nullptr;
    Query* qryKarts = nullptr;
    QLabel* lblCardName = nullptr;
    QLabel* lblCardRest = nullptr;
    TDBGrid* dbgrdHistory = nullptr;
    Query* qryHistory = nullptr;

    QAction* actKart = nullptr;
    QAction* actPrint = nullptr;
    QAction* actPrintKart = nullptr;
    QAction* actDoc = nullptr;
    QAction* actExport = nullptr;
    QToolButton* btnExport = nullptr;
    QMenu* mnExport = nullptr;
    QAction* mnitExportShown = nullptr;
    QAction* mnitExportLots = nullptr;
    QAction* mnitExportAverage = nullptr;
    QAction* mnitKart = nullptr; // F3
    QAction* mnitFilter = nullptr; // Ctrl+F
    QAction* mnitFilterKind = nullptr; // Ctrl+D
    QAction* mnitCorrect = nullptr; // Ctrl+Alt+Q

private:
    void readOptions();
    void setRestColumns();
    void showChosen();
    void groupChosen();
    void updateCommands();
    void exportGrid(TfrmDingerF3_Intermediate& grid, const QString& sheetName);
    int titleRows(TfrmDingerF3_Intermediate& grid, const QString& suffix);
    // Walks the shown cards (all rows read) and puts the current row back.
    void forEachCard(const std::function<void()>& step);

    TdtmdlDataStoreProto& m_dm;
    int m_storePrice = 0;
    bool m_useBarcodes = false;
    bool m_lastPurchase = false;
    QString m_kolFormat, m_uchFormat, m_prodFormat;
    int m_group = -1;
    std::unique_ptr<trade::LastPurchasePrices> m_lastPrices;
    trade::RunningStock m_running; // the history's stock after each line read
    int m_cardGoods = 0;
};
