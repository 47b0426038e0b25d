/*
 * Adds journal behaviour on top of the period page. Each time qryBrowse opens, date-time fields
 * without a text handler get the day-only one. Refresh updates the period caption and then runs
 * the totals handshake: it clears the pending flag, lets ComputeTotals set it, and calls
 * TotalsReady itself only when nothing is pending. Otherwise the descendant calls TotalsReady
 * later, once its totals arrive.
 */
#include "Doc/Browsers/DocBrowser.h"

#include "core/Messages.h"
#include "db/Field.h"
#include "db/Query.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>
#include <QToolButton>

TfrmDocBrowser::TfrmDocBrowser(TdtmdlDataStoreProto& dm, QWidget* owner) : TfrmDBGridBrowserPeriod(dm, owner)
{
    // Date columns show the day only, nothing for NULL.
    connect(qryBrowse, &Query::opened, this, [this] {
        for (int i = 0; i < qryBrowse->fieldCount(); ++i) {
            Field& field = qryBrowse->field(i);
            // Fields that already have a text handler keep it.
            if (field.isDateTime() && !field.onGetText)
                field.onGetText = DateFieldText;
        }
    });
}

TfrmDocBrowser::~TfrmDocBrowser() = default;

void TfrmDocBrowser::Refresh(int key)
{
    TfrmDBGridBrowserPeriod::Refresh(key);
    tlbtnPeriod->setText(PeriodText(periodStart(), periodEnd()));
    // Cleared so that a journal whose ComputeTotals starts nothing gets TotalsReady straight away.
    m_totalsPending = false;
    ComputeTotals();
    if (!m_totalsPending)
        TotalsReady();
}

void TfrmDocBrowser::TotalsReady()
{
    m_totalsPending = false;
    ShowTotals();
    emit totalsShown();
}

bool TfrmDocBrowser::WaitForTotals(int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    // Wakes the wait below even when no event comes.
    QTimer wake;
    wake.start(50);
    // Each tick of the wake timer ends WaitForMoreEvents, so the deadline is checked at least
    // every 50 ms even when no other event arrives.
    while (m_totalsPending && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    return !m_totalsPending;
}

void TfrmDocBrowser::NewDocument()
{
    auto info = std::make_unique<TDocInfo>();
    info->mode = TDocInfo::New;
    info->key = 0;
    OpenEditor(std::move(info));
}

void TfrmDocBrowser::OpenDocument()
{
    // A recNo below zero means there is no current row, as with an empty list.
    if (!qryBrowse->isOpen() || qryBrowse->recNo() < 0)
        return;
    const int key = currentKey();
    auto info = std::make_unique<TDocInfo>();
    info->mode = TDocInfo::Existing;
    info->key = key;
    OpenEditor(std::move(info));
}

void TfrmDocBrowser::OpenEditor(std::unique_ptr<TDocInfo> info)
{
    // The editor's owner is the main window, the page's window once attached.
    if (!OpenDocEditor(m_editorClass, window(), std::move(info)))
        Messages().error(this, QString(), QStringLiteral("Окно документа %1 не найдено.").arg(m_editorClass));
}
