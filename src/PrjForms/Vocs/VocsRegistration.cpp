#include "VocsRegistration.h"

#include "VocsGroups.h"
#include "VocsTvr.h"

#include "widgets/FormRegistry.h"

void RegisterVocsPages()
{
    FormRegistry::RegisterPaneClass<TfrmVocsTvr>(QStringLiteral("TfrmVocsTvr"));
    FormRegistry::RegisterPaneClass<TfrmVocsGroups>(QStringLiteral("TfrmVocsGroups"));
}
