#pragma once

#include <QString>

// The folder of the spreadsheet fixtures.
inline QString SheetDataDir()
{
    return QStringLiteral(PANTRIX_TESTS_DIR "/sheets/data");
}
