/*
 * Connects class names to the code that opens them. Each journal is registered as a pane class
 * under its own name. Each report window is registered as a document editor that opens through
 * OpenReportWindow<T>. The computed reports, which are never saved, are registered as plain
 * windows instead. An editor name must be the same string that its journal passes as
 * reportWindowClass, for example "TfrmGoodsReport", or that journal's rows open nothing.
 */
#include "Reports/ReportsRegistration.h"

#include "PriceList/CombinePriceList.h"
#include "Reports/CashReports.h"
#include "Reports/GoodsReports.h"
#include "Reports/KartBrowser.h"
#include "Reports/PartnerReports.h"
#include "Reports/ReportBrowser.h"
#include "widgets/FormRegistry.h"

void RegisterReportPages()
{
    FormRegistry::RegisterPaneClass<TfrmKartBrowser>(QStringLiteral("TfrmKartBrowser"));
    FormRegistry::RegisterPaneClass<TfrmGoodsReportBrowser>(QStringLiteral("TfrmGoodsReportBrowser"));
    // OpenReportWindow deletes the window later when OpenReport returns false, so a cancelled
    // period dialog leaves no window behind.
    RegisterDocEditor(QStringLiteral("TfrmGoodsReport"), OpenReportWindow<TfrmGoodsReport>);
    FormRegistry::RegisterPaneClass<TfrmOborotBrowser>(QStringLiteral("TfrmOborotBrowser"));
    RegisterDocEditor(QStringLiteral("TfrmOborotReport"), OpenReportWindow<TfrmOborotReport>);
    FormRegistry::RegisterPaneClass<TfrmIncomeReportBrowser>(QStringLiteral("TfrmIncomeReportBrowser"));
    RegisterDocEditor(QStringLiteral("TfrmIncomeReport"), OpenReportWindow<TfrmIncomeReport>);
    FormRegistry::RegisterPaneClass<TfrmIssueReportBrowser>(QStringLiteral("TfrmIssueReportBrowser"));
    RegisterDocEditor(QStringLiteral("TfrmIssueReport"), OpenReportWindow<TfrmIssueReport>);
    // Reports with no journal and no saved rows are opened directly through OpenComputedReport
    // rather than as document editors.
    FormRegistry::RegisterWindow(QStringLiteral("TfrmItogs"), OpenComputedReport<TfrmItogs>);
    // The combined price list has no report base, so a lambda creates it for the owner and calls
    // its Open.
    FormRegistry::RegisterWindow(QStringLiteral("TfrmCombinePriceList"), [](TdtmdlDataStoreProto& dm, QWidget* owner) {
        auto* window = new TfrmCombinePriceList(dm, owner);
        window->Open();
    });
    FormRegistry::RegisterWindow(QStringLiteral("TfrmSupplierGoods"), OpenComputedReport<TfrmSupplierGoods>);
    FormRegistry::RegisterWindow(QStringLiteral("TfrmBuyerGoods"), OpenComputedReport<TfrmBuyerGoods>);
    FormRegistry::RegisterPaneClass<TfrmMovementReportBrowser>(QStringLiteral("TfrmMovementReportBrowser"));
    RegisterDocEditor(QStringLiteral("TfrmMovementReport"), OpenReportWindow<TfrmMovementReport>);
    FormRegistry::RegisterPaneClass<TfrmDocsBrowserAnalysisOfEconomicActivity>(
        QStringLiteral("TfrmDocsBrowserAnalysisOfEconomicActivity"));
    RegisterDocEditor(QStringLiteral("TfrmAnalysisOfEconomicActivityReport"),
                      OpenReportWindow<TfrmAnalysisOfEconomicActivityReport>);
    FormRegistry::RegisterPaneClass<TfrmRealizUslugBrowser>(QStringLiteral("TfrmRealizUslugBrowser"));
    RegisterDocEditor(QStringLiteral("TfrmRealizUslugReport"), OpenReportWindow<TfrmRealizUslugReport>);
}
