/*
 * Provides the base page for journals: a query shown in a grid, with "Новый" and "Открыть" on the
 * tool bar and in the pop-up menu. Refresh closes the query, clears its statement and parameters,
 * calls the journal's BuildQuery and commits tractBrowse before reopening. It then moves back to
 * the kept PRKEY through LocateKey, which fetches further rows only up to a bound. A list that was
 * opened at its end is reopened at its end if its statement and parameters are unchanged. The page
 * also refreshes when its top-level window is activated again after being left, and saves the
 * grid's column layout whenever the grid loses focus.
 */
#include "Doc/Browsers/DBGridBrowser.h"

#include "Doc/Browsers/PeriodStatement.h"
#include "core/Messages.h"
#include "core/UserError.h"
#include "db/DataStoreProto.h"
#include "db/Query.h"
#include "db/QueryTableModel.h"
#include "db/fb/FbError.h"
#include "widgets/DBGrid.h"
#include "widgets/GridLayout.h"

#include <QAction>
#include <QEvent>
#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

TfrmDBGridBrowser::TfrmDBGridBrowser(TdtmdlDataStoreProto& dm, QWidget* owner) : TfrmPane(owner), m_dm(dm)
{
    qryBrowse = new Query(dm.dbMain, this);
    qryBrowse->setObjectName(QStringLiteral("qryBrowse"));
    // Points at the query's own transaction; it stays valid only as long as qryBrowse exists.
    tractBrowse = &qryBrowse->transaction();

    actNew = new QAction(QStringLiteral("Новый"), this);
    actNew->setObjectName(QStringLiteral("actNew"));
    actOpen = new QAction(QStringLiteral("Открыть"), this);
    actOpen->setObjectName(QStringLiteral("actOpen"));
    // addBrowserButton may return null, so the buttons are only configured when they exist.
    btnNew = addBrowserButton(actNew);
    btnOpen = addBrowserButton(actOpen);
    if (btnNew) {
        btnNew->setObjectName(QStringLiteral("btnNew"));
        SetHelpContext(btnNew, 1057);
    }
    if (btnOpen) {
        btnOpen->setObjectName(QStringLiteral("btnOpen"));
        SetHelpContext(btnOpen, 1056);
    }

    auto* layout = new QVBoxLayout(pnlPane);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    clbrOptions = new QWidget(pnlPane);
    clbrOptions->setObjectName(QStringLiteral("clbrOptions"));
    auto* bands = new QHBoxLayout(clbrOptions);
    bands->setContentsMargins(2, 2, 2, 2);
    bands->setSpacing(8);
    bands->addStretch(1);
    layout->addWidget(clbrOptions);

    dbgrdBrowse = new TDBGrid(pnlPane);
    dbgrdBrowse->setObjectName(QStringLiteral("dbgrdBrowse"));
    dbgrdBrowse->setQuery(qryBrowse);
    dbgrdBrowse->setRowSelect(true);
    dbgrdBrowse->setEditable(false);
    dbgrdBrowse->horizontalHeader()->setSectionsMovable(true);
    dbgrdBrowse->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    QFont titleFont(QStringLiteral("Arial"));
    titleFont.setPixelSize(13);
    titleFont.setBold(true);
    dbgrdBrowse->horizontalHeader()->setFont(titleFont);
    SetHelpContext(dbgrdBrowse, 1059);
    layout->addWidget(dbgrdBrowse, 1);

    bottomLayout = new QVBoxLayout;
    bottomLayout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(bottomLayout);

    pmnBrowse = new QMenu(this);
    pmnBrowse->setObjectName(QStringLiteral("pmnBrowse"));
    mnitNew = pmnBrowse->addAction(QStringLiteral("Новый"));
    mnitNew->setObjectName(QStringLiteral("mnitNew"));
    mnitNew->setShortcut(QKeySequence(Qt::Key_Insert));
    mnitNew->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    mnitOpen = pmnBrowse->addAction(QStringLiteral("Открыть"));
    mnitOpen->setObjectName(QStringLiteral("mnitOpen"));
    // The shortcuts work while the focus is anywhere in the page.
    addAction(mnitNew);
    dbgrdBrowse->setContextMenuPolicy(Qt::CustomContextMenu);
    // The click position is relative to the grid's viewport and is mapped to screen coordinates
    // for the menu.
    connect(dbgrdBrowse, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { pmnBrowse->popup(dbgrdBrowse->viewport()->mapToGlobal(at)); });

    // Every command goes through Guarded, so an exception from a journal's NewDocument or
    // OpenDocument is shown rather than escaping the slot.
    const auto newDocument = [this] { Guarded([this] { NewDocument(); }); };
    const auto openDocument = [this] { Guarded([this] { OpenDocument(); }); };
    connect(actNew, &QAction::triggered, this, newDocument);
    connect(mnitNew, &QAction::triggered, this, newDocument);
    connect(actOpen, &QAction::triggered, this, openDocument);
    connect(mnitOpen, &QAction::triggered, this, openDocument);
    // Activating a row (Enter or double click) runs the same open command.
    connect(dbgrdBrowse, &TDBGrid::activated, this, openDocument);

    dbgrdBrowse->installEventFilter(this);
}

TfrmDBGridBrowser::~TfrmDBGridBrowser()
{
    if (m_watchedWindow)
        m_watchedWindow->removeEventFilter(this);
    dbgrdBrowse->removeEventFilter(this);
}

void TfrmDBGridBrowser::showStep()
{
    TfrmPane::showStep();
    dbgrdBrowse->setFocus();
}

