/*
 * Builds the operations journal on top of the document journal: a partner filter band, a status
 * bar for totals and a calculated Comment field. Totals run in a BackgroundSelect on its own
 * connection, with the journal's parameters. ComputeTotals marks them pending and hides the
 * panels; TotalsArrived stores the sums, or sums the fetched rows itself when the server refused.
 * It then calls TotalsReady and shows the panels again. The partner filter is kept in
 * PartnerFilter and edtPartnerFilter. Focusing the edit opens a TfrmKibitzListPart panel under it,
 * and a pick or a cancel there sets the filter and refreshes the list.
 */
#include "Doc/Browsers/DocBrowserOper.h"

#include "Doc/Browsers/PeriodStatement.h"
#include "Doc/Browsers/TotalsStatement.h"
#include "Pick/KibitzList.h"
#include "core/ValueList.h"
#include "db/BackgroundSelect.h"
#include "db/DataStoreProto.h"
#include "db/Field.h"
#include "db/Query.h"
#include "db/fb/FbError.h"
#include "widgets/DBGrid.h"

#include <QAction>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace {

// Shown in the edit when no partner is chosen; FillPartnerList puts it first in its list, indented
// by four spaces.
const QString AllPartnersName = QStringLiteral("Все фирмы");
const QString CommentField = QStringLiteral("COMMENT");

// The totals of one column: the column name and where its sum goes.
struct TotalColumn {
    // The column name in the statement, looked up with findField.
    const char* name;
    // Pointer to member: the page field that receives this column's sum, reached as this->*total.
    Money TfrmDocBrowserOper::*total;
    bool TfrmDocBrowserOper::*present;
};

// TotalsArrived and RowWalkTotals match sums to columns by this order, counting only the present
// columns.
const TotalColumn TotalColumns[] = {
    {"SPROD", &TfrmDocBrowserOper::TotalSPROD, &TfrmDocBrowserOper::HasSPROD},
    {"SUCH", &TfrmDocBrowserOper::TotalSUCH, &TfrmDocBrowserOper::HasSUCH},
    {"SUM1", &TfrmDocBrowserOper::TotalSUM1, &TfrmDocBrowserOper::HasSUM1},
};

} // namespace

TfrmDocBrowserOper::TfrmDocBrowserOper(TdtmdlDataStoreProto& dm, QWidget* owner) : TfrmDocBrowser(dm, owner)
{
    pnlPartners = new QWidget(clbrOptions);
    pnlPartners->setObjectName(QStringLiteral("pnlPartners"));
    pnlPartners->setToolTip(QStringLiteral("Фильтр по партнеру - Ctrl+P"));
    SetHelpContext(pnlPartners, 5008);
    auto* band = new QHBoxLayout(pnlPartners);
    band->setContentsMargins(0, 0, 0, 0);
    band->setSpacing(2);
    lblPartners = new QLabel(QStringLiteral("Показывать только:"), pnlPartners);
    lblPartners->setObjectName(QStringLiteral("lblPartners"));
    edtPartnerFilter = new QLineEdit(AllPartnersName, pnlPartners);
    edtPartnerFilter->setObjectName(QStringLiteral("edtPartnerFilter"));
    // Read-only: the name changes only through the partner panel.
    edtPartnerFilter->setReadOnly(true);
    edtPartnerFilter->setMinimumWidth(200);
    SetHelpContext(edtPartnerFilter, 5008);
    btnPartnerDrop = new QToolButton(pnlPartners);
    btnPartnerDrop->setObjectName(QStringLiteral("btnPartnerDrop"));
    btnPartnerDrop->setArrowType(Qt::DownArrow);
    // NoFocus leaves the focus where it is when the arrow is clicked; the click opens the panel
    // through FocusPartnerFilter.
    btnPartnerDrop->setFocusPolicy(Qt::NoFocus);
    lblPartners->setBuddy(edtPartnerFilter);
    band->addWidget(lblPartners);
    band->addWidget(edtPartnerFilter);
    band->addWidget(btnPartnerDrop);
    // After the period bar.
    AddOptionsBand(pnlPartners);

    mnitPartnerFilter = pmnBrowse->addAction(QStringLiteral("Показывать только"));
    mnitPartnerFilter->setObjectName(QStringLiteral("mnitPartnerFilter"));
    mnitPartnerFilter->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    // WidgetWithChildrenShortcut limits Ctrl+P to this page and its children.
    mnitPartnerFilter->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // Added to the page so the shortcut works while the pop-up menu is closed.
    addAction(mnitPartnerFilter);

    stbarTotal = new QStatusBar(pnlPane);
    stbarTotal->setObjectName(QStringLiteral("stbarTotal"));
    stbarTotal->setSizeGripEnabled(false);
    SetHelpContext(stbarTotal, 5009);
    bottomLayout->addWidget(stbarTotal);
    // Three panels: the caption "Итого", a right-aligned one at least 120 wide, and a left-aligned
    // one. A width of 0 leaves the minimum width unset.
    SetTotalPanels({QStringLiteral("Итого"), QString(), QString()}, {0, 120, 0}, {Qt::AlignLeft, Qt::AlignRight, Qt::AlignLeft});

    // Both bars start hidden; a journal that uses them turns them on.
    setPartnerBarVisible(false);
    setTotalsBarVisible(false);

    connect(btnPartnerDrop, &QToolButton::clicked, this, &TfrmDocBrowserOper::FocusPartnerFilter);
    connect(mnitPartnerFilter, &QAction::triggered, this, &TfrmDocBrowserOper::FocusPartnerFilter);
    edtPartnerFilter->installEventFilter(this);

    // Fills the calculated Comment field each time the query computes fields.
    qryBrowse->onCalcFields = [this](Query& query) { CalcFields(query); };
}

