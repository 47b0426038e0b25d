#pragma once

#include <QString>

// Prepares the program's folder: the settings file with the program's version
// (and single-user mode when no mode is set yet), open to its owner only, the "Databases" folder, the
// empty master database when it is missing, and the read-only files shipped
// with the program. Keeps an existing mode and list of stores.
// Returns the path of the master database when it was created now, else empty.
// Throws fb::Error or UserError.
QString InstallProgramRoot(const QString& root);
