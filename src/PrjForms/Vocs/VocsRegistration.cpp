/*
 * Registers the goods, goods-group, supplier, buyer and expense-type pages with the form registry
 * under their class names. It also registers the owner card as a window, which opens the partner
 * with key 0 for editing.
 */
#include "Vocs/VocsRegistration.h"

#include "Vocs/VocsGroups.h"
#include "Vocs/VocsInsertOwner.h"
#include "Vocs/VocsPartners.h"
#include "Vocs/VocsReasons.h"
#include "Vocs/VocsTvr.h"
#include "Vocs/VocsTvrCalc.h"

#include "widgets/FormRegistry.h"

void RegisterVocsPages()
{
    FormRegistry::RegisterPaneClass<TfrmVocsTvr>(QStringLiteral("TfrmVocsTvr"));
    FormRegistry::RegisterPaneClass<TfrmVocsTvrCalc>(QStringLiteral("TfrmVocsTvrCalc"));
    FormRegistry::RegisterPaneClass<TfrmVocsGroups>(QStringLiteral("TfrmVocsGroups"));
    FormRegistry::RegisterPaneClass<TfrmVocsIncome>(QStringLiteral("TfrmVocsIncome"));
    FormRegistry::RegisterPaneClass<TfrmVocsIssue>(QStringLiteral("TfrmVocsIssue"));
    FormRegistry::RegisterPaneClass<TfrmVocsReasonsIssue>(QStringLiteral("TfrmVocsReasonsIssue"));
    // The owner's own firm is row 0 of the partners.
    FormRegistry::RegisterWindow(QStringLiteral("TfrmVocsInsertOwner"),
                                 [](TdtmdlDataStoreProto& dm, QWidget* owner) { TfrmVocsInsertOwner::EditOwner(dm, owner, 0); });
}
