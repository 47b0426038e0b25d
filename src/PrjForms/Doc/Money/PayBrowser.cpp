/*
 * Builds the money journal page. The constructor adds the reason-filter band, its drop-down menu
 * and two grid pop-up actions, and routes every filter choice through SetReasonFilter, which
 * stores the filter and refreshes. On refresh, BuildQuery writes the SELECT (TfrmPayIssueBrowser
 * has its own) and AppendReasonFilter adds the one-reason or text condition, the totals statement
 * and the order, then sets the parameters. CalcFields fills the REASONTEXT column, and
 * PartnerRowDelegate paints rows from the same query. ReasonFilter and ReasonFilterCaption are the
 * state shared by the menus, the button caption and the query.
 */
#include "Doc/Money/PayBrowser.h"

#include "core/NumberFormat.h"
#include "db/Field.h"
#include "db/Query.h"
#include "widgets/DBGrid.h"

#include <QAction>
#include <QEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QToolButton>

namespace {

// The calculated column shown as "Тип расхода"; CalcFields fills it from the reason's name or the
// purpose.
const QString kReasonText = QStringLiteral("REASONTEXT");
// One caption shared by the drop-down button, its menu item and the Ctrl+O switch while the
// one-reason filter is on.
const QString kAllReasons = QStringLiteral("Показывать все типы");

// Rows with a partner (supplier prepayments) on a light grey; selected cells
// keep the normal colours.
class PartnerRowDelegate : public QStyledItemDelegate {
public:
    PartnerRowDelegate(const TfrmPayBrowser& page, QObject* parent) : QStyledItemDelegate(parent), m_page(page) { }

protected:
    // Looks LPART up in the query's row data at the painted row, not at the current record, so
    // each row is judged on its own; rows past rowCount() keep the normal background.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // Selected cells leave before the grey is applied, so the selection colours show on
        // partner rows too.
        if (option->state & QStyle::State_Selected)
            return;
        Query* q = m_page.qryBrowse;
        Field* partner = q->findField(QStringLiteral("LPART"));
        if (partner && index.row() < q->rowCount() && q->rowValue(index.row(), partner->index()).toInt() != 0)
            option->backgroundBrush = QColor(0xD1, 0xD1, 0xD1);
    }

private:
    const TfrmPayBrowser& m_page;
};

} // namespace

