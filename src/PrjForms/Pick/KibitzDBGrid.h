#pragma once

#include "core/Money.h"
#include "core/ScanCodes.h"

#include "Pick/Kibitz.h"

#include <QHash>
#include <QList>
#include <QStringList>

#include <vector>

class QTimer;
class Query;
class TKibitzGrid;
struct TGridColumn;

// A picking panel with a grid (dbgrdSelect) over a query (qrySelect, with a
// transaction of its own). The query is read once: the first rows before the
// panel shows, the rest in steps while the program is idle, so a long list
// opens at once. Typing narrows the listed rows in memory; rows read later
// are listed when they pass the filter in force.
//
// Keyboard: the first Up, Down, Page Up or Page Down in the search edit only
// makes the selection active (the current row is highlighted); the following
// ones move it. Any other key clears the selection-active flag again. Entering
// the grid activates it; a double click accepts. Accepting without an active
// selection on a row is the not-found path (see TfrmKibitz::NotFound).
class TfrmKibitzDBGrid : public TfrmKibitz {
    Q_OBJECT
public:
    TfrmKibitzDBGrid(TdtmdlDataStoreProto& dm, QWidget* owner);
    ~TfrmKibitzDBGrid() override;

    QString className() const override { return QStringLiteral("TfrmKibitzDBGrid"); }

    // PRKEY of the chosen row: the current row of the list (qrySelect stands
    // on it), or the row a typed bar code found; 0 when there is none.
    int chosenKey() const;
    // The goods were picked by a scanned EAN or weight code (not by a row or
    // a shop's own short code): the caller adds them at once with scannedQuantity.
    bool pickedByScan() const { return m_textKey > 0 && m_scanQuantity > Money(); }
    // 1 for an EAN code, the weight of a scale's weight code; 0 otherwise.
    Money scannedQuantity() const { return m_textKey > 0 ? m_scanQuantity : Money(); }
    // The panel closed on a scanned code read wrong (after its message).
    bool scanRefused() const { return m_scanRefused; }
    bool selectionActive() const { return m_active; }
    // Rows listed under the current filter.
    int listedCount() const;
    // PRKEY of a listed row.
    int listedKey(int row) const;
    // Every row of the query has been read.
    bool listComplete() const;
    // Reads the rest of the query now.
    void FetchRest();
    // A scanner's code for the line the panel stands for: the goods the
    // panel offers with that code (as a code typed and entered finds them),
    // else 0. A code read wrong throws its refusal.
    int GoodsForCode(const QString& code) { return KeyForText(code); }
    // Takes the code as if it had been typed over the search text and entered.
    void AcceptCode(const QString& code);

    // Rows read before the panel shows. Afterwards the rest is read in idle
    // steps of batches of RowsPerFetch, each step ending after StepMillis, so
    // that a key typed meanwhile waits no longer than that.
    static constexpr int FirstRows = 500;
    static constexpr int RowsPerFetch = 250;
    static constexpr int StepMillis = 10;

    TKibitzGrid* dbgrdSelect = nullptr;
    Query* qrySelect = nullptr;

protected:
    void PlacePanel(int width, int height, const QString& text, int top, int left) override;
    void ShowPanel() override;
    void FilterChanged() override;
    void AcceptPanel() override;
    // Opens qrySelect (its statement set before) and reads its first rows;
    // the rest follows in idle steps.
    void OpenList() override;
    bool FilterKey(QKeyEvent* event) override;

    // Columns of the grid (the grid base: every field of the query).
    virtual QList<TGridColumn> GridColumns() const;
    // The query rows the filter keeps, in order: all of them for the grid
    // base. from lists the rows to look at (all when null).
    virtual void FilterRows(const QString& filter, const std::vector<int>* from, std::vector<int>& rows);
    // Whether the rows a filter keeps are always among those a shorter filter
    // it contains kept (then narrowing looks only at the rows listed).
    virtual bool FilterNarrows() const { return false; }
    // Goods a text typed without choosing a row stands for (a bar code): its
    // PRKEY when exactly one goods the panel offers has it, else 0.
    virtual int KeyForText(const QString& text);
    // Typing makes the selection active instead of clearing it.
    virtual bool TypingActivatesSelection() const { return false; }

    void setSelectionActive(bool active);
    // Lists the rows for the current filter text; the first becomes current.
    void ApplyFilter();
    // The query row with this PRKEY (the whole query is read first); -1 when
    // there is none.
    int rowOfKey(int key);
    void hideEvent(QHideEvent* event) override;

private:
    void followGrid(int row);
    // Takes the query rows from first on into the list.
    void takeRows(int first);
    // One idle step of reading.
    void fetchStep();

