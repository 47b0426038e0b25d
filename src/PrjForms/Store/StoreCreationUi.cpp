/*
 * Creates a store after asking for its caption and folder, and reports the outcome in a message
 * box. The request is built from the program root, the caption and the kind, and the caller's
 * backup-copy function is passed along with it.
 */
#include "Store/StoreCreationUi.h"

#include "Store/InputDBDefs.h"
#include "core/Messages.h"
#include "core/UserError.h"
#include "database/ScriptRunner.h"
#include "db/fb/FbError.h"
#include "platform/ProgramRoot.h"
#include "widgets/WidgetHelpers.h"

bool CreateStoreInteractive(QWidget* parent, const QString& defaultCaption, StoreKind kind,
                            std::function<void(const QString& dbPath)> makeBackupCopies)
{
    TfrmInputDBDefs dialog(defaultCaption, RootPath(QStringLiteral("Databases")), parent);
    // Cancelling the dialog returns false without any message.
    if (dialog.exec() != QDialog::Accepted)
        return false;

    bool failed = true;
    QString failure;
    // The specific error types come first, so each supplies its own message text; any other
    // std::exception gives its what() text.
    try {
        StoreCreationRequest request = StoreCreationRequestFor(ProgramRoot(), dialog.storeCaption(), kind);
        request.folder = dialog.folder();
        request.makeBackupCopies = std::move(makeBackupCopies);
        // The guard is destroyed on leaving the try block, even by an exception, so the busy
        // cursor is gone before any message box appears.
        TCursorGuard hourglass;
        CreateStore(request);
        failed = false;
    } catch (const fb::Error& e) {
        failure = e.userMessage();
    } catch (const ScriptError& e) {
        failure = e.text();
    } catch (const UserError& e) {
        failure = e.message();
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    if (failed) {
        Messages().error(parent, QString(), failure);
        return false;
    }
    Messages().information(parent, StoreCreatedCaption, StoreCreatedText);
    return true;
}
