/*
 * Registers the journal page classes and document editors by name, so the main window can create
 * pages and open editors from a class name alone. Each document kind contributes a page class,
 * registered under its name, and an editor name paired with an opener built from
 * OpenDocEditorWindow for that editor class. The cashier window is not a document editor, so it is
 * registered as a plain window that opens through TfrmIssueOperCashier::Open.
 */
#include "Doc/DocRegistration.h"

#include "Doc/Cashier/DocBrowserCashier.h"
#include "Doc/Cashier/DocOperDetailCheque.h"
#include "Doc/Cashier/IssueOperCashier.h"
#include "Doc/Income/DocBrowserIncome.h"
#include "Doc/Income/DocOperDetailIncome.h"
#include "Doc/Inventory/DocBrowserInventory.h"
#include "Doc/Inventory/DocInventory.h"
#include "Doc/Issue/DocBrowserIssue.h"
#include "Doc/Issue/DocOperDetailIssue.h"
#include "Doc/Money/OperProto.h"
#include "Doc/Order/DocBrowserOrder.h"
#include "Doc/Order/DocOrder.h"
#include "Doc/Money/PayBrowser.h"
#include "Doc/Usluga/DocBrowserUsluga.h"
#include "Doc/Usluga/DocOperDetailUsluga.h"
#include "Doc/Produced/DocBrowserProduced.h"
#include "Doc/Produced/DocProduced.h"
#include "widgets/FormRegistry.h"

void RegisterDocPages()
{
    // Each kind is registered as a pair: the journal page under its class name, then the editor
    // under its name with the matching opener.
    FormRegistry::RegisterPaneClass<TfrmDocBrowserIncome>(QStringLiteral("TfrmDocBrowserIncome"));
    RegisterDocEditor(QStringLiteral("TfrmDocOperDetailIncome"), OpenDocEditorWindow<TfrmDocOperDetailIncome>);
    FormRegistry::RegisterPaneClass<TfrmDocBrowserIssue>(QStringLiteral("TfrmDocBrowserIssue"));
    RegisterDocEditor(QStringLiteral("TfrmDocOperDetailIssue"), OpenDocEditorWindow<TfrmDocOperDetailIssue>);
    FormRegistry::RegisterPaneClass<TfrmPayIssueBrowser>(QStringLiteral("TfrmPayIssueBrowser"));
    RegisterDocEditor(QStringLiteral("TfrmPaymentIssue"), OpenDocEditorWindow<TfrmPaymentIssue>);
    FormRegistry::RegisterPaneClass<TfrmDocBrowserOrder>(QStringLiteral("TfrmDocBrowserOrder"));
    RegisterDocEditor(QStringLiteral("TfrmDocOrder"), OpenDocEditorWindow<TfrmDocOrder>);
    RegisterRequestLayoutReset();
    FormRegistry::RegisterPaneClass<TfrmDocBrowserInventory>(QStringLiteral("TfrmDocBrowserInventory"));
    RegisterDocEditor(QStringLiteral("TfrmDocInventory"), OpenDocEditorWindow<TfrmDocInventory>);
    FormRegistry::RegisterPaneClass<TfrmDocBrowserUsluga>(QStringLiteral("TfrmDocBrowserUsluga"));
    RegisterDocEditor(QStringLiteral("TfrmDocOperDetailUsluga"), OpenDocEditorWindow<TfrmDocOperDetailUsluga>);
    FormRegistry::RegisterPaneClass<TfrmDocBrowserProduced>(QStringLiteral("TfrmDocBrowserProduced"));
    RegisterDocEditor(QStringLiteral("TfrmDocProduced"), OpenDocEditorWindow<TfrmDocProduced>);
    // The factory discards the window Open returns and only opens it, which, as
    // TfrmIssueOperCashier declares, starts with a new receipt.
    FormRegistry::RegisterWindow(QStringLiteral("TfrmIssueOperCashier"),
                                 [](TdtmdlDataStoreProto& dm, QWidget* owner) { TfrmIssueOperCashier::Open(dm, owner); });
    // The journal for the cashier's receipts and the receipt editor are registered like any other
    // document kind.
    FormRegistry::RegisterPaneClass<TfrmDocBrowserCashier>(QStringLiteral("TfrmDocBrowserCashier"));
    RegisterDocEditor(QStringLiteral("TfrmDocOperDetailCheque"), OpenDocEditorWindow<TfrmDocOperDetailCheque>);
}
