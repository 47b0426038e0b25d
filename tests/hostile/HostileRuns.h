#pragma once

// Reading outside files as the program does, each reading in a process of its
// own: a crash or a hang is counted instead of ending the test, and the
// reading's peak memory is measured by itself.
#include <QByteArray>
#include <QString>

#include <functional>

namespace hostile {

struct Reading {
    enum class End { Finished, Crashed, Hung };
    End end = End::Finished;
    QString result; // the reading's own word ("read", "filled") or the Russian refusal
    int signal = 0; // Crashed: the signal that ended it
    long peakMegabytes = 0;
    qint64 milliseconds = 0;
};

// Runs work in a child process stopped after limitMs. Whatever it throws
// other than a UserError is a result starting with "exception: ".
Reading RunApart(const std::function<QString()>& work, int limitMs);

// A spreadsheet file read as the importing windows do: the file, then its
// sheets through both reading routes. "read", or the refusal's text.
QString ReadSheetBothRoutes(const QString& path);
// A template filled as the print controllers do (markers, a line table of
// three lines, macro tags) and saved; the saved parts must be well-formed
// again. "filled", or the refusal's text.
QString FillTemplate(const QByteArray& bytes, const QString& extension);

// The folder of the hostile corpus.
QString CorpusDir();
QByteArray FileBytes(const QString& path);

} // namespace hostile
