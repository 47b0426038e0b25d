/*
 * Holds the shared flow of the goods selection dialogs. Select (list or tree) fills its view and
 * shows the dialog through RunModal. Enter, a double click or an exact code match calls
 * ChooseCurrent, which turns the current grid row or tree node into a GoodsRow and passes it to
 * ChooseRow. ChooseRow gets the quantity from the subclass's TakeQuantity rule, builds the
 * TVR/KOL/PROD/MINUS value list into m_values and accepts; ExecuteDialog then hands m_values back
 * to its caller. A single runner, kept for the whole process, can stand in for exec().
 */
#include "Pick/GoodsSel.h"

#include "Pick/Karts.h"

#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/TextHelpers.h"
#include "core/TypedText.h"
#include "core/UserError.h"
#include "core/ValueList.h"
#include "db/DataStoreProto.h"
#include "db/Field.h"
#include "db/Query.h"
#include "db/fb/FbError.h"
#include "options/StoreOptions.h"
#include "widgets/DBGrid.h"
#include "widgets/ErrorMessage.h"
#include "widgets/SharedDialogs.h"

#include <QAction>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// A function-local static, so every dialog instance shares one runner, created on first use.
TfrmGoodsSel::Runner& runnerSlot()
{
    static TfrmGoodsSel::Runner runner;
    return runner;
}

// Tree nodes keep their goods row in item data under these three roles. The quantity is kept as
// Money units and is rebuilt with Money::fromUnits in NodeRow.
constexpr int kTvrRole = Qt::UserRole;
constexpr int kKolRole = Qt::UserRole + 1;
constexpr int kMinusRole = Qt::UserRole + 2;

// The tree dialog of the whole catalog replaces this text in its constructor, because it has no
// filter.
const QString kHintWithFilter = QStringLiteral("<Enter>- выбрать <Esc>- Отказаться <CTRL+F>-Фильтр");

} // namespace

// The owner is kept as m_caller so that Select can show its filter prompt and errors over the
// calling window, not over this dialog.
TfrmGoodsSel::TfrmGoodsSel(TdtmdlDataStoreProto& dm, QWidget* owner) : TfrmFormUseWndParent(owner), m_dm(dm), m_caller(owner)
{
    auto* layout = new QVBoxLayout(this);
    lblHint = new QLabel(kHintWithFilter, this);
    lblHint->setObjectName(QStringLiteral("lblHint"));
    lblHint->setTextFormat(Qt::PlainText);
    layout->addWidget(lblHint);
    resize(560, 420);
}

TfrmGoodsSel::~TfrmGoodsSel() = default;

void TfrmGoodsSel::SetRunner(Runner runner)
{
    runnerSlot() = std::move(runner);
}

bool TfrmGoodsSel::RunModal()
{
    // Each run starts as Rejected, so closing without a successful ChooseRow reports a refusal.
    setResult(Rejected);
    setWindowModality(Qt::ApplicationModal);
    centerOnOwner();
    if (runnerSlot()) {
        show();
        // The runner works the visible dialog and returns its result; the dialog is hidden
        // afterwards, as exec would leave it.
        const int result = runnerSlot()(*this);
        hide();
        return result == Accepted;
    }
    return exec() == Accepted;
}

QString TfrmGoodsSel::quantityFormat() const
{
    // A StoreOptions is built from the data module on each call.
    return StoreOptions(m_dm).DisplayFormat(RoundingRow::Quantity);
}

bool TfrmGoodsSel::ChooseRow(const GoodsRow& row)
{
    // A group node, or a closed or empty query, yields tvr 0 and is refused with no message.
    if (row.tvr <= 0)
        return false;
    QString values;
    // The list is built in a local string and stored in m_values only after every part succeeded,
    // so a failure partway leaves the previous value list as it was.
    try {
        Money quantity;
        // A false from the rule, such as Cancel on the quantity prompt, keeps the dialog open with
        // no message.
        if (!TakeQuantity(row, quantity))
            return false;
        WriteListValue(values, QStringLiteral("TVR"), QString::number(row.tvr));
        WriteListValue(values, QStringLiteral("KOL"), CurrencyToPlainText(quantity));
        // The stock price is looked up at each choice; a database error here is caught below like
        // the others.
        WriteListValue(values, QStringLiteral("PROD"), CurrencyToPlainText(TfrmKarts::StockPrice(m_dm, row.tvr)));
        if (ReturnsMinus())
            WriteListValue(values, QStringLiteral("MINUS"), QString::number(row.minus));
    } catch (const UserError& e) {
        // For example, the noStockText refusal that IssueQuantity throws ends up here.
        Messages().error(this, QString(), e.message());
        return false;
    } catch (const fb::Error& e) {
        ShowErrorMessage(this, e);
        return false;
    }
    m_values = values;
    accept();
    return true;
}

