/*
 * Defines the cash, activity-analysis and services-sales report windows, plus a browser of saved
 * reports for each. Every Build reads its data on a background step through ReadInBackground and
 * returns false when that read does not finish; otherwise it lays the data out in the dinScreen
 * grid. WriteRow lets the base class fill the saved row first, then adds the report's own summary
 * figure read back from the built grid. The browsers list saved reports of one DocKind with their
 * date and money columns, and OpenDocumentUnderCursor turns the grid cell under the cursor into
 * the documents behind it.
 */
#include "Reports/CashReports.h"
#include "core/DocKind.h"

#include "Doc/Browsers/DBGridSelect.h"
#include "Reports/GoodsReports.h"
#include "db/Field.h"
#include "db/Query.h"
#include "reportgrid/view/DingerF3Intermediate.h"
#include "reports/ActivityAnalysis.h"
#include "reports/CashReport.h"
#include "reports/ReportLayout.h"
#include "reports/ServicesReport.h"
#include "widgets/DBGrid.h"
#include "widgets/DocEditors.h"
#include "widgets/ErrorMessage.h"
#include "widgets/SharedDialogs.h"

// --- Cash report.

TfrmMovementReport::TfrmMovementReport(TdtmdlDataStoreProto& dm, QWidget* owner) : TfrmReport(dm, owner)
{
    setObjectName(QStringLiteral("frmMovementReport"));
    setWindowTitle(QStringLiteral("Отчет по кассе"));
    setHelpContext(14);
}

bool TfrmMovementReport::Build()
{
    const reports::ReportTitle title = Title();
    reports::CashReportData data;
    if (!ReadInBackground(
            [&](fb::Transaction& tr, const ReadStep& step) { data = reports::ReadCashReport(tr, title.start, title.end, step); }))
        return false;
    // The first report starts from the cash the user gives; Cancel keeps it.
    if (data.carried)
        m_startBalance = *data.carried;
    else
        InputNumber(this, QStringLiteral("Укажите начальную сумму"), QStringLiteral("Начальная сумма:"), m_startBalance);
    // The opening balance used here is the carried one when ReadCashReport found it, otherwise the
    // figure typed in, or the earlier m_startBalance if the dialog was cancelled.
    reports::BuildCashReport(dinScreen->data(), data, m_startBalance, title);
    return true;
}

void TfrmMovementReport::WriteRow(reports::SavedReport& row)
{
    TfrmReport::WriteRow(row);
    // The end balance is read from the grid, so this relies on the grid already holding a built or
    // loaded cash report.
    row.cash = reports::CashReportEndBalance(dinScreen->data());
}

void TfrmMovementReport::AfterLoad()
{
    // A loaded report restores its opening balance, so a rebuild that has no carried balance
    // offers that figure in the input dialog.
    m_startBalance = reports::CashReportStartBalance(dinScreen->data());
}

void TfrmMovementReport::OpenDocumentUnderCursor()
{
    const reports::CashCell cell = reports::CashCellAt(dinScreen->data(), dinScreen->CurrentCol(), dinScreen->CurrentRow());
    // A cell not tied to income or expense documents gives None, and nothing opens.
    if (cell.kind == reports::CashCell::None)
        return;
    auto* dialog = new TfrmDBGridSelect(dataModule(), this);
    dialog->setObjectName(QStringLiteral("frmCashDocuments"));
    dialog->ShowMaximized = false;
    dialog->resize(560, 360);
    SetGridColumns(dialog->dbgrdSelect,
                   {{QStringLiteral("DAT1"), Qt::AlignLeft, QStringLiteral("Дата"), 80},
                    {QStringLiteral("NUM"), Qt::AlignLeft, QStringLiteral("№ докум"), 80},
                    {QStringLiteral("REASON"), Qt::AlignLeft, QStringLiteral("От кого/кому"), 250},
                    {QStringLiteral("SUM1"), Qt::AlignRight, QStringLiteral("Сумма"), 80}});
    Query& q = *dialog->qrySelect;
    reports::PrepareCashDocuments(q, cell);
    // If the query fails, the half-built dialog is deleted before the error is passed on, so it
    // does not linger among this window's children.
    try {
        q.open();
    } catch (...) {
        delete dialog;
        throw;
    }
    q.field(QStringLiteral("SUM1")).displayFormat = reports::MoneyFormat;
    if (cell.kind == reports::CashCell::Income) {
        // Income documents are only listed; choosing a row does nothing further.
        dialog->ShowSelect({}, {});
        return;
    }
    // Money out opens in its own editor.
    dialog->ShowSelect({}, [](TfrmDBGridSelect& chosen) {
        Query& rows = *chosen.qrySelect;
        // Nothing opens when the query is closed, no record is current, or the row has no PRKEY.
        if (!rows.isOpen() || rows.recNo() < 0 || rows.field(QStringLiteral("PRKEY")).isNull())
            return;
        // The chosen payment is opened by its PRKEY in the payment-issue editor, with the
        // payment-issue browser as its list.
        OpenDocumentFromReport(&chosen, QStringLiteral("TfrmPaymentIssue"), QStringLiteral("TfrmPayIssueBrowser"),
                               int(rows.field(QStringLiteral("PRKEY")).asInteger()));
    });
}

