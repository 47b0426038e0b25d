#include "Doc/DocRegistration.h"

#include "Doc/Income/DocBrowserIncome.h"
#include "Doc/Income/DocOperDetailIncome.h"
#include "Doc/Issue/DocBrowserIssue.h"
#include "Doc/Issue/DocOperDetailIssue.h"
#include "Doc/Money/OperProto.h"
#include "Doc/Money/PayBrowser.h"
#include "Doc/Produced/DocBrowserProduced.h"
#include "Doc/Produced/DocProduced.h"
#include "widgets/FormRegistry.h"

void RegisterDocPages()
{
    FormRegistry::RegisterPaneClass<TfrmDocBrowserIncome>(QStringLiteral("TfrmDocBrowserIncome"));
    RegisterDocEditor(QStringLiteral("TfrmDocOperDetailIncome"), OpenDocEditorWindow<TfrmDocOperDetailIncome>);
    FormRegistry::RegisterPaneClass<TfrmDocBrowserIssue>(QStringLiteral("TfrmDocBrowserIssue"));
    RegisterDocEditor(QStringLiteral("TfrmDocOperDetailIssue"), OpenDocEditorWindow<TfrmDocOperDetailIssue>);
    FormRegistry::RegisterPaneClass<TfrmPayIssueBrowser>(QStringLiteral("TfrmPayIssueBrowser"));
    RegisterDocEditor(QStringLiteral("TfrmPaymentIssue"), OpenDocEditorWindow<TfrmPaymentIssue>);
    FormRegistry::RegisterPaneClass<TfrmDocBrowserProduced>(QStringLiteral("TfrmDocBrowserProduced"));
    RegisterDocEditor(QStringLiteral("TfrmDocProduced"), OpenDocEditorWindow<TfrmDocProduced>);
}