TfrmPayBrowser::TfrmPayBrowser(TdtmdlDataStoreProto& dm, QWidget* owner) : TfrmDocBrowserOper(dm, owner)
{
    setTotalsBarVisible(true);
    // The amount panel starts empty; ShowTotals fills it once the totals are known.
    SetTotalPanels({QStringLiteral("ИТОГО"), QString()}, {0, 120}, {Qt::AlignLeft, Qt::AlignRight});
    if (btnNew)
        SetHelpContext(btnNew, 5006);
    if (btnOpen)
        SetHelpContext(btnOpen, 5005);
    SetHelpContext(dbgrdBrowse, 5004);
    SetHelpContext(pnlPeriod, 5007);

    pnlReasonFilter = new QWidget(clbrOptions);
    pnlReasonFilter->setObjectName(QStringLiteral("pnlReasonFilter"));
    auto* band = new QHBoxLayout(pnlReasonFilter);
    band->setContentsMargins(0, 0, 0, 0);
    lblReasonFilter = new QLabel(QStringLiteral("Фильтр:"), pnlReasonFilter);
    lblReasonFilter->setObjectName(QStringLiteral("lblReasonFilter"));
    edtReasonFilter = new QLineEdit(pnlReasonFilter);
    edtReasonFilter->setObjectName(QStringLiteral("edtReasonFilter"));
    edtReasonFilter->setMinimumWidth(180);
    SetHelpContext(edtReasonFilter, 5079);
    lblReasonFilter->setBuddy(edtReasonFilter);
    tlbtnReasonFilter = new QToolButton(pnlReasonFilter);
    tlbtnReasonFilter->setObjectName(QStringLiteral("tlbtnReasonFilter"));
    tlbtnReasonFilter->setPopupMode(QToolButton::InstantPopup);
    tlbtnReasonFilter->setToolButtonStyle(Qt::ToolButtonTextOnly);
    tlbtnReasonFilter->setText(kAllReasons);
    SetHelpContext(tlbtnReasonFilter, 5080);
    band->addWidget(lblReasonFilter);
    band->addWidget(edtReasonFilter);
    band->addWidget(tlbtnReasonFilter);
    AddOptionsBand(pnlReasonFilter);

    // The menu is parented to the page, so it lives as long as the page; the button only shows it.
    pmnReasonFilter = new QMenu(this);
    pmnReasonFilter->setObjectName(QStringLiteral("pmnReasonFilter"));
    mnitAllReasons = pmnReasonFilter->addAction(kAllReasons);
    mnitAllReasons->setObjectName(QStringLiteral("mnitAllReasons"));
    mnitOneReason = pmnReasonFilter->addAction(QString());
    mnitOneReason->setObjectName(QStringLiteral("mnitOneReason"));
    tlbtnReasonFilter->setMenu(pmnReasonFilter);

    // Both actions are added to the grid's pop-up and to the page itself, so with
    // WidgetWithChildrenShortcut Ctrl+F and Ctrl+O work whenever the focus is anywhere inside the
    // page, not only while the pop-up is open.
    mnitFilter = pmnBrowse->addAction(QStringLiteral("Фильтр"));
    mnitFilter->setObjectName(QStringLiteral("mnitFilter"));
    mnitFilter->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    mnitFilter->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(mnitFilter);
    mnitReasonSwitch = pmnBrowse->addAction(QString());
    mnitReasonSwitch->setObjectName(QStringLiteral("mnitReasonSwitch"));
    mnitReasonSwitch->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    mnitReasonSwitch->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(mnitReasonSwitch);

    // Both menus rebuild their captions as they open, because the one-reason caption depends on
    // the row that is current at that moment.
    connect(pmnReasonFilter, &QMenu::aboutToShow, this, &TfrmPayBrowser::UpdateReasonMenu);
    connect(pmnBrowse, &QMenu::aboutToShow, this, &TfrmPayBrowser::UpdateReasonMenu);
    connect(mnitAllReasons, &QAction::triggered, this, &TfrmPayBrowser::ShowAllReasons);
    connect(mnitOneReason, &QAction::triggered, this, &TfrmPayBrowser::FilterOnCurrentReason);
    connect(mnitFilter, &QAction::triggered, this, &TfrmPayBrowser::FocusReasonFilter);
    connect(mnitReasonSwitch, &QAction::triggered, this, &TfrmPayBrowser::SwitchReasonFilter);
    // The edit's events pass through eventFilter, where FilterBoxEvent gets them first.
    edtReasonFilter->installEventFilter(this);

    // Added before SetGridColumns names it, so the grid has a column to bind to.
    qryBrowse->addCalculatedField(kReasonText, fb::ValueKind::Text);
    // SUM1 exists only after the query opens, so its format is set again on each open.
    connect(qryBrowse, &Query::opened, this, [this] {
        if (Field* sum = qryBrowse->findField(QStringLiteral("SUM1")))
            sum->displayFormat = QStringLiteral("#0.00");
    });
    SetGridColumns(dbgrdBrowse,
                   {{QStringLiteral("DAT1"), Qt::AlignLeft, QStringLiteral("Дата"), 90},
                    {QStringLiteral("NUM"), Qt::AlignLeft, QStringLiteral("№ докум."), 90},
                    {QStringLiteral("SUM1"), Qt::AlignRight, QStringLiteral("Сумма"), 110},
                    {kReasonText, Qt::AlignLeft, QStringLiteral("Тип расхода"), 450}});
    // The delegate is owned by the grid and keeps a reference to this page to reach qryBrowse.
    dbgrdBrowse->setItemDelegate(new PartnerRowDelegate(*this, dbgrdBrowse));
    // Gives the items their starting captions; OneReasonCaption hides them while no row is
    // current.
    UpdateReasonMenu();
}

TfrmPayBrowser::~TfrmPayBrowser()
{
    // The edit is a child and is deleted after this body has run, so the filter is removed here to
    // keep its late events away from this object's eventFilter.
    edtReasonFilter->removeEventFilter(this);
}

