#pragma once

#include "core/Money.h"
#include "widgets/WindowBases.h"

#include <QString>
#include <QStringList>

#include <functional>

class QAction;
class QLabel;
class QTreeWidget;
class QTreeWidgetItem;
class Query;
class TDBGrid;
class TdtmdlDataStoreProto;
struct TGridColumn;

// The modal goods selection dialogs of the document editors: the user chooses
// a goods row, answers for the quantity, and the dialog returns a value list
// with "TVR" (goods key), "KOL" (quantity), "PROD" (the goods' stock price)
// and, for the issue dialogs, "MINUS" (1: the goods may go below zero).
// Numbers are written with "." and no thousands separators.
class TfrmGoodsSel : public TfrmFormUseWndParent {
    Q_OBJECT
public:
    TfrmGoodsSel(TdtmdlDataStoreProto& dm, QWidget* owner);
    ~TfrmGoodsSel() override;

    QString className() const override { return QStringLiteral("TfrmGoodsSel"); }

    // How the dialog is shown modally: the default is exec(); tests put a
    // runner in place that works the dialog and returns its result. An empty
    // runner restores the default.
    using Runner = std::function<int(TfrmGoodsSel& dialog)>;
    static void SetRunner(Runner runner);

    // One goods row offered for choice.
    struct GoodsRow {
        int tvr = 0;
        Money kol; // stock quantity (issue dialogs)
        int minus = 0; // TVR.MINUS
    };

    // Takes the row by the dialog's quantity rule: true when it was taken (the
    // value list is built and the dialog closes with OK). A refusal is shown
    // and the dialog stays open.
    bool ChooseRow(const GoodsRow& row);

    // The value list built by the last choice.
    const QString& values() const { return m_values; }
    Money limit() const { return m_limit; }
    bool autoQuantity() const { return m_autoQuantity; }
    TdtmdlDataStoreProto& dataModule() const { return m_dm; }
    // The window that opened the dialog.
    QWidget* callerWindow() const { return m_caller; }

    QLabel* lblHint = nullptr;

    static QString quantityCaption() { return QStringLiteral("Укажите требуемое кол-во"); }
    static QString quantityPrompt() { return QStringLiteral("Количество:"); }
    static QString noStockText() { return QStringLiteral("Необходимо выбрать товар с остатком больше 0!"); }
    static QString overStockText() { return QStringLiteral("Вы можете выписать не более %g позиций!"); }

protected:
    // The class-level entry of every dialog: the dialog with the caption, the
    // quantity limit and the automatic-quantity flag runs its selection.
    template <class Dialog>
    static bool ExecuteDialog(TdtmdlDataStoreProto& dm, QWidget* owner, const QString& caption, Money limit, bool autoQuantity,
                              QString& values)
    {
        Dialog concrete(dm, owner);
        TfrmGoodsSel& dialog = concrete;
        dialog.setWindowTitle(caption);
        dialog.m_limit = limit;
        dialog.m_autoQuantity = autoQuantity;
        const bool chosen = dialog.Select();
        values = chosen ? dialog.m_values : QString();
        return chosen;
    }

    // The whole selection; true when goods were chosen.
    virtual bool Select() = 0;
    // The quantity rule: true and the quantity when the row is taken; false
    // leaves the dialog open. May throw UserError.
    virtual bool TakeQuantity(const GoodsRow& row, Money& quantity) = 0;
    // The value list carries "MINUS".
    virtual bool ReturnsMinus() const { return false; }

    // Issue rule: the stock quantity; goods that may go below zero ask with
    // the stock prefilled (Cancel keeps it); others need stock above 0 and
    // take min(stock, limit) with the automatic flag, else ask within the
    // stock (Cancel: not taken).
    bool IssueQuantity(const GoodsRow& row, Money& quantity);
    // Income rule: 1 proposed; min(1, limit) with the automatic flag, else
    // asked (Cancel: not taken).
    bool IncomeQuantity(Money& quantity);

    // Shows the dialog modally (through the runner when one is set); true
    // when it closed with OK.
    bool RunModal();

    // The quantity display format (OPTIONS row 1).
    QString quantityFormat() const;

private:
    TdtmdlDataStoreProto& m_dm;
    QWidget* m_caller;
    QString m_values;
    Money m_limit;
    bool m_autoQuantity = false;
};

// Dialogs that list goods filtered by a text: the filter is asked first
// (InputFilter), then the list is shown; Esc goes back to the filter, a
// cancelled filter ends the selection with nothing chosen. Ctrl+F asks for a
// new filter. Enter or a double click chooses the row.
class TfrmGoodsSelList : public TfrmGoodsSel {
    Q_OBJECT
public:
    TfrmGoodsSelList(TdtmdlDataStoreProto& dm, QWidget* owner);
    ~TfrmGoodsSelList() override;

    QString className() const override { return QStringLiteral("TfrmGoodsSelList"); }

    // Chooses the grid's current row.
    bool ChooseCurrent();
    // "Установить фильтр": asks for a new filter and lists again.
    void AskFilter();
    // Lists the rows for the filter text.
    void OpenList(const QString& filter);
    const QString& filterText() const { return m_filter; }

    TDBGrid* dbgrdSelect = nullptr;
    Query* qrySelect = nullptr;
    QAction* actFilter = nullptr;

protected:
    bool Select() override;
    // The list statement (with the parameter MASK) and the grid columns.
    virtual QStringList SelectSQL() const = 0;
    virtual QList<TGridColumn> GridColumns() const = 0;
    // The goods row of the query's current row (fields TVR, KOL and MINUS
    // where the statement has them).
    GoodsRow CurrentRow() const;
    // Code dialogs: a filter equal to exactly one listed code takes that row
    // at once.
    virtual bool ChoosesByCode() const { return false; }
    // The name column takes the free width once the grid has its size.
    void showEvent(QShowEvent* event) override;

private:
    // The one listed row whose BARCODE equals the text; -1 when none or several.
    int ExactCodeRow(const QString& text);

    QString m_filter;
};

// Dialogs that show the goods in a tree of goods groups; only goods nodes can
// be chosen (Enter or double click). No filter.
class TfrmGoodsSelTree : public TfrmGoodsSel {
    Q_OBJECT
public:
    TfrmGoodsSelTree(TdtmdlDataStoreProto& dm, QWidget* owner);
    ~TfrmGoodsSelTree() override;

    QString className() const override { return QStringLiteral("TfrmGoodsSelTree"); }

    // Chooses the current node when it is goods.
    bool ChooseCurrent();
    // Fills the tree.
    void OpenList();
    // The goods row of a node; tvr 0 for a group node.
    GoodsRow NodeRow(const QTreeWidgetItem* item) const;

    QTreeWidget* trvwSelect = nullptr;

protected:
    bool Select() override;
    virtual QStringList SelectSQL() const = 0;
    // Text of a goods node from the query's current row.
    virtual QString NodeText(Query& query) const;
    virtual GoodsRow QueryRow(Query& query) const;

    bool eventFilter(QObject* watched, QEvent* event) override;
};