TfrmDocBrowserOper::~TfrmDocBrowserOper()
{
    // A totals run under way is cancelled and its thread ended first.
    m_totalsRun.reset();
    edtPartnerFilter->removeEventFilter(this);
    // A panel still open must not call back into a page that is gone.
    if (auto* panel = qobject_cast<TfrmKibitz*>(m_partnerPanel.data())) {
        // The panel's parent is the window, so it can outlive the page; clearing its callbacks
        // stops them from using a destroyed this.
        panel->OnPicked = nullptr;
        panel->OnCancelled = nullptr;
    }
}

void TfrmDocBrowserOper::Attach(std::unique_ptr<TPaneInfo> info)
{
    // Reset before the base Attach runs, so whatever it does sees all partners.
    PartnerFilter = AllPartners;
    edtPartnerFilter->setText(AllPartnersName);
    TfrmDocBrowser::Attach(std::move(info));
}

void TfrmDocBrowserOper::Refresh(int key)
{
    // Cleared before the base refresh runs ComputeTotals. Only parts set by UsePeriodStatement
    // during that refresh are used; otherwise the totals are built from qryBrowse->sql as a whole.
    m_totalsParts.clear();
    TfrmDocBrowser::Refresh(key);
    if (PartnerFilter == AllPartners)
        edtPartnerFilter->setText(AllPartnersName);
    // Reloads the partners of PartnerKind with no search, so the list is rebuilt on every refresh.
    FillPartnerList();
}

void TfrmDocBrowserOper::setPartnerBarVisible(bool visible)
{
    pnlPartners->setVisible(visible);
    mnitPartnerFilter->setVisible(visible);
    // Hidden and disabled together, so the shortcut cannot fire while the band is hidden.
    mnitPartnerFilter->setEnabled(visible);
}

void TfrmDocBrowserOper::setTotalsBarVisible(bool visible)
{
    stbarTotal->setVisible(visible);
}