// A nonzero ReasonFilter replaces the text condition: with ReasonFilter 7 the line "and
// O.LREASON=:ILREASON" is added with ILREASON 7 and the edit's text is ignored; with 0,
// textCondition is added and MASK gets the edit's text.
void TfrmPayBrowser::AppendReasonFilter(QStringList& sql, const QString& textCondition)
{
    if (ReasonFilter != 0) {
        sql << QStringLiteral("and O.LREASON=:ILREASON");
        qryBrowse->setParam(QStringLiteral("ILREASON"), ReasonFilter);
    } else {
        sql << textCondition;
        qryBrowse->setParam(QStringLiteral("MASK"), edtReasonFilter->text());
    }
    // The totals read the kind's range of the period through the index of
    // kind and date, whatever figures the engine keeps of its indexes; the
    // list keeps the engine's way to its order.
    SetTotalsParts({QStringList(sql) << QStringLiteral("PLAN JOIN (O INDEX (OPER_TYPIDX), R INDEX (REASONS_PK1))")});
    sql << QStringLiteral("ORDER BY DAT1 DESC");
    qryBrowse->setParam(QStringLiteral("ITYP"), DocumentKind());
    qryBrowse->setParam(QStringLiteral("SDAT"), periodStart());
    qryBrowse->setParam(QStringLiteral("EDAT"), periodEnd());
}

void TfrmPayBrowser::BuildQuery()
{
    QStringList& sql = qryBrowse->sql;
    sql << QStringLiteral("SELECT O.PRKEY,O.LPART,O.TYP,O.DAT1,O.NUM,O.SUM1,O.LREASON, R.REASON FROM OPER O, REASONS R")
        << QStringLiteral("WHERE O.TYP=:ITYP and O.LREASON=R.PRKEY") << QStringLiteral("and O.DAT1 BETWEEN :SDAT and :EDAT");
    // The inner join lists only documents whose LREASON names an existing reason.
    AppendReasonFilter(sql, QStringLiteral("and (R.REASON COLLATE PXW_CYRL)CONTAINING :MASK"));
}

void TfrmPayBrowser::Refresh(int key)
{
    TfrmDocBrowserOper::Refresh(key);
    // While one reason is chosen, the button shows that reason's caption instead of "Показывать
    // все типы".
    tlbtnReasonFilter->setText(ReasonFilter != 0 ? ReasonFilterCaption : kAllReasons);
}

void TfrmPayBrowser::ShowTotals()
{
    SetTotalPanels({QStringLiteral("ИТОГО"), FormatFloat(QStringLiteral("#0.00"), TotalSUM1.toDouble())}, {0, 120},
                   {Qt::AlignLeft, Qt::AlignRight});
}

// The page has no partner filter, so there is no list to fill.
void TfrmPayBrowser::FillPartnerList(const QString&) { }

void TfrmPayBrowser::CalcFields(Query& query)
{
    TfrmDocBrowserOper::CalcFields(query);
    Field* text = query.findField(kReasonText);
    if (!text)
        return;
    Field* reason = query.findField(QStringLiteral("LREASON"));
    Field* name = query.findField(QStringLiteral("REASON"));
    Field* purpose = query.findField(QStringLiteral("PURP1"));
    QString value;
    // A nonzero LREASON shows the reason's name; otherwise PURP1 is used, which only
    // TfrmPayIssueBrowser selects, so a row with LREASON 0 and purpose "Аванс" shows "Аванс" there
    // and an empty text here.
    if (reason && reason->asInteger() != 0)
        value = name ? name->asString() : QString();
    else if (purpose)
        value = purpose->asString();
    // Cut to its first 255 characters.
    text->setValue(value.left(255));
}

QString TfrmPayBrowser::OneReasonCaption() const
{
    if (currentKey() == 0)
        return QString();
    Field* reason = qryBrowse->findField(QStringLiteral("LREASON"));
    Field* name = qryBrowse->findField(QStringLiteral("REASON"));
    // Empty when there is no current row, the row has no reason, or the reason's name is null; the
    // menus hide their items on empty.
    if (!reason || !name || reason->asInteger() == 0 || name->isNull())
        return QString();
    return QStringLiteral("Показывать только \"") + name->asString() + QLatin1Char('"');
}

