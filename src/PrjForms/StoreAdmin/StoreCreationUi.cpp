/*
 * Drives creating a store from the user interface. A dialog asks for the name and folder; the
 * creation request is then built from the program root and run under an hourglass cursor. Any
 * exception becomes an error box and a false result.
 */
#include "StoreAdmin/StoreCreationUi.h"

#include "StoreAdmin/InputDBDefs.h"
#include "core/Messages.h"
#include "core/UserError.h"
#include "database/ScriptRunner.h"
#include "db/fb/FbError.h"
#include "platform/ProgramRoot.h"
#include "widgets/ErrorMessage.h"
#include "widgets/WidgetHelpers.h"

bool CreateStoreInteractive(QWidget* parent, const QString& defaultCaption, StoreKind kind,
                            std::function<void(const QString& dbPath)> makeBackupCopies)
{
    TfrmInputDBDefs dialog(defaultCaption, RootPath(QStringLiteral("Databases")), parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;

    try {
        // The caption and folder from the dialog override the request's defaults. The backup-copy
        // callback is moved in and may be empty.
        StoreCreationRequest request = StoreCreationRequestFor(ProgramRoot(), dialog.storeCaption(), kind);
        request.folder = dialog.folder();
        request.makeBackupCopies = std::move(makeBackupCopies);
        TCursorGuard hourglass;
        CreateStore(request);
    } catch (const std::exception& e) {
        // The hourglass is gone by now: it lived inside the try block.
        ShowErrorMessage(parent, e);
        return false;
    }
    Messages().information(parent, StoreCreatedCaption, StoreCreatedText);
    return true;
}