TfrmMovementReportBrowser::TfrmMovementReportBrowser(TdtmdlDataStoreProto& dm, QWidget* owner)
    : TfrmReportBrowser(dm, DocKind::CashReport, QStringLiteral("TfrmMovementReport"), owner)
{
    setObjectName(QStringLiteral("frmMovementReportBrowser"));
    setWindowTitle(caption());
    SetGridColumns(dbgrdBrowse,
                   {{QStringLiteral("DAT1"), Qt::AlignLeft, QStringLiteral("Дата"), 90},
                    {QStringLiteral("SUM2"), Qt::AlignRight, QStringLiteral("Кон. сумма"), 110}});
    // The end-balance column is formatted as money, matching the value WriteRow stores in
    // row.cash.
    ShowAsMoney({QStringLiteral("SUM2")});
}

// --- Activity analysis.

TfrmAnalysisOfEconomicActivityReport::TfrmAnalysisOfEconomicActivityReport(TdtmdlDataStoreProto& dm, QWidget* owner)
    : TfrmReport(dm, owner)
{
    setObjectName(QStringLiteral("frmAnalysisOfEconomicActivityReport"));
    setWindowTitle(QStringLiteral("Анализ хоз. деятельности"));
    setHelpContext(19);
}

bool TfrmAnalysisOfEconomicActivityReport::Build()
{
    const reports::ReportTitle title = Title();
    reports::ActivityData data;
    if (!ReadInBackground([&](fb::Transaction& tr, const ReadStep& step) {
            data = reports::ReadActivity(tr, title.start, title.end, title.storePrice, step);
        }))
        return false;
    reports::BuildActivityAnalysis(dinScreen->data(), data, title);
    return true;
}

void TfrmAnalysisOfEconomicActivityReport::WriteRow(reports::SavedReport& row)
{
    TfrmReport::WriteRow(row);
    // The saved figure is the one in the grid row tagged ROW_PUREINCOMETOTAL, which the browser
    // shows under "Доход".
    row.balance = reports::ActivityFigure(dinScreen->data(), QStringLiteral("ROW_PUREINCOMETOTAL"));
}

TfrmDocsBrowserAnalysisOfEconomicActivity::TfrmDocsBrowserAnalysisOfEconomicActivity(TdtmdlDataStoreProto& dm, QWidget* owner)
    : TfrmReportBrowser(dm, DocKind::ActivityAnalysis, QStringLiteral("TfrmAnalysisOfEconomicActivityReport"), owner)
{
    setObjectName(QStringLiteral("frmDocsBrowserAnalysisOfEconomicActivity"));
    setWindowTitle(caption());
    SetGridColumns(dbgrdBrowse,
                   {{QStringLiteral("DAT1"), Qt::AlignLeft, QStringLiteral("Начальная дата"), 100},
                    {QStringLiteral("DAT2"), Qt::AlignLeft, QStringLiteral("Конечная дата"), 100},
                    {QStringLiteral("SUM1"), Qt::AlignRight, QStringLiteral("Доход"), 110}});
    ShowAsMoney({QStringLiteral("SUM1")});
}

// --- Services sales.

TfrmRealizUslugReport::TfrmRealizUslugReport(TdtmdlDataStoreProto& dm, QWidget* owner) : TfrmReport(dm, owner)
{
    setObjectName(QStringLiteral("frmRealizUslugReport"));
    setWindowTitle(QStringLiteral("Реализация услуг"));
    setHelpContext(8);
}

bool TfrmRealizUslugReport::Build()
{
    const reports::ReportTitle title = Title();
    QList<reports::TurnoverGoods> services;
    if (!ReadInBackground([&](fb::Transaction& tr, const ReadStep& step) {
            services = reports::ReadServicesSales(tr, title.start, title.end, step);
        }))
        return false;
    reports::BuildServicesReport(dinScreen->data(), services, title);
    return true;
}

void TfrmRealizUslugReport::OpenDocumentUnderCursor()
{
    // ServicesReportGoodsAt gives 0 when the cell holds no service.
    const int service = reports::ServicesReportGoodsAt(dinScreen->data(), dinScreen->CurrentCol(), dinScreen->CurrentRow());
    // For a service, the document picker lists only issue documents within the report's own
    // period.
    if (service != 0)
        TfrmSelectOborotRepDoc::Execute(dataModule(), this, service, {DocKind::Issue}, periodStart(), periodEnd());
}

TfrmRealizUslugBrowser::TfrmRealizUslugBrowser(TdtmdlDataStoreProto& dm, QWidget* owner)
    : TfrmOborotBrowser(dm, DocKind::ServicesReport, QStringLiteral("TfrmRealizUslugReport"), owner)
{
    setObjectName(QStringLiteral("frmRealizUslugBrowser"));
    setWindowTitle(caption());
}
