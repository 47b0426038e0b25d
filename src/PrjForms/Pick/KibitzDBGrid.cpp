/*
 * Implements the grid picking panel. The constructor creates the query and a TKibitzGrid in the
 * client panel, and wires the grid's row changes, entering and activation. PlacePanel opens the
 * list, reading up to FirstRows rows at once. A zero-interval timer then runs fetchStep, which
 * reads the rest in time-limited steps, and takeRows lists each arrival that passes the filter in
 * force. Filtering works on query row numbers: m_allRows holds every row read so far, and the
 * grid's model gets the kept subset. AcceptPanel chooses between a typed code (KeyForText), the
 * highlighted row and the not-found path; m_keyRows caches the lookup from PRKEY to row and is
 * cleared whenever rows change.
 */
#include "Pick/KibitzDBGrid.h"

#include "core/UserError.h"

#include "Pick/KibitzGrid.h"

#include "core/Messages.h"
#include "db/DataStoreProto.h"
#include "db/Field.h"
#include "db/Query.h"
#include "db/fb/FbError.h"
#include "widgets/DBGrid.h"
#include "widgets/ErrorMessage.h"

#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QTimer>

#include <numeric>

TfrmKibitzDBGrid::TfrmKibitzDBGrid(TdtmdlDataStoreProto& dm, QWidget* owner) : TfrmKibitz(dm, owner)
{
    // The query is created with the panel as its parent.
    qrySelect = dm.NewQuery(this);
    qrySelect->setObjectName(QStringLiteral("qrySelect"));
    dbgrdSelect = new TKibitzGrid(pnlClient);
    dbgrdSelect->setObjectName(QStringLiteral("dbgrdSelect"));
    pnlClient->layout()->addWidget(dbgrdSelect);
    // Keys in the grid pass through the panel's eventFilter: Enter and Esc close the panel, and
    // typed characters go on in the search edit.
    watchKeys(dbgrdSelect);
    // Moving the grid's current row moves the query's record as well, so the query stands on the
    // chosen row.
    connect(dbgrdSelect, &TKibitzGrid::currentRowChanged, this, [this](int row) { followGrid(row); });
    connect(dbgrdSelect, &TKibitzGrid::entered, this, [this] {
        // Entering the grid counts as navigating, so AcceptPanel takes the row rather than the
        // typed text.
        m_navigated = true;
        setSelectionActive(true);
    });
    m_fetchTimer = new QTimer(this);
    // A zero interval fires on each pass of the event loop once pending events have been handled,
    // so keys are processed between steps.
    m_fetchTimer->setInterval(0);
    connect(m_fetchTimer, &QTimer::timeout, this, [this] { fetchStep(); });
    connect(dbgrdSelect, &TKibitzGrid::rowActivated, this, [this] {
        m_navigated = true;
        setSelectionActive(true);
        // Activating a row accepts the panel at once, with that row active.
        ClosePanel(true);
    });
}

TfrmKibitzDBGrid::~TfrmKibitzDBGrid()
{
    // The list's transaction only read; it ends with the panel.
    try {
        qrySelect->close();
        if (qrySelect->transaction().isActive())
            qrySelect->transaction().commit();
    } catch (...) {
    }
}

int TfrmKibitzDBGrid::chosenKey() const
{
    // Goods found by a typed code take precedence over the grid's current row.
    if (m_textKey > 0)
        return m_textKey;
    // Grid rows are listed rows, and sourceRow maps them to query rows; with no current row the
    // source is negative, which yields 0.
    const int source = dbgrdSelect->rowsModel()->sourceRow(dbgrdSelect->currentRow());
    if (source < 0 || !qrySelect->isOpen())
        return 0;
    const Field* key = qrySelect->findField(QStringLiteral("PRKEY"));
    // 0 when the query has no PRKEY field.
    return key ? qrySelect->rowValue(source, key->index()).toInt() : 0;
}

int TfrmKibitzDBGrid::listedCount() const
{
    return dbgrdSelect->rowsModel()->rowCount();
}

int TfrmKibitzDBGrid::listedKey(int row) const
{
    const int source = dbgrdSelect->rowsModel()->sourceRow(row);
    const Field* key = qrySelect->findField(QStringLiteral("PRKEY"));
    return source >= 0 && key ? qrySelect->rowValue(source, key->index()).toInt() : 0;
}

void TfrmKibitzDBGrid::PlacePanel(int width, int height, const QString& text, int top, int left)
{
    TfrmKibitz::PlacePanel(width, height, text, top, left);
    // The selection starts inactive, and the first arrow key only highlights it.
    setSelectionActive(false);
    // Opening here runs inside OpenPanel's try, so query errors reach its handlers.
    OpenList();
}

void TfrmKibitzDBGrid::ShowPanel()
{
    // Lets derived panels finish the list before the base shows the panel.
    AfterOpenList();
    TfrmKibitz::ShowPanel();
}

