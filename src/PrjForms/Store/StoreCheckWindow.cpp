/*
 * Shows the result of the store check in a dialog: Execute creates the window, shows it, runs the
 * check and then either hands the window to the runner set by SetRunner or runs it modally. run()
 * does the reading in the background, and show() fills the table and the summary from the result.
 * The result is kept in m_result; when the check is interrupted it is reset to empty.
 */
#include "Store/StoreCheckWindow.h"

#include "db/fb/Database.h"
#include "widgets/BackgroundRead.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// One runner per process. It stays empty until SetRunner is called, and while it is empty Execute
// falls back to exec().
TfrmStoreCheck::Runner& runner()
{
    static TfrmStoreCheck::Runner r;
    return r;
}

// The label of the table's first column for each kind of difference. The empty string after the
// switch covers values outside the five listed kinds.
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
    // Cleared before the read, so an interrupted check leaves an empty table rather than the rows
    // of an earlier run.
    grdDifferences->setRowCount(0);
    // On a connection of its own, with the progress window and "Отмена"
    // when it takes longer than a moment.
    trade::StoreCheckResult result;
    // The lambda captures result by reference, so result holds the data only when the read
    // finished and returned true.
    const bool checked
        = RunBackgroundRead(this, db.params(), QStringLiteral("Проверка склада..."),
                            [&result](fb::Transaction& tr, const ReadStep& step) { result = trade::CheckStore(tr, step); });
    // A false return covers any read that did not finish. The summary says the check was
    // interrupted, and m_result is reset so it never keeps the figures of a previous run.
    if (!checked) {
        m_result = {};
        lblSummary->setText(QStringLiteral("Проверка прервана."));
        return;
    }
    show(result);
}

void TfrmStoreCheck::show(const trade::StoreCheckResult& result)
{
    // The open receipts share the table with the differences but are counted apart in the summary,
    // so the difference count never includes them.
    m_result = result;
    // The differences first, then the open receipts, which are none.
    const QList<trade::StoreDifference> rows = result.differences + result.openReceipts;
    // The row count is set before filling so that setItem has rows to write into; the table takes
    // ownership of each new item.
    grdDifferences->setRowCount(int(rows.size()));
    for (int row = 0; row < rows.size(); ++row) {
        const trade::StoreDifference& d = rows[row];
        grdDifferences->setItem(row, 0, new QTableWidgetItem(kindText(d.kind)));
        grdDifferences->setItem(row, 1, new QTableWidgetItem(d.text));
    }
    grdDifferences->resizeColumnToContents(0);
    // For example, 120 goods, 45 documents, 10 production lines and no differences give a sentence
    // with the three counts followed by "no differences"; 3 differences put the count 3 in its
    // place.
    QString summary = QStringLiteral("Проверено товаров: %1, документов: %2, строк производства: %3. %4")
                          .arg(result.goods)
                          .arg(result.documents)
                          .arg(result.productionLines)
                          .arg(result.differences.isEmpty() ? QStringLiteral("Расхождений нет.")
                                                            : QStringLiteral("Расхождений: %1.").arg(result.differences.size()));
    // Appended only when there are open receipts, with their number, e.g. 2.
    if (!result.openReceipts.isEmpty())
        summary += QStringLiteral(" Неоплаченных чеков: %1.").arg(result.openReceipts.size());
    lblSummary->setText(summary);
}

void TfrmStoreCheck::Execute(fb::Database& db, QWidget* owner)
{
    // The window lives on the stack and is destroyed when Execute returns, whether the runner or
    // exec() ended it.
    TfrmStoreCheck window(owner);
    // Qualified because the member show(const StoreCheckResult&) hides QDialog::show(). The window
    // is on screen before the check starts and while it runs.
    window.QDialog::show();
    window.run(db);
    if (runner())
        runner()(window);
    else
        window.exec();
}

void TfrmStoreCheck::SetRunner(Runner r)
{
    runner() = std::move(r);
}
