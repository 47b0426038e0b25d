#include "Reports/ReportsRegistration.h"

#include "Reports/CashReports.h"
#include "Reports/GoodsReports.h"
#include "Reports/KartBrowser.h"
#include "Reports/ReportBrowser.h"
#include "widgets/FormRegistry.h"

void RegisterReportPages()
{
    FormRegistry::RegisterPaneClass<TfrmKartBrowser>(QStringLiteral("TfrmKartBrowser"));
    FormRegistry::RegisterPaneClass<TfrmGoodsReportBrowser>(QStringLiteral("TfrmGoodsReportBrowser"));
    RegisterDocEditor(QStringLiteral("TfrmGoodsReport"), OpenReportWindow<TfrmGoodsReport>);
    FormRegistry::RegisterPaneClass<TfrmOborotBrowser>(QStringLiteral("TfrmOborotBrowser"));
    RegisterDocEditor(QStringLiteral("TfrmOborotReport"), OpenReportWindow<TfrmOborotReport>);
    FormRegistry::RegisterPaneClass<TfrmMovementReportBrowser>(QStringLiteral("TfrmMovementReportBrowser"));
    RegisterDocEditor(QStringLiteral("TfrmMovementReport"), OpenReportWindow<TfrmMovementReport>);
    FormRegistry::RegisterPaneClass<TfrmDocsBrowserAnalysisOfEconomicActivity>(
        QStringLiteral("TfrmDocsBrowserAnalysisOfEconomicActivity"));
    RegisterDocEditor(QStringLiteral("TfrmAnalysisOfEconomicActivityReport"),
                      OpenReportWindow<TfrmAnalysisOfEconomicActivityReport>);
    FormRegistry::RegisterPaneClass<TfrmRealizUslugBrowser>(QStringLiteral("TfrmRealizUslugBrowser"));
    RegisterDocEditor(QStringLiteral("TfrmRealizUslugReport"), OpenReportWindow<TfrmRealizUslugReport>);
}