void TfrmKibitzDBGrid::OpenList()
{
    // The timer is stopped so that no step reads a query that is being reopened.
    m_fetchTimer->stop();
    qrySelect->close();
    qrySelect->transaction().startIfNeeded();
    qrySelect->open();
    // fetchMore may bring fewer rows than asked for, so the loop repeats until FirstRows or the
    // end. A 120-row query stops with all 120 read, and then the timer is never started.
    while (!qrySelect->allFetched() && qrySelect->rowCount() < FirstRows)
        qrySelect->fetchMore(FirstRows - qrySelect->rowCount());
    m_allRows.resize(size_t(qrySelect->rowCount()));
    // m_allRows becomes 0..n-1, one entry per query row that has been read.
    std::iota(m_allRows.begin(), m_allRows.end(), 0);
    m_keyRows.clear();
    dbgrdSelect->rowsModel()->setQuery(qrySelect);
    dbgrdSelect->rowsModel()->setColumns(GridColumns());
    // Clearing the applied filter keeps ApplyFilter from narrowing against rows of an earlier
    // opening.
    m_appliedFilter.clear();
    dbgrdSelect->rowsModel()->setRows(m_allRows);
    // Applies the initial text that PlacePanel put into the edit.
    ApplyFilter();
    if (!qrySelect->allFetched())
        m_fetchTimer->start();
}

bool TfrmKibitzDBGrid::listComplete() const
{
    return qrySelect->isOpen() && qrySelect->allFetched();
}

void TfrmKibitzDBGrid::fetchStep()
{
    // The timer can still fire after the query has closed or finished.
    if (!qrySelect->isOpen() || qrySelect->allFetched()) {
        m_fetchTimer->stop();
        return;
    }
    try {
        const int first = qrySelect->rowCount();
        QElapsedTimer step;
        step.start();
        // Each step reads at least one batch and then goes on until StepMillis has passed: with
        // batches of 4 ms it stops after the third (12 ms), that is 750 rows.
        do
            qrySelect->fetchMore(RowsPerFetch);
        while (!qrySelect->allFetched() && !step.hasExpired(StepMillis));
        takeRows(first);
    } catch (const fb::Error& e) {
        // A read error stops the reading and shows the message; the panel stays open.
        m_fetchTimer->stop();
        ShowErrorMessage(this, e);
        return;
    }
    if (qrySelect->allFetched())
        m_fetchTimer->stop();
}

void TfrmKibitzDBGrid::FetchRest()
{
    // Reads the rest synchronously, so the idle steps are stopped first.
    m_fetchTimer->stop();
    if (!qrySelect->isOpen() || qrySelect->allFetched())
        return;
    const int first = qrySelect->rowCount();
    qrySelect->fetchAll();
    takeRows(first);
}

void TfrmKibitzDBGrid::takeRows(int first)
{
    const int last = qrySelect->rowCount();
    if (last <= first)
        return;
    // Row numbers from first to last - 1; for example first 500 and last 750 give 500..749.
    std::vector<int> arrived(size_t(last - first));
    std::iota(arrived.begin(), arrived.end(), first);
    m_allRows.insert(m_allRows.end(), arrived.begin(), arrived.end());
    m_keyRows.clear();
    // Only a list that was empty gets a current row here, so a row the user already has stays
    // current.
    const bool wasEmpty = listedCount() == 0;
    // Without a filter every arrival is listed; otherwise FilterRows looks only at the arrivals.
    if (m_appliedFilter.isEmpty()) {
        dbgrdSelect->rowsModel()->appendRows(arrived);
    } else {
        std::vector<int> kept;
        FilterRows(m_appliedFilter, &arrived, kept);
        dbgrdSelect->rowsModel()->appendRows(kept);
    }
    if (wasEmpty && listedCount() > 0)
        dbgrdSelect->setCurrentRow(0);
}

void TfrmKibitzDBGrid::hideEvent(QHideEvent* event)
{
    // A closed panel reads no more.
    m_fetchTimer->stop();
    TfrmKibitz::hideEvent(event);
}

QList<TGridColumn> TfrmKibitzDBGrid::GridColumns() const
{
    QList<TGridColumn> columns;
    for (int i = 0; i < qrySelect->fieldCount(); ++i)
        columns.append(TGridColumn(qrySelect->field(i).fieldName()));
    return columns;
}

void TfrmKibitzDBGrid::FilterRows(const QString&, const std::vector<int>* from, std::vector<int>& rows)
{
    // The base filter keeps every row it is given, or all rows when from is null.
    rows = from ? *from : m_allRows;
}

void TfrmKibitzDBGrid::FilterChanged()
{
    TfrmKibitz::FilterChanged();
    // Text set before the query opens (PlacePanel sets it before OpenList) is filtered later by
    // OpenList.
    if (qrySelect->isOpen())
        ApplyFilter();
}

