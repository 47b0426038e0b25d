/*
 * Puts exported spreadsheets where the desktop can open them. ExportFolder names a per-user cache
 * folder. NewExportFilePath prunes old exports there and reserves a fresh owner-only file under a
 * cleaned title. SaveExportFile writes the document into that reserved name, and
 * ShowSpreadsheetFile hands a file to the desktop's default program. The reservation must come
 * before the write: the empty file created with NewOnly is what keeps two exports from taking the
 * same name.
 */
#include "sheets/SheetShow.h"

#include "sheets/SheetTexts.h"
#include "sheets/Spreadsheet.h"

#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QUrl>

namespace sheets {

void ShowSpreadsheetFile(const QString& fileName)
{
    const QFileInfo info(fileName);
    if (!info.isFile())
        throw SheetError(SheetMsg::NotFound.arg(fileName));
    // The path is made absolute so that the URL names the file whatever the current directory is.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(info.absoluteFilePath())))
        throw SheetError(SheetMsg::ShowFailed.arg(fileName));
}

QString ExportFolder()
{
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    // With no cache location (an empty string), the folder falls back to ".cache" under the home
    // directory, and the same exports subfolder is used beneath either one.
    return QDir(cache.isEmpty() ? QDir::homePath() + QStringLiteral("/.cache") : cache)
        .filePath(QStringLiteral("Pantrix/exports"));
}

QString NewExportFilePath(const QString& title, const QString& suffix)
{
    const QString folder = ExportFolder();
    if (!QDir().mkpath(folder))
        throw SheetError(SheetMsg::WriteFailed.arg(folder, SheetMsg::FolderMissing));
    // Exports may hold prices and partners: nobody else reads them.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QDir dir(folder);
    const QDateTime dayAgo = QDateTime::currentDateTime().addDays(-1);
    for (const QFileInfo& old : dir.entryInfoList(QDir::Files | QDir::Hidden)) {
        // Files changed in the last 24 hours are kept. For example, a file written yesterday at
        // 10:00 is removed by a call made today after 10:00, because yesterday's 10:00 is then
        // earlier than dayAgo.
        if (old.fileName().startsWith(QStringLiteral(".~lock.")) || old.lastModified() > dayAgo)
            continue;
        // LibreOffice keeps ".~lock.<name>#" beside a file it has open.
        if (dir.exists(QStringLiteral(".~lock.") + old.fileName() + QLatin1Char('#')))
            continue;
        // A failed removal is ignored, so pruning never stops a new export.
        QFile::remove(old.absoluteFilePath());
    }
    QString base = title.trimmed();
    // The title comes from documents and reports: only a plain file name is kept.
    for (const QChar bad : {u'/', u'\\', u':', u'*', u'?', u'"', u'<', u'>', u'|'})
        base.replace(bad, u'_');
    // The prefix keeps an empty title from giving a name made only of the number, and keeps a
    // leading dot from making the file hidden. For example, ".rep" gets the prefix put before
    // ".rep".
    if (base.isEmpty() || base.startsWith(u'.'))
        base.prepend(QStringLiteral("Pantrix"));
    base = base.left(80);
    // Each try draws a six-digit number from 100000 to 999999. NewOnly makes open fail when the
    // name exists, so a taken name only leads to another draw, for up to 1000 tries.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const QString name
            = QStringLiteral("%1 %2%3").arg(base).arg(QRandomGenerator::global()->bounded(100000, 1000000)).arg(suffix);
        QFile file(dir.filePath(name));
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            // Read and write for the owner only, set while the reserved file is still empty.
            file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
            file.close();
            return file.fileName();
        }
    }
    // After 1000 failed tries, the error names the title-based path without a number and gives an
    // empty reason.
    throw SheetError(SheetMsg::WriteFailed.arg(dir.filePath(base + suffix), QString()));
}

QString SaveExportFile(const Spreadsheet& doc, const QString& title, const RowProgress& progress)
{
    const QString name = NewExportFilePath(title, doc.fileExtension());
    try {
        doc.SaveAs(name, progress);
    } catch (...) {
        // The name was taken by an empty file of its own.
        QFile::remove(name);
        throw;
    }
    return name;
}

} // namespace sheets