QList<QLabel*> TfrmDocBrowserOper::SetTotalPanels(const QStringList& texts, const QList<int>& widths,
                                                  const QList<Qt::Alignment>& alignments)
{
    // The old panels are taken off and deleted first, so each call replaces the whole set.
    for (QLabel* panel : std::as_const(totalPanels)) {
        stbarTotal->removeWidget(panel);
        delete panel;
    }
    totalPanels.clear();
    for (int i = 0; i < texts.size(); ++i) {
        auto* panel = new QLabel(texts[i], stbarTotal);
        panel->setObjectName(QStringLiteral("stbarTotalPanel%1").arg(i));
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Sunken);
        // A missing alignment falls back to left; every panel is centred vertically.
        panel->setAlignment((i < alignments.size() ? alignments[i] : Qt::AlignLeft) | Qt::AlignVCenter);
        if (i < widths.size() && widths[i] > 0)
            panel->setMinimumWidth(widths[i]);
        stbarTotal->addWidget(panel);
        totalPanels.append(panel);
    }
    return totalPanels;
}

// --- totals

QStringList TfrmDocBrowserOper::TotalledColumns()
{
    // Columns of the journal's statement (calculated ones are the program's).
    QStringList columns;
    // A closed query gives no columns, and ComputeTotals then starts nothing.
    if (!qryBrowse->isOpen())
        return columns;
    for (const TotalColumn& c : TotalColumns) {
        Field* field = qryBrowse->findField(QString::fromLatin1(c.name));
        if (field && !field->isCalculated())
            columns << field->fieldName();
    }
    return columns;
}

QList<QStringList> TfrmDocBrowserOper::TotalsStatements(const QStringList& columns) const
{
    // The direct form first; a statement it cannot take apart is summed as a
    // derived table.
    const QList<QStringList> parts = m_totalsParts.isEmpty() ? QList<QStringList>{qryBrowse->sql} : m_totalsParts;
    return {PartsTotalsStatement(parts, columns, true), PartsTotalsStatement(parts, columns, false)};
}

void TfrmDocBrowserOper::ComputeTotals()
{
    for (const TotalColumn& c : TotalColumns) {
        // Every sum and flag is reset first, so a journal without totalled columns shows zeros.
        this->*c.total = Money();
        this->*c.present = false;
    }
    // A run for the list before is not wanted any more.
    if (m_totalsRun)
        m_totalsRun->cancel();
    const QStringList columns = TotalledColumns();
    // With no columns nothing is pending, so the base Refresh calls TotalsReady at once with the
    // zeroed sums.
    if (columns.isEmpty())
        return;
    for (const TotalColumn& c : TotalColumns)
        this->*c.present = columns.contains(QString::fromLatin1(c.name));

    // One aggregate statement with the journal's parameters, on a connection
    // of its own: the sums cover exactly the rows listed, however few of them
    // the grid has read. What the server refuses to sum is summed row by row
    // when the refusal comes.
    QHash<QString, QVariant> params;
    for (const QString& name : qryBrowse->paramNames())
        params.insert(name, qryBrowse->param(name));
    if (!m_totalsRun) {
        // Made once and kept; finished is connected only here, so every later start reports
        // through the same lambda.
        m_totalsRun = std::make_unique<BackgroundSelect>(dataModule().dbMain.params());
        connect(m_totalsRun.get(), &BackgroundSelect::finished, this,
                [this](int, bool ok, const QVariantList& row, const QString&) { TotalsArrived(ok, row); });
    }
    m_totalColumns = columns;
    m_totalsRun->start(TotalsStatements(columns), params);
    // Marks the totals pending, so the base Refresh leaves TotalsReady to TotalsArrived.
    setTotalsPending(true);
    // The sums shown belong to the list before: hidden until the new ones come.
    for (QLabel* panel : std::as_const(totalPanels))
        panel->hide();
}