void TfrmKibitzDBGrid::ApplyFilter()
{
    const QString filter = filterText();
    std::vector<int> rows;
    if (filter.isEmpty()) {
        rows = m_allRows;
    } else {
        // Typing on narrows what is listed: only the listed rows need a look.
        const bool narrowing
            = FilterNarrows() && !m_appliedFilter.isEmpty() && filter.contains(m_appliedFilter, Qt::CaseInsensitive);
        // The model's current rows are read by FilterRows before setRows replaces them.
        FilterRows(filter, narrowing ? &dbgrdSelect->rowsModel()->rows() : nullptr, rows);
    }
    m_appliedFilter = filter;
    dbgrdSelect->rowsModel()->setRows(std::move(rows));
    // The first listed row becomes current, or none when nothing is listed.
    dbgrdSelect->setCurrentRow(listedCount() > 0 ? 0 : -1);
}

void TfrmKibitzDBGrid::setSelectionActive(bool active)
{
    m_active = active;
    dbgrdSelect->setSelectionShown(active);
}

void TfrmKibitzDBGrid::followGrid(int row)
{
    const int source = dbgrdSelect->rowsModel()->sourceRow(row);
    // Rows without a query row are ignored, and the query moves only when the row differs from its
    // record.
    if (source >= 0 && qrySelect->isOpen() && source != qrySelect->recNo())
        qrySelect->moveTo(source);
}

bool TfrmKibitzDBGrid::FilterKey(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        // Moves with Ctrl or Alt are left to the edit.
        if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
            break;
        if (!m_active) {
            // The first move only shows where the selection is.
            if (dbgrdSelect->currentRow() < 0 && listedCount() > 0)
                dbgrdSelect->setCurrentRow(0);
            setSelectionActive(true);
        } else {
            // Once the selection is active, each move key is handed to the grid.
            dbgrdSelect->moveByKey(event->key());
        }
        m_navigated = true;
        return true;
    default:
        break;
    }
    // The user is typing again.
    m_navigated = false;
    // Any other key is typing: Enter will try the text first, and the selection goes dark unless
    // the panel lets typing activate it.
    setSelectionActive(TypingActivatesSelection());
    return false;
}

int TfrmKibitzDBGrid::KeyForText(const QString&)
{
    // The base panel recognizes no codes.
    return 0;
}

int TfrmKibitzDBGrid::rowOfKey(int key)
{
    // The whole query is read first, so that any PRKEY can be found.
    FetchRest();
    // The cache is built once per set of read rows; takeRows and OpenList clear it.
    if (m_keyRows.isEmpty() && qrySelect->isOpen()) {
        const Field* f = qrySelect->findField(QStringLiteral("PRKEY"));
        if (!f)
            return -1;
        m_keyRows.reserve(qrySelect->rowCount());
        // Rows are walked from last to first and insert replaces an existing value, so with
        // duplicate PRKEYs the earliest row wins.
        for (int row = qrySelect->rowCount() - 1; row >= 0; --row)
            m_keyRows.insert(qrySelect->rowValue(row, f->index()).toInt(), row);
    }
    return m_keyRows.value(key, -1);
}

void TfrmKibitzDBGrid::AcceptCode(const QString& code)
{
    // Setting the text filters the list by the code; with m_navigated cleared, AcceptPanel tries
    // the code first.
    edtFilter->setText(code);
    m_navigated = false;
    ClosePanel(true);
}

void TfrmKibitzDBGrid::AcceptPanel()
{
    // Results from an earlier accept are reset.
    m_textKey = 0;
    m_scanQuantity = Money();
    // Whether a row was chosen is fixed before KeyForText runs.
    const bool chosen = m_active && dbgrdSelect->currentRow() >= 0;
    // Typed text counts only when the user has not moved in the list since last typing.
    if (!m_navigated && !filterText().isEmpty()) {
        // A code typed (or scanned) and entered stands for its goods.
        int key = 0;
        try {
            key = KeyForText(filterText());
        } catch (const UserError& e) {
            // A code read wrong: nothing is picked; the owner may start again
            // for the next scan.
            m_scanRefused = true;
            ShowErrorMessage(parentWidget(), e);
            CancelPanel();
            return;
        } catch (const fb::Error& e) {
            // A database error only shows its message; the key stays 0, and the row or not-found
            // path follows.
            ShowErrorMessage(parentWidget(), e);
        }
        if (key > 0) {
            m_textKey = key;
            // The query is placed on the found goods' row for the callers that read it.
            qrySelect->moveTo(rowOfKey(key));
            TfrmKibitz::AcceptPanel();
            return;
        }
    }
    if (!chosen) {
        // Without an active row, the not-found callback may handle the text; otherwise the panel
        // cancels.
        NotFound();
        return;
    }
    TfrmKibitz::AcceptPanel();
}
