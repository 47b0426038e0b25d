/*
 * Runs the store check in the background and fills a read-only two-column table as differences
 * arrive, then writes a summary line. run() resets the state and passes a callback to
 * trade::RunStoreCheck inside RunBackgroundRead. The callback limits how many rows it forwards and
 * posts each one to add() through a queued call; add() files it into m_result and the table. After
 * the read, pending posted calls are flushed so the table is complete before the counts are copied
 * into m_result and showSummary() formats them. Execute() shows the window, runs the check, then
 * waits in the test runner or exec().
 */
#include "StoreAdmin/StoreCheckWindow.h"

#include "db/fb/Database.h"
#include "widgets/BackgroundRead.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// A function-local static shared by every window; while it is empty, Execute() falls back to
// exec().
TfrmStoreCheck::Runner& runner()
{
    static TfrmStoreCheck::Runner r;
    return r;
}

// The text of the "Что" column for a kind of difference.
QString kindText(trade::StoreDifference::Kind kind)
{
    switch (kind) {
    case trade::StoreDifference::Kind::Card:
        return QStringLiteral("Остаток");
    case trade::StoreDifference::Kind::Payment:
        return QStringLiteral("Оплата");
    case trade::StoreDifference::Kind::WriteOff:
        return QStringLiteral("Списание");
    case trade::StoreDifference::Kind::Totals:
        return QStringLiteral("Сумма документа");
    case trade::StoreDifference::Kind::OpenReceipt:
        return QStringLiteral("Открытый чек");
    }
    // Reached only for a value outside the listed kinds, which gets an empty text.
    return QString();
}

} // namespace

TfrmStoreCheck::TfrmStoreCheck(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmStoreCheck"));
    setWindowTitle(QStringLiteral("Проверка склада"));
    resize(800, 450);
    auto* layout = new QVBoxLayout(this);
    lblSummary = new QLabel(this);
    lblSummary->setObjectName(QStringLiteral("lblSummary"));
    lblSummary->setWordWrap(true);
    grdDifferences = new QTableWidget(0, 2, this);
    grdDifferences->setObjectName(QStringLiteral("grdDifferences"));
    grdDifferences->setHorizontalHeaderLabels({QStringLiteral("Что"), QStringLiteral("Расхождение")});
    grdDifferences->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdDifferences->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdDifferences->verticalHeader()->hide();
    grdDifferences->horizontalHeader()->setStretchLastSection(true);
    btnClose = new QPushButton(QStringLiteral("Закрыть"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(lblSummary);
    layout->addWidget(grdDifferences, 1);
    layout->addWidget(btnClose, 0, Qt::AlignRight);
}

void TfrmStoreCheck::run(fb::Database& db)
{
    lblSummary->setText(QStringLiteral("Идет проверка..."));
    grdDifferences->setRowCount(0);
    // run() may be called again on the same window, so the result, the row counter and the table
    // are reset before the check starts.
    m_result = {};
    m_differenceRows = 0;
    // On a connection of its own, with the progress window and "Отмена"
    // when it takes longer than a moment. The rows found are counted there
    // and the first of them are handed to the window, which lists them while
    // the check goes on.
    trade::StoreCheckCounts counts;
    // The callback forwards at most 2 * trade::StoreCheckListLimit rows, enough for a full list of
    // differences plus a full list of open receipts, because add() caps each list separately. With
    // a limit of 100, the 201st row is not posted at all; the summary's totals still come from the
    // counts that RunStoreCheck returns.
    int listed = 0;
    const bool checked = RunBackgroundRead(this, db.params(), QStringLiteral("Проверка склада..."),
                                           [&](fb::Transaction& tr, const ReadStep& step) {
                                               counts = trade::RunStoreCheck(
                                                   tr,
                                                   [&](const trade::StoreDifference& d) {
                                                       if (listed >= 2 * trade::StoreCheckListLimit)
                                                           return;
                                                       ++listed;
                                                       // The row goes through a queued call, so add() runs
                                                       // from the window's event loop rather than inside
                                                       // the reading callback. d is captured by value so
                                                       // the copy outlives the callback.
                                                       QMetaObject::invokeMethod(
                                                           this, [this, d] { add(d); }, Qt::QueuedConnection);
                                                   },
                                                   step, trade::StoreCheckReading::TwoConnections);
                                           });
    // The rows handed over last are listed before the summary.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    // If the check is cancelled or fails, rows already listed are dropped together with the
    // result, so a partial table never sits under the "interrupted" text.
    if (!checked) {
        m_result = {};
        m_differenceRows = 0;
        grdDifferences->setRowCount(0);
        lblSummary->setText(QStringLiteral("Проверка прервана."));
        return;
    }
    // Only the count part of m_result is overwritten; the lists that add() built stay as they are.
    static_cast<trade::StoreCheckCounts&>(m_result) = counts;
    grdDifferences->resizeColumnToContents(0);
    showSummary();
}

void TfrmStoreCheck::add(const trade::StoreDifference& d)
{
    // The differences first, then the open receipts, which are none.
    const bool open = d.kind == trade::StoreDifference::Kind::OpenReceipt;
    // Differences and open receipts have separate lists, each capped at StoreCheckListLimit; a row
    // beyond the cap is not listed.
    QList<trade::StoreDifference>& list = open ? m_result.openReceipts : m_result.differences;
    if (list.size() >= trade::StoreCheckListLimit)
        return;
    list.append(d);
    // Differences go in at m_differenceRows, above every open-receipt row, and receipts are
    // appended at the end. For example, with 2 differences and 1 receipt listed, a new difference
    // goes into row 2 and pushes the receipt down to row 3.
    const int row = open ? grdDifferences->rowCount() : m_differenceRows++;
    grdDifferences->insertRow(row);
    grdDifferences->setItem(row, 0, new QTableWidgetItem(kindText(d.kind)));
    grdDifferences->setItem(row, 1, new QTableWidgetItem(d.text));
}

void TfrmStoreCheck::showSummary()
{
    const trade::StoreCheckResult& result = m_result;
    QString found = result.differenceCount == 0 ? QStringLiteral("Расхождений нет.")
                                                : QStringLiteral("Расхождений: %1.").arg(result.differenceCount);
    // When more differences were found than were kept, the summary adds a note: 250 found with 100
    // listed gives "Показаны первые 100.".
    if (result.differenceCount > result.differences.size())
        found += QStringLiteral(" Показаны первые %1.").arg(result.differences.size());
    QString summary = QStringLiteral("Проверено товаров: %1, документов: %2, строк производства: %3. %4")
                          .arg(result.goods)
                          .arg(result.documents)
                          .arg(result.productionLines)
                          .arg(found);
    // Open receipts are counted separately and mentioned only when there is at least one.
    if (result.openReceiptCount > 0)
        summary += QStringLiteral(" Неоплаченных чеков: %1.").arg(result.openReceiptCount);
    lblSummary->setText(summary);
}

void TfrmStoreCheck::Execute(fb::Database& db, QWidget* owner)
{
    TfrmStoreCheck window(owner);
    // The window is shown without blocking first, so rows and progress are visible while run()
    // works; the modal wait comes only afterwards.
    window.QDialog::show();
    window.run(db);
    if (runner())
        runner()(window);
    else
        window.exec();
}

void TfrmStoreCheck::SetRunner(Runner r)
{
    // Setting an empty r brings back the plain exec() in Execute().
    runner() = std::move(r);
}
