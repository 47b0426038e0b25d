#include "Doc/DocRegistration.h"

#include "Doc/Income/DocBrowserIncome.h"
#include "widgets/FormRegistry.h"

void RegisterDocPages()
{
    FormRegistry::RegisterPaneClass<TfrmDocBrowserIncome>(QStringLiteral("TfrmDocBrowserIncome"));
}