    std::vector<int> m_allRows;
    QString m_appliedFilter;
    QHash<int, int> m_keyRows; // PRKEY → query row, built when first needed
    QTimer* m_fetchTimer = nullptr;
    int m_textKey = 0; // goods found by a typed text
protected:
    Money m_scanQuantity; // see scannedQuantity(); set by KeyForText
    bool m_scanRefused = false;

private:
    bool m_active = false;
    bool m_navigated = false; // the user moved in the list since typing last
};

// Goods: "SELECT T.PRKEY,T.LNAM,T.EI,T.MINUS FROM TVR T" without hidden goods,
// one column CalcTvrName (LNAM, then ", " and EI when EI is not empty). A row
// stays listed while its LNAM contains the typed text, letter case aside.
// Stays on top of other windows. With the store option "Use_Barcodes" on, a
// code typed and entered without choosing a row picks the one listed goods
// whose BARCODE is exactly that text.
class TfrmKibitzDBGridTvr : public TfrmKibitzDBGrid {
    Q_OBJECT
public:
    TfrmKibitzDBGridTvr(TdtmdlDataStoreProto& dm, QWidget* owner);

    QString className() const override { return QStringLiteral("TfrmKibitzDBGridTvr"); }

    // Whether the panel would list the goods (without opening it): a scanned
    // code's goods are taken only where picking could have taken them.
    bool OffersGoods(int goods);

protected:
    void OpenList() override;
    void AfterOpenList() override;
    QList<TGridColumn> GridColumns() const override;
    void FilterRows(const QString& filter, const std::vector<int>* from, std::vector<int>& rows) override;
    bool FilterNarrows() const override { return true; }
    int KeyForText(const QString& text) override;

    // The list statement.
    virtual QStringList SelectSQL() const;
    // Parameters of the list statement.
    virtual void SetSelectParams() { }

private:
    std::vector<QString> m_upperNames; // LNAM in upper case, per query row
    bool m_useBarcodes = false;
    scancode::WeightLayout m_weightLayout;
};

// Goods without services.
class TfrmKibitzDBGridTvrIncome : public TfrmKibitzDBGridTvr {
    Q_OBJECT
public:
    using TfrmKibitzDBGridTvr::TfrmKibitzDBGridTvr;
    QString className() const override { return QStringLiteral("TfrmKibitzDBGridTvrIncome"); }

protected:
    QStringList SelectSQL() const override;
};

// Goods in stock, and goods that may go below zero; columns CalcTvrName and
// KOL. Typing keeps the selection active: Enter takes the highlighted row.
class TfrmKibitzDBGridTvrRest : public TfrmKibitzDBGridTvr {
    Q_OBJECT
public:
    using TfrmKibitzDBGridTvr::TfrmKibitzDBGridTvr;
    QString className() const override { return QStringLiteral("TfrmKibitzDBGridTvrRest"); }

protected:
    QStringList SelectSQL() const override;
    QList<TGridColumn> GridColumns() const override;
    bool TypingActivatesSelection() const override { return true; }
    void AfterOpenList() override;
};

// Services.
class TfrmKibitzDBGridTvrUsluga : public TfrmKibitzDBGridTvr {
    Q_OBJECT
public:
    using TfrmKibitzDBGridTvr::TfrmKibitzDBGridTvr;
    QString className() const override { return QStringLiteral("TfrmKibitzDBGridTvrUsluga"); }

protected:
    QStringList SelectSQL() const override;
};

// Articles with a costing (TVR.TYP = 1).
class TfrmKibitzDBGridTvrCalc : public TfrmKibitzDBGridTvr {
    Q_OBJECT
public:
    using TfrmKibitzDBGridTvr::TfrmKibitzDBGridTvr;
    QString className() const override { return QStringLiteral("TfrmKibitzDBGridTvrCalc"); }

protected:
    QStringList SelectSQL() const override;
    void SetSelectParams() override;
};

// A goods panel of the named class ("TfrmKibitzDBGridTvr", "...Income",
// "...Rest", "...Usluga", "...Calc"), owned by the owner's window; nullptr for
// any other name. Document editors keep their picker class as such a name.
TfrmKibitzDBGrid* CreateGoodsPicker(const QString& className, TdtmdlDataStoreProto& dm, QWidget* owner);
