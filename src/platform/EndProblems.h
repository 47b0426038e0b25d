#pragma once

#include <QString>
#include <QStringList>

// What went wrong while the program ended at the system's request (a failed
// exit backup, an error of a window closing): nobody is there to read a box
// then, so each problem is written to a file of the program folder
// ("EndProblems.txt") with its time. The next start shows them once and
// removes the file; pantrix-admin doctor reports them while they wait.

// Adds a problem (a Russian text, one or more lines) to the file.
void RecordEndProblem(const QString& text);
// The problems recorded and not yet shown, oldest first (empty: none); of
// the program folder given, else of ProgramRoot().
QStringList PendingEndProblems(const QString& root = QString());
// The same, and the file goes: they are about to be shown.
QStringList TakeEndProblems();
// The file's path in the program folder given, else in ProgramRoot().
QString EndProblemsPath(const QString& root = QString());