void TfrmDocBrowserOper::TotalsArrived(bool ok, const QVariantList& row)
{
    // A result that comes when nothing is pending is dropped.
    if (!totalsPending())
        return;
    if (ok) {
        int i = 0;
        for (const TotalColumn& c : TotalColumns) {
            if (!(this->*c.present))
                continue;
            // Example: with only SUCH and SUM1 present, row[0] goes to TotalSUCH and row[1] to
            // TotalSUM1. A short row leaves the rest null, and a null sum keeps the zero set in
            // ComputeTotals.
            const QVariant sum = i < row.size() ? row[i] : QVariant();
            ++i;
            if (!sum.isNull())
                this->*c.total = Money::fromDouble(sum.toDouble());
        }
    } else if (qryBrowse->isOpen()) {
        QList<Field*> fields;
        for (const QString& name : std::as_const(m_totalColumns))
            fields << &qryBrowse->field(name);
        RowWalkTotals(fields);
    }
    m_totalColumns.clear();
    // TotalsReady shows the sums and emits totalsShown; the panels hidden in ComputeTotals appear
    // again after that.
    TotalsReady();
    for (QLabel* panel : std::as_const(totalPanels))
        panel->show();
}

void TfrmDocBrowserOper::RowWalkTotals(const QList<Field*>& fields)
{
    // The current row is remembered so the grid can return to it after the walk.
    const int current = qryBrowse->recNo();
    // Reads all remaining rows, so the sums cover the whole list and not only the rows the grid
    // has read.
    qryBrowse->fetchAll();
    // One sum per field, in the order of m_totalColumns, which matches the order of the present
    // columns.
    QList<Money> sums(fields.size());
    for (int row = 0; row < qryBrowse->rowCount(); ++row) {
        for (int i = 0; i < fields.size(); ++i) {
            const QVariant value = qryBrowse->rowValue(row, fields[i]->index());
            if (!value.isNull())
                sums[i] += Money::fromDouble(value.toDouble());
        }
    }
    int i = 0;
    for (const TotalColumn& c : TotalColumns)
        if (this->*c.present)
            this->*c.total = sums[i++];
    // With no current row before the walk, the position is left where the walk ended.
    if (current >= 0)
        qryBrowse->moveTo(current);
}

void TfrmDocBrowserOper::UsePeriodStatement(const PeriodStatement& statement)
{
    // Sets the forward and reverse SQL and the tie columns for reverse reading; the parts are kept
    // for TotalsStatements.
    qryBrowse->sql = statement.statement();
    qryBrowse->reverseSql = statement.reverse();
    qryBrowse->reverseTies = statement.ties;
    m_totalsParts = statement.parts();
}

// --- calculated fields

QString TfrmDocBrowserOper::CommentOf(const QString& etc)
{
    // Reads the COMMENT entry from the ETC value list.
    return ReadListValue(etc, CommentField);
}

Field& TfrmDocBrowserOper::AddCommentField()
{
    // Looked up first, so a second call returns the same field instead of adding another one.
    if (Field* existing = qryBrowse->findField(QStringLiteral("Comment")))
        return *existing;
    return qryBrowse->addCalculatedField(QStringLiteral("Comment"), fb::ValueKind::Text);
}

void TfrmDocBrowserOper::CalcFields(Query& query)
{
    Field* comment = query.findField(QStringLiteral("Comment"));
    // Only a calculated Comment is filled; a column of that name that comes from the statement is
    // left alone.
    if (!comment || !comment->isCalculated())
        return;
    Field* etc = query.findField(QStringLiteral("ETC"));
    // A missing or NULL ETC gives an empty comment.
    comment->setValue(etc && !etc->isNull() ? CommentOf(etc->asString()) : QString());
}

// --- partner filter

void TfrmDocBrowserOper::FillPartnerList(const QString& search)
{
    // The first entry stands for all partners and has AllPartners as its key, keeping PartnerKeys
    // and PartnerNames the same length.
    PartnerKeys = {AllPartners};
    PartnerNames = {QStringLiteral("    ") + AllPartnersName};
    TPrivateQuery query(dataModule());
    query->sql << QStringLiteral("SELECT V.PRKEY, V.LNAM FROM PARTS V") << QStringLiteral("WHERE V.TYP=:TYP")
               << QStringLiteral("AND (NOT V.LNAM LIKE '?%')") << QStringLiteral("ORDER BY V.LNAM");
    query->setParam(QStringLiteral("TYP"), PartnerKind);
    query->open();
    Field& key = query->field(QStringLiteral("PRKEY"));
    Field& name = query->field(QStringLiteral("LNAM"));
    for (; !query->eof(); query->next()) {
        const QString text = name.asString();
        // The search keeps names that contain it, in any case; an empty search keeps every name.
        if (!search.isEmpty() && !text.contains(search, Qt::CaseInsensitive))
            continue;
        PartnerKeys << int(key.asInteger());
        PartnerNames << text;
    }
    query->close();
    query.free();
}