bool TfrmGoodsSel::IssueQuantity(const GoodsRow& row, Money& quantity)
{
    quantity = row.kol;
    // Example: with stock 5 the prompt shows 5. Cancel takes 5, while an answer of 12 takes 12,
    // which is more than the stock. Either way the row is taken.
    if (row.minus == 1) {
        // Goods that may go below zero: the stock is only a proposal.
        Money asked = row.kol;
        if (InputNumber(this, quantityCaption(), quantityPrompt(), asked))
            quantity = asked;
        return true;
    }
    // Money() is zero here: with MINUS not 1, stock of 0 or below throws, and ChooseRow shows the
    // message.
    if (row.kol <= Money())
        throw UserError(noStockText());
    if (m_autoQuantity) {
        // Example: stock 8 with limit 3 takes 3; stock 2 with limit 3 takes 2. No prompt is shown.
        quantity = std::min(row.kol, m_limit);
        return true;
    }
    Money asked = row.kol;
    // The prompt is prefilled with the stock and bounded by row.kol, with overStockText as its
    // message. Cancel returns false, so nothing is taken.
    if (!InputNumberInRange(this, quantityCaption(), quantityPrompt(), asked, overStockText(), true, false, row.kol, Money()))
        return false;
    quantity = asked;
    return true;
}

bool TfrmGoodsSel::IncomeQuantity(Money& quantity)
{
    // Example with the automatic flag: limit 0.5 takes 0.5 and limit 10 takes 1. Without it the
    // user is asked, with no upper bound.
    quantity = Money::fromInt(1);
    if (m_autoQuantity) {
        quantity = std::min(quantity, m_limit);
        return true;
    }
    Money asked = quantity;
    if (!InputNumber(this, quantityCaption(), quantityPrompt(), asked))
        return false;
    quantity = asked;
    return true;
}

TfrmGoodsSelList::TfrmGoodsSelList(TdtmdlDataStoreProto& dm, QWidget* owner) : TfrmGoodsSel(dm, owner)
{
    qrySelect = dm.NewQuery(this);
    qrySelect->setObjectName(QStringLiteral("qrySelect"));
    dbgrdSelect = new TDBGrid(this);
    dbgrdSelect->setObjectName(QStringLiteral("dbgrdSelect"));
    dbgrdSelect->setQuery(qrySelect);
    // The base constructor already added the hint label, so the grid goes in at index 0 above it
    // and takes all the stretch.
    static_cast<QVBoxLayout*>(layout())->insertWidget(0, dbgrdSelect, 1);
    connect(dbgrdSelect, &TDBGrid::activated, this, [this] { ChooseCurrent(); });

    actFilter = new QAction(QStringLiteral("Установить фильтр"), this);
    actFilter->setObjectName(QStringLiteral("actFilter"));
    actFilter->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    // WindowShortcut makes Ctrl+F work wherever the focus is inside the dialog.
    actFilter->setShortcutContext(Qt::WindowShortcut);
    addAction(actFilter);
    connect(actFilter, &QAction::triggered, this, [this] { AskFilter(); });
}

// The query is closed and its transaction committed when the dialog goes. Exceptions are swallowed
// because they must not leave a destructor.
TfrmGoodsSelList::~TfrmGoodsSelList()
{
    try {
        qrySelect->close();
        if (qrySelect->transaction().isActive())
            qrySelect->transaction().commit();
    } catch (...) {
    }
}

