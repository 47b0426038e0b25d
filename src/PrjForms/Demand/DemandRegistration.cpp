/*
 * Registers the ordering pane and the sent-orders journal by their class names, and binds the name
 * TfrmDocDemand to the opener of the sent-order editor window.
 */
#include "Demand/DemandRegistration.h"

#include "Demand/DemandPane.h"
#include "Demand/DocBrowserDemand.h"
#include "Demand/DocDemand.h"
#include "Doc/Editor/Doc.h"
#include "widgets/DocEditors.h"
#include "widgets/FormRegistry.h"

void RegisterDemandPages()
{
    FormRegistry::RegisterPaneClass<TfrmDemandPane>(QStringLiteral("TfrmDemandPane"));
    FormRegistry::RegisterPaneClass<TfrmDocBrowserDemand>(QStringLiteral("TfrmDocBrowserDemand"));
    RegisterDocEditor(QStringLiteral("TfrmDocDemand"), OpenDocEditorWindow<TfrmDocDemand>);
}
