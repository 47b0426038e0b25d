#pragma once

#include <QString>

// Raises the error the program shows to the user as it is (a UserError).
[[noreturn]] void RaisePlatformError(const QString& text);
