#include "Doc/DocRegistration.h"

#include "Doc/Income/DocBrowserIncome.h"
#include "Doc/Income/DocOperDetailIncome.h"
#include "widgets/FormRegistry.h"

void RegisterDocPages()
{
    FormRegistry::RegisterPaneClass<TfrmDocBrowserIncome>(QStringLiteral("TfrmDocBrowserIncome"));
    RegisterDocEditor(QStringLiteral("TfrmDocOperDetailIncome"), OpenDocEditorWindow<TfrmDocOperDetailIncome>);
}