void TfrmDocBrowserOper::SetPartnerFilter(int partnerKey, const QString& name)
{
    PartnerFilter = partnerKey;
    // For the all-partners key the fixed name is shown, whatever name was passed.
    edtPartnerFilter->setText(partnerKey == AllPartners ? AllPartnersName : name);
    dbgrdBrowse->setFocus();
    // The list is refreshed with key 0 through Guarded, under the new PartnerFilter.
    Guarded([this] { Refresh(0); });
}

void TfrmDocBrowserOper::PartnerPicked(TfrmKibitz& panel)
{
    // A panel of any other type is treated as a cancel, which resets the filter to all partners.
    auto* partners = dynamic_cast<TfrmKibitzListPart*>(&panel);
    if (!partners) {
        PartnerPickCancelled(panel);
        return;
    }
    SetPartnerFilter(partners->ChosenKey(), partners->ChosenName());
}

void TfrmDocBrowserOper::PartnerPickCancelled(TfrmKibitz&)
{
    // Cancelling the panel drops any filter, and the list shows all partners again.
    SetPartnerFilter(AllPartners, AllPartnersName);
}

void TfrmDocBrowserOper::OpenPartnerPanel()
{
    // Only one panel at a time; focusing the edit again while a panel is open does nothing.
    if (partnerPanelOpen())
        return;
    // The panel's parent is the page's window, not the page itself.
    auto* panel = new TfrmKibitzListPart(dataModule(), window(), PartnerKind);
    m_partnerPanel = panel;
    // The panel calls back once, then goes by itself.
    panel->OnPicked = [this](TfrmKibitz& p) {
        // Cleared before the handler runs, so partnerPanelOpen is false during the refresh that
        // follows.
        m_partnerPanel = nullptr;
        PartnerPicked(p);
    };
    panel->OnCancelled = [this](TfrmKibitz& p) {
        m_partnerPanel = nullptr;
        PartnerPickCancelled(p);
    };
    // Right under the edit, as wide as it.
    const QPoint under = edtPartnerFilter->mapToGlobal(QPoint(0, edtPartnerFilter->height()));
    // The panel opens at the point mapped just below the edit, using the edit's width and height.
    panel->OpenPanel(edtPartnerFilter->width(), edtPartnerFilter->height(), QString(), under.y(), under.x());
}

bool TfrmDocBrowserOper::partnerPanelOpen() const
{
    // False once the pointer has been cleared or the panel is hidden.
    return m_partnerPanel && m_partnerPanel->isVisible();
}

void TfrmDocBrowserOper::FocusPartnerFilter()
{
    // While the band is hidden, Ctrl+P and the arrow button do nothing.
    if (!pnlPartners->isVisible())
        return;
    // If the FocusIn does come, eventFilter opens the panel first, and the call below returns
    // early while that panel is visible.
    edtPartnerFilter->setFocus(Qt::ShortcutFocusReason);
    // Without an active window the focus event may not come: open the panel here.
    OpenPartnerPanel();
}

bool TfrmDocBrowserOper::FilterBoxEvent(QEvent* event)
{
    // Only Enter is consumed; it moves the focus to the grid instead of reaching the edit.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            dbgrdBrowse->setFocus();
            return true;
        }
    } else if (event->type() == QEvent::FocusOut && static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
        Guarded([this] { Refresh(0); });
    }
    return false;
}

bool TfrmDocBrowserOper::eventFilter(QObject* watched, QEvent* event)
{
    // Every FocusIn of the edit opens the panel; the event still goes on to the base filter.
    if (watched == edtPartnerFilter && event->type() == QEvent::FocusIn)
        OpenPartnerPanel();
    return TfrmDocBrowser::eventFilter(watched, event);
}
