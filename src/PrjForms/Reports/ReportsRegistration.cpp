#include "Reports/ReportsRegistration.h"

#include "Reports/KartBrowser.h"
#include "widgets/FormRegistry.h"

void RegisterReportPages()
{
    FormRegistry::RegisterPaneClass<TfrmKartBrowser>(QStringLiteral("TfrmKartBrowser"));
}
