#pragma once

#include <QString>
#include <QtGlobal>

inline const QString ProgramVersion = QStringLiteral("4.45");
// Version of the store database structure this program works with.
inline const QString DatabaseVersion = QStringLiteral("4.45");
// Revision of the last upgrade step's script, raised whenever that script
// changes: a store of the current version with a lower revision (option
// "DBRevision", none counting as 0) runs the step again once.
inline constexpr int DatabaseRevision = 6;

// A version text as an integer, the value × 10000: "2.04" → 20400, "3.1" → 31000,
// "4" → 40000. Versions are compared only as these numbers. "." and "," are both
// taken as the decimal point, whatever the locale; blanks around are ignored.
// Anything else (empty text, letters, more than four decimals) gives 0.
qint64 VersionNumber(const QString& text);
