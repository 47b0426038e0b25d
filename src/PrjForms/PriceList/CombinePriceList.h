#pragma once

#include "trade/PriceList.h"
#include "widgets/WindowBases.h"

#include <QList>

#include <functional>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QToolBar;
class Query;
class TDBGrid;
class TdtmdlDataStoreProto;
class TfrmDingerF3_Intermediate;

// "Прайс-лист": the store's offer, one entry per goods item with a stock
// card. "Обновить" recalculates it; the sale price and the mark-up are typed
// into their cells (the other follows); an entry is kept in or out
// ("Исключить"/"Добавить", "Всегда") and linked to a supplier's offer of the
// sibling price-list program ("Связать", F6; "Отвязать", F7).
class TfrmCombinePriceList : public TfrmOnTaskBar {
    Q_OBJECT
public:
    enum class ShowMode { PriceList = 0, LeftOut = 1 };

    TfrmCombinePriceList(TdtmdlDataStoreProto& dm, QWidget* owner = nullptr);
    ~TfrmCombinePriceList() override;

    QString className() const override { return QStringLiteral("TfrmCombinePriceList"); }

    // Sets the texts, builds the grid, shows the window maximised.
    void Open();
    void BuildGrid();

    // Commands.
    void Recalculate();
    void ToggleInclusion();
    void SetAlways(bool pressed);
    void SetShowMode(ShowMode mode);
    void Link();
    void Unlink();
    void Print();
    void Export();

    // The row of an entry in the grid; −1 when not shown.
    int RowOfEntry(int entryKey) const;
    const trade::PriceEntry* EntryAt(int row) const;
    // The figure of a shown entry typed into its cell as the user does.
    void TypeInto(int row, const QString& columnTag, const QString& text);

    // The offer linked by "Связать"; the viewer by default, tests put their own.
    using OfferChooser = std::function<bool(const QString& goodsName, QString& supplier, QString& offerName, Money& price)>;
    OfferChooser chooseOffer;

    TfrmDingerF3_Intermediate* dinScreen = nullptr;
    QLabel* lblHead = nullptr;
    QLabel* lblFix = nullptr;
    QLabel* lblLegendFixed = nullptr;
    QToolBar* tlbarCommands = nullptr;
    QAction* actUpdate = nullptr;
    QAction* actInclude = nullptr;
    QAction* actAlways = nullptr;
    QComboBox* cmbShow = nullptr;
    QAction* actLink = nullptr;
    QAction* actUnlink = nullptr;
    QAction* actPrint = nullptr;
    QAction* actExport = nullptr;
    QAction* actClose = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void updateButtons();
    void paintRow(int row);
    void writeFigures(int row);
    QString priceListsFolder() const;
    int currentEntryRow() const;
    template <class F>
    void run(F&& command);
    void buildOutputGrid(class TDingerDataIntermediate& grid) const;

    TdtmdlDataStoreProto& m_dm;
    trade::PriceRules m_rules;
    ShowMode m_mode = ShowMode::PriceList;
    QList<trade::PriceListRow> m_rows; // entries shown, by grid row − 1
};

// "Прайс-листы поставщиков": the offers of the sibling program's price
// lists, filtered by name, code and producer; "  Связать  " (Enter, double
// click) returns the current offer.
class TfrmViewPrice : public TfrmFormUseWndParent {
    Q_OBJECT
public:
    TfrmViewPrice(TdtmdlDataStoreProto& dm, trade::SupplierPriceLists& lists, const QString& goodsName, QWidget* owner = nullptr);
    ~TfrmViewPrice() override;

    QString className() const override { return QStringLiteral("TfrmViewPrice"); }

    // Opens the price lists and the viewer for the goods name; false when
    // nothing was linked (the database could not be opened: said).
    static bool Choose(TdtmdlDataStoreProto& dm, QWidget* owner, const QString& folder, const QString& goodsName,
                       QString& supplier, QString& offerName, Money& price);
    // Tests work the viewer through a runner in place of exec().
    static void SetRunner(std::function<void(TfrmViewPrice&)> runner);

    void Refresh();
    void LinkCurrent();

    QLabel* lblGoods = nullptr;
    QLineEdit* edtName = nullptr;
    QLineEdit* edtCode = nullptr;
    QLineEdit* edtProducer = nullptr;
    TDBGrid* dbgrdOffers = nullptr;
    QLabel* lblFullName = nullptr;
    Query* qryOffers = nullptr;

    bool linked = false;
    QString supplier;
    QString offerName;
    Money price;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TdtmdlDataStoreProto& m_dm;
};
