#include "Store/StoreCreationUi.h"

#include "Store/InputDBDefs.h"
#include "core/Messages.h"
#include "core/UserError.h"
#include "database/ScriptRunner.h"
#include "db/fb/FbError.h"
#include "platform/ProgramRoot.h"
#include "widgets/ErrorMessage.h"

#include <QApplication>

namespace {

// The hourglass while the store is made; released before any box is shown.
class HourglassCursor {
public:
    HourglassCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~HourglassCursor() { QApplication::restoreOverrideCursor(); }
    HourglassCursor(const HourglassCursor&) = delete;
    HourglassCursor& operator=(const HourglassCursor&) = delete;
};

} // namespace

bool CreateStoreInteractive(QWidget* parent, const QString& defaultCaption, StoreKind kind,
                            std::function<void(const QString& dbPath)> makeBackupCopies)
{
    TfrmInputDBDefs dialog(defaultCaption, RootPath(QStringLiteral("Databases")), parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;

    try {
        StoreCreationRequest request = StoreCreationRequestFor(ProgramRoot(), dialog.storeCaption(), kind);
        request.folder = dialog.folder();
        request.makeBackupCopies = std::move(makeBackupCopies);
        HourglassCursor hourglass;
        CreateStore(request);
    } catch (const std::exception& e) {
        // The hourglass is gone by now: it lived inside the try block.
        ShowErrorMessage(parent, e);
        return false;
    }
    Messages().information(parent, StoreCreatedCaption, StoreCreatedText);
    return true;
}