void TfrmDBGridBrowser::Attach(std::unique_ptr<TPaneInfo> info)
{
    TfrmPane::Attach(std::move(info));
    // The layout is loaded before the first Refresh, so the columns are in place when the rows
    // arrive.
    LoadGridLayout(className(), *dbgrdBrowse, m_dm);
    Guarded([this] { Refresh(0); });
    // window() is the page itself while it has no top-level window. The filter moves only when the
    // top window has changed, and the old one's filter is removed first.
    if (QWidget* top = window(); top != this && top != m_watchedWindow) {
        if (m_watchedWindow)
            m_watchedWindow->removeEventFilter(this);
        m_watchedWindow = top;
        top->installEventFilter(this);
    }
}

void TfrmDBGridBrowser::AddOptionsBand(QWidget* band)
{
    // The cast relies on the QHBoxLayout the constructor set on clbrOptions.
    auto* bands = static_cast<QHBoxLayout*>(clbrOptions->layout());
    band->setParent(clbrOptions);
    // Before the closing stretch.
    bands->insertWidget(bands->count() - 1, band);
}

int TfrmDBGridBrowser::currentKey() const
{
    // A recNo below 0 means there is no current row.
    if (!qryBrowse->isOpen() || qryBrowse->recNo() < 0)
        return 0;
    Field* key = qryBrowse->findField(QStringLiteral("PRKEY"));
    return key ? int(key->asInteger()) : 0;
}

void TfrmDBGridBrowser::Refresh(int key)
{
    if (key == 0)
        key = currentKey();
    // The row to keep was among the rows read so far: looking for it again
    // reads about as many rows, and a bounded number more.
    const int readBefore = qryBrowse->isOpen() ? std::max(qryBrowse->rowCount(), qryBrowse->recNo() + 1) : 0;
    // A list read from its end stays there while it lists the same rows.
    const bool atEnd = qryBrowse->openedAtEnd();
    const QStringList sqlBefore = qryBrowse->sql;
    QHash<QString, QVariant> paramsBefore;
    // Parameters are captured only when the list was opened at its end, since only then are they
    // compared.
    if (atEnd) {
        for (const QString& name : qryBrowse->paramNames())
            paramsBefore.insert(name, qryBrowse->param(name));
    }

    // Everything BuildQuery writes is cleared first, so nothing from the previous statement
    // remains.
    qryBrowse->close();
    qryBrowse->sql.clear();
    qryBrowse->reverseSql.clear();
    qryBrowse->reverseTies.clear();
    qryBrowse->clearParams();
    BuildQuery();
    if (qryBrowse->reverseSql.isEmpty())
        qryBrowse->reverseSql = ReversedOrderStatement(qryBrowse->sql);
    if (tractBrowse->isActive())
        tractBrowse->commit();
    // The list counts as the same only if the statement lines are equal and every current
    // parameter existed before with an equal value; a new parameter or a changed filter value
    // makes it differ.
    bool sameList = atEnd && qryBrowse->sql == sqlBefore;
    for (const QString& name : qryBrowse->paramNames())
        sameList = sameList && paramsBefore.contains(name) && paramsBefore.value(name) == qryBrowse->param(name);
    // At least one fetch batch is read from the end. If openAtEnd fails, the list is opened from
    // its start below.
    if (sameList && qryBrowse->openAtEnd(std::max(readBefore, int(QueryTableModel::FetchBatch)))) {
        // The rows read from the end are read again; the last one stays
        // current when the row to keep is not among them.
        if (key != 0)
            LocateKey(key, 0);
        return;
    }
    qryBrowse->open();
    if (key != 0)
        LocateKey(key, readBefore + LocateFetchMargin);
}

bool TfrmDBGridBrowser::LocateKey(int key, int fetchLimit)
{
    if (!qryBrowse->isOpen())
        return false;
    Field* keyField = qryBrowse->findField(QStringLiteral("PRKEY"));
    if (!keyField)
        return false;
    const int index = keyField->index();
    for (int row = 0;; ++row) {
        if (row >= qryBrowse->rowCount()) {
            // The search stops when all rows are fetched or the limit is reached.
            if (qryBrowse->allFetched() || row >= fetchLimit)
                return false;
            // Rows are fetched in steps of at most 256, and fewer near the limit: at row 1200 with
            // limit 1324, 124 rows are fetched. A fetch that returns nothing ends the search.
            if (qryBrowse->fetchMore(std::min(256, fetchLimit - row)) == 0)
                return false;
        }
        const QVariant value = qryBrowse->rowValue(row, index);
        // Rows with a NULL key are skipped, and keys are compared as 64-bit values.
        if (!value.isNull() && value.toLongLong() == key)
            return qryBrowse->moveTo(row);
    }
}

bool TfrmDBGridBrowser::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_watchedWindow) {
        // Only activation after a deactivation refreshes, so a repeated activate event without
        // leaving the window does nothing.
        if (event->type() == QEvent::WindowDeactivate) {
            m_windowLeft = true;
        } else if (event->type() == QEvent::WindowActivate && m_windowLeft) {
            m_windowLeft = false;
            // A hidden page, a closed query, or a query being edited is not refreshed.
            if (isVisible() && qryBrowse->isOpen() && !qryBrowse->isEditing())
                Guarded([this] { Refresh(0); });
        }
        return TfrmPane::eventFilter(watched, event);
    }
    if (watched == dbgrdBrowse && event->type() == QEvent::FocusOut)
        SaveGridLayout(className(), *dbgrdBrowse, m_dm);
    return TfrmPane::eventFilter(watched, event);
}
