#include "Reports/ReportsRegistration.h"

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
}