void TfrmPayBrowser::UpdateReasonMenu()
{
    const QString one = OneReasonCaption();
    mnitOneReason->setText(one);
    mnitOneReason->setVisible(!one.isEmpty());
    // While filtered, Ctrl+O turns the filter off; otherwise it carries the same caption as the
    // one-reason item and stays hidden when that item is.
    if (ReasonFilter != 0) {
        mnitReasonSwitch->setText(kAllReasons);
        mnitReasonSwitch->setVisible(true);
    } else {
        mnitReasonSwitch->setText(one);
        mnitReasonSwitch->setVisible(!one.isEmpty());
    }
}

void TfrmPayBrowser::SetReasonFilter(int reason, const QString& caption)
{
    ReasonFilter = reason;
    ReasonFilterCaption = caption;
    // AppendReasonFilter ignores the text while one reason is chosen, so the edit, its label and
    // Ctrl+F are enabled only when the reason is 0.
    const bool textFilter = reason == 0;
    edtReasonFilter->setEnabled(textFilter);
    lblReasonFilter->setEnabled(textFilter);
    mnitFilter->setEnabled(textFilter);
    // The focus moves to the grid before the refresh, since the edit may just have been disabled
    // while it held the focus.
    dbgrdBrowse->setFocus();
    Guarded([this] { Refresh(0); });
}

void TfrmPayBrowser::FilterOnCurrentReason()
{
    const QString caption = OneReasonCaption();
    if (caption.isEmpty())
        return;
    // The caption being non-empty has already shown that the current row's LREASON is nonzero.
    SetReasonFilter(int(qryBrowse->field(QStringLiteral("LREASON")).asInteger()), caption);
}

void TfrmPayBrowser::ShowAllReasons()
{
    SetReasonFilter(0, QString());
}

void TfrmPayBrowser::SwitchReasonFilter()
{
    if (ReasonFilter != 0)
        ShowAllReasons();
    else
        FilterOnCurrentReason();
}

void TfrmPayBrowser::FocusReasonFilter()
{
    // While the one-reason filter disables the edit, Ctrl+F does nothing.
    if (edtReasonFilter->isEnabled())
        edtReasonFilter->setFocus(Qt::ShortcutFocusReason);
}

bool TfrmPayBrowser::eventFilter(QObject* watched, QEvent* event)
{
    // Events that FilterBoxEvent consumes stop here; all others go on to the base page.
    if (watched == edtReasonFilter && FilterBoxEvent(event))
        return true;
    return TfrmDocBrowserOper::eventFilter(watched, event);
}

TfrmPayIssueBrowser::TfrmPayIssueBrowser(TdtmdlDataStoreProto& dm, QWidget* owner) : TfrmPayBrowser(dm, owner)
{
    setObjectName(QStringLiteral("frmPayIssueBrowser"));
    setWindowTitle(caption());
    // The editor opened from this journal is whatever EditorClass names, here TfrmPaymentIssue.
    setEditorClassName(EditorClass());
}

void TfrmPayIssueBrowser::BuildQuery()
{
    QStringList& sql = qryBrowse->sql;
    // The left join, together with the selected PURP1, keeps rows with no matching reason, and
    // CalcFields then shows their purpose.
    sql << QStringLiteral("SELECT O.PRKEY,O.PURP1,O.LPART,O.TYP,O.DAT1,O.NUM,O.SUM1,O.LREASON, R.REASON")
        << QStringLiteral("FROM OPER O LEFT OUTER JOIN REASONS R on O.LREASON=R.PRKEY") << QStringLiteral("WHERE O.TYP=:ITYP")
        << QStringLiteral("and O.DAT1 BETWEEN :SDAT and :EDAT");
    // The "R.REASON is NULL" alternative keeps rows without a reason whatever the filter text is.
    AppendReasonFilter(sql, QStringLiteral("and ((R.REASON COLLATE PXW_CYRL)CONTAINING :MASK or R.REASON is NULL)"));
}
