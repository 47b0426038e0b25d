#pragma once

#include "database/StoreCreation.h"

#include <QString>

#include <functional>

class QWidget;

// Text of the box shown after a store was created.
inline const QString StoreCreatedCaption = QStringLiteral("Создание");
inline const QString StoreCreatedText
    = QStringLiteral("Операция произведена успешно!\rДля использования новой базы запустите программу заново.");

// Creates a new store from the menus of the main window and the store
// selection: asks for its name and folder (TfrmInputDBDefs, pre-filled with
// defaultCaption and the program folder's "Databases"), creates, fills and
// registers it with the hourglass cursor, and reports success in a box. The
// running program stays on its current store. Returns true when a store was
// created; false when the dialog was cancelled (nothing is created) or the
// creation failed (the error is shown, nothing is registered).
// makeBackupCopies is handed to the creation (StoreCreationRequest).
bool CreateStoreInteractive(QWidget* parent, const QString& defaultCaption, StoreKind kind,
                            std::function<void(const QString& dbPath)> makeBackupCopies = {});
