/*
 * Keeps a UTF-8 text file of problems met while the program ends and hands them back on a later
 * start. RecordEndProblem appends an entry headed by its local time; PendingEndProblems reads the
 * entries and leaves the file; TakeEndProblems reads them and then deletes it. Entries are kept
 * free of inner empty lines, so splitting on an empty line recovers them one by one.
 */
#include "platform/EndProblems.h"

#include "platform/ProgramRoot.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QStringConverter>
#include <QTextStream>

namespace {

// Entries are separated by an empty line; a problem's own empty lines are dropped.
const QString Separator = QStringLiteral("\n\n");

} // namespace

QString EndProblemsPath(const QString& root)
{
    const QString name = QStringLiteral("EndProblems.txt");
    // An empty root means the program folder found by RootPath; any other root is joined with the
    // file name.
    return root.isEmpty() ? RootPath(name) : QDir(root).filePath(name);
}

void RecordEndProblem(const QString& text)
{
    // "\r" becomes "\n", so a "\r\n" line end turns into an empty line that the loop below
    // collapses.
    QString entry = QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")) + QLatin1Char(' ')
        + QString(text).replace(QLatin1Char('\r'), QLatin1Char('\n')).trimmed();
    // Repeats until no empty line is left: "a\n\n\n\nb" becomes "a\n\nb" and then "a\nb", so the
    // entry never contains Separator.
    while (entry.contains(QStringLiteral("\n\n")))
        entry.replace(QStringLiteral("\n\n"), QStringLiteral("\n"));
    QDir().mkpath(QFileInfo(EndProblemsPath()).path());
    QFile file(EndProblemsPath());
    // Owner-only: the texts may name the stores' folders.
    if (!file.open(QIODevice::Append | QIODevice::Text))
        return;
    // Set after opening and on every append, so a file just created by open also ends up readable
    // and writable by its owner only.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QTextStream out(&file);
    out.setEncoding(QStringConverter::Utf8);
    out << entry << Separator;
}

QStringList PendingEndProblems(const QString& root)
{
    QFile file(EndProblemsPath(root));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    // A file grown beyond reason is read from its end.
    const qint64 limit = 1 << 20;
    // Only the last 1 << 20 bytes (1 MiB) are read; the first entry read may then start part-way
    // through.
    if (file.size() > limit)
        file.seek(file.size() - limit);
    const QString text = QString::fromUtf8(file.readAll());
    QStringList entries;
    // SkipEmptyParts and the trimming drop the empty piece after the last separator, and any piece
    // of whitespace only.
    for (const QString& entry : text.split(Separator, Qt::SkipEmptyParts)) {
        if (!entry.trimmed().isEmpty())
            entries << entry.trimmed();
    }
    return entries;
}

QStringList TakeEndProblems()
{
    const QStringList entries = PendingEndProblems();
    // The file is removed whether or not any entry was read.
    QFile::remove(EndProblemsPath());
    return entries;
}