void TfrmGoodsSelList::OpenList(const QString& filter)
{
    // Names are 255 characters long, codes 100.
    CheckTypedText(filter, ChoosesByCode() ? 100 : 255);
    // Set after the length check but before opening, so even a failed open leaves this text as the
    // filter that Select offers again.
    m_filter = filter;
    qrySelect->close();
    // SQL and grid columns are set on the first open only; later opens reuse them with a new MASK.
    if (qrySelect->sql.isEmpty()) {
        qrySelect->sql = SelectSQL();
        SetGridColumns(dbgrdSelect, GridColumns());
    }
    qrySelect->setParam(QStringLiteral("MASK"), filter);
    qrySelect->transaction().startIfNeeded();
    qrySelect->open();
    // findField is used because not every statement has KOL (the catalog by code has none); a
    // missing field is skipped.
    if (Field* kol = qrySelect->findField(QStringLiteral("KOL")))
        kol->displayFormat = quantityFormat();
    if (Field* name = qrySelect->findField(QStringLiteral("LNAM")))
        name->minWidth = 100;
    StretchGridColumns(dbgrdSelect);
}

void TfrmGoodsSelList::showEvent(QShowEvent* event)
{
    TfrmGoodsSel::showEvent(event);
    // The columns are stretched again on show, since only then does the grid have its final width.
    StretchGridColumns(dbgrdSelect);
}

bool TfrmGoodsSelList::Select()
{
    // Starts from the last filter, so the prompt is prefilled with it.
    QString filter = m_filter;
    try {
        // The loop runs filter prompt, list, modal dialog. Esc on the list returns to the prompt,
        // and a cancelled prompt ends with nothing chosen.
        for (;;) {
            if (!InputFilter(callerWindow(), filter))
                break;
            try {
                OpenList(filter);
            } catch (const UserError& e) {
                // A filter the store cannot take: said, and asked again as typed.
                ShowErrorMessage(callerWindow(), e);
                continue;
            }
            if (ChoosesByCode()) {
                // A scanned or typed code of exactly one goods takes it at once.
                if (const int row = ExactCodeRow(filter); row >= 0) {
                    qrySelect->moveTo(row);
                    if (ChooseCurrent()) {
                        qrySelect->close();
                        return true;
                    }
                }
            }
            if (RunModal()) {
                qrySelect->close();
                return true;
            }
            // Ctrl+F inside the list may have changed m_filter, so the next prompt shows that
            // text.
            filter = m_filter;
        }
    } catch (const std::exception& e) {
        ShowErrorMessage(callerWindow(), e);
    }
    // The query is closed on every way out of the selection.
    qrySelect->close();
    return false;
}

int TfrmGoodsSelList::ExactCodeRow(const QString& text)
{
    // Both sides are trimmed and compared exactly, so letter case must match.
    const QString code = text.trimmed();
    const Field* barcode = qrySelect->findField(QStringLiteral("BARCODE"));
    if (code.isEmpty() || !barcode)
        return -1;
    // Every row is fetched so that the scan covers the whole result, not just the rows fetched so
    // far.
    qrySelect->fetchAll();
    int found = -1;
    for (int row = 0; row < qrySelect->rowCount(); ++row) {
        if (qrySelect->rowValue(row, barcode->index()).toString().trimmed() != code)
            continue;
        if (found >= 0)
            return -1; // several goods carry the code: the user chooses
        found = row;
    }
    return found;
}

TfrmGoodsSel::GoodsRow TfrmGoodsSelList::CurrentRow() const
{
    GoodsRow row;
    // A closed query or no current record gives tvr 0, which ChooseRow refuses.
    if (!qrySelect->isOpen() || qrySelect->recNo() < 0)
        return row;
    // TVR must exist, so field() is used; KOL and MINUS stay zero when the statement lacks them.
    row.tvr = int(qrySelect->field(QStringLiteral("TVR")).asInteger());
    if (const Field* kol = qrySelect->findField(QStringLiteral("KOL")))
        row.kol = kol->asMoney();
    if (const Field* minus = qrySelect->findField(QStringLiteral("MINUS")))
        row.minus = int(minus->asInteger());
    return row;
}

bool TfrmGoodsSelList::ChooseCurrent()
{
    return ChooseRow(CurrentRow());
}

void TfrmGoodsSelList::AskFilter()
{
    QString text = m_filter;
    if (!InputText(this, QStringLiteral("Укажите параметры:"), QStringLiteral("Фильтр"), text))
        return;
    try {
        OpenList(text);
    } catch (const std::exception& e) {
        ShowErrorMessage(this, e);
    }
    dbgrdSelect->setFocus();
}

TfrmGoodsSelTree::TfrmGoodsSelTree(TdtmdlDataStoreProto& dm, QWidget* owner) : TfrmGoodsSel(dm, owner)
{
    trvwSelect = new QTreeWidget(this);
    trvwSelect->setObjectName(QStringLiteral("trvwSelect"));
    trvwSelect->setColumnCount(1);
    trvwSelect->setHeaderHidden(true);
    trvwSelect->setUniformRowHeights(true);
    static_cast<QVBoxLayout*>(layout())->insertWidget(0, trvwSelect, 1);
    trvwSelect->installEventFilter(this);
    // A double click on a group node is ignored.
    connect(trvwSelect, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        if (NodeRow(item).tvr > 0)
            ChooseCurrent();
    });
}

TfrmGoodsSelTree::~TfrmGoodsSelTree() = default;

void TfrmGoodsSelTree::OpenList()
{
    trvwSelect->clear();
    TPrivateQuery query(dataModule());
    query->sql = SelectSQL();
    query->open();
    QTreeWidgetItem* group = nullptr;
    qint64 groupKey = -1;
    // Rows must arrive sorted by group (SelectSQL's ORDER BY): a new group node starts each time
    // GPRKEY changes, so unsorted rows would split one group into several nodes.
    for (; !query->eof(); query->next()) {
        const qint64 key = query->field(QStringLiteral("GPRKEY")).asInteger();
        if (!group || key != groupKey) {
            group = new QTreeWidgetItem(trvwSelect, QStringList{query->field(QStringLiteral("GLNAM")).asString()});
            groupKey = key;
        }
        const GoodsRow row = QueryRow(*query);
        auto* goods = new QTreeWidgetItem(group, QStringList{NodeText(*query)});
        goods->setData(0, kTvrRole, row.tvr);
        goods->setData(0, kKolRole, QVariant::fromValue(row.kol.units()));
        goods->setData(0, kMinusRole, row.minus);
    }
    query->close();
    query.free();
    trvwSelect->expandAll();
    // The current item becomes the first goods of the first group, or that group when it is empty;
    // an empty tree gets no current item.
    if (QTreeWidgetItem* first = trvwSelect->topLevelItem(0))
        trvwSelect->setCurrentItem(first->childCount() > 0 ? first->child(0) : first);
}

QString TfrmGoodsSelTree::NodeText(Query& query) const
{
    return query.field(QStringLiteral("LNAM")).asString();
}

TfrmGoodsSel::GoodsRow TfrmGoodsSelTree::QueryRow(Query& query) const
{
    GoodsRow row;
    // Only TVR is read; kol and minus stay 0, which the income rule does not use.
    row.tvr = int(query.field(QStringLiteral("TVR")).asInteger());
    return row;
}

TfrmGoodsSel::GoodsRow TfrmGoodsSelTree::NodeRow(const QTreeWidgetItem* item) const
{
    GoodsRow row;
    // Top-level items are groups, and only their children carry goods data.
    if (!item || !item->parent())
        return row; // a group
    row.tvr = item->data(0, kTvrRole).toInt();
    row.kol = Money::fromUnits(item->data(0, kKolRole).toLongLong());
    row.minus = item->data(0, kMinusRole).toInt();
    return row;
}

bool TfrmGoodsSelTree::ChooseCurrent()
{
    const GoodsRow row = NodeRow(trvwSelect->currentItem());
    return row.tvr > 0 && ChooseRow(row);
}

bool TfrmGoodsSelTree::Select()
{
    try {
        // Only fb::Error is caught here; other exceptions reach the caller of Select.
        OpenList();
    } catch (const fb::Error& e) {
        ShowErrorMessage(callerWindow(), e);
        return false;
    }
    return RunModal();
}

bool TfrmGoodsSelTree::eventFilter(QObject* watched, QEvent* event)
{
    // Enter or Return on the tree is consumed here and chooses the current node; on a group node
    // nothing is taken.
    if (watched == trvwSelect && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            ChooseCurrent();
            return true;
        }
    }
    return TfrmGoodsSel::eventFilter(watched, event);
}
