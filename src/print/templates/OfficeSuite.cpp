/*
 * Finds the LibreOffice program and runs it without windows to convert or print files, tells
 * whether a printer is installed, writes filled documents into the program's folder and opens them
 * with the desktop's program. The three look-ups (office program, printer, desktop opener) are
 * function-local statics that tests may replace. While one holds a function, that function answers
 * instead of the real check. runOffice is the one place the suite is started: it needs
 * OfficeProgram to find it, gives it a profile of its own, and turns a failed start, a timeout or
 * a nonzero exit into a TemplateError. WriteFilledDocument first prunes week-old "~" files, then
 * creates a uniquely named file that is kept after it is closed.
 */
#include "print/templates/OfficeSuite.h"

#include "platform/ProgramRoot.h"
#include "print/templates/TemplateTexts.h"

#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QPrinterInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QUrl>

namespace templates {

namespace {

// A function-local static, so the hook exists on first use whatever the order of static
// initialisation; an empty function means the real look-up is used.
std::function<QString()>& officeLookup()
{
    static std::function<QString()> lookup;
    return lookup;
}

std::function<bool()>& printerLookup()
{
    static std::function<bool()> lookup;
    return lookup;
}

std::function<void(const QString&)>& desktopOpener()
{
    static std::function<void(const QString&)> opener;
    return opener;
}

// The limit in seconds for one LibreOffice run; it is turned into milliseconds for waitForFinished
// and also shown in the timeout message.
constexpr int OfficeSeconds = 180;

// Runs LibreOffice without windows, with a profile of its own, and waits.
void runOffice(const QStringList& arguments, const QString& file)
{
    const QString program = OfficeProgram();
    if (program.isEmpty())
        throw TemplateError(TemplateMsg::OfficeMissing);
    // The profile folder is created when absent; passing it as the UserInstallation URL, with the
    // XDG variables pointing inside it, keeps LibreOffice away from the user's own profile.
    const QString profile = RootPath(QStringLiteral("OfficeProfile"));
    QDir().mkpath(profile);
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), QDir(profile).filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), QDir(profile).filePath(QStringLiteral("cache")));
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    // The fixed options come before the caller's; all arguments go to QProcess as a list, so no
    // shell parses them.
    QStringList args{QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile).toString(),
                     QStringLiteral("--headless"), QStringLiteral("--norestore"), QStringLiteral("--nolockcheck")};
    args += arguments;
    process.start(program, args);
    // Only the file's name, not its full path, appears in the error messages.
    const QString shown = QFileInfo(file).fileName();
    if (!process.waitForStarted(30000))
        throw TemplateError(TemplateMsg::OfficeFailed.arg(shown, process.errorString()));
    // On a timeout the process is killed and waited for up to 5 seconds more before the error is
    // thrown.
    if (!process.waitForFinished(OfficeSeconds * 1000)) {
        process.kill();
        process.waitForFinished(5000);
        throw TemplateError(TemplateMsg::OfficeTimeout.arg(shown).arg(OfficeSeconds));
    }
    // A crash or a nonzero exit code throws, with the merged output of both channels as the
    // reason.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        throw TemplateError(TemplateMsg::OfficeFailed.arg(shown, QString::fromLocal8Bit(process.readAll()).trimmed()));
}

// Each character other than a letter, digit, blank, '-' or '_' becomes '_': "A/B:1" gives "A_B_1".
// The result is trimmed again and cut to 60 characters, and an empty result becomes "document". No
// slash or dot survives.
QString safeName(const QString& name)
{
    QString out;
    for (QChar c : name.trimmed()) {
        if (c.isLetterOrNumber() || c == QLatin1Char(' ') || c == QLatin1Char('-') || c == QLatin1Char('_'))
            out += c;
        else
            out += QLatin1Char('_');
    }
    out = out.trimmed().left(60);
    return out.isEmpty() ? QStringLiteral("document") : out;
}

void removeStale(const QDir& folder)
{
    // Only files whose names start with "~" are looked at, hidden ones included, and only those
    // last modified more than 7 days ago are removed; a file that cannot be removed stays,
    // silently.
    const QDateTime old = QDateTime::currentDateTime().addDays(-7);
    const QFileInfoList files = folder.entryInfoList({QStringLiteral("~*")}, QDir::Files | QDir::Hidden);
    for (const QFileInfo& f : files)
        if (f.lastModified() < old)
            QFile::remove(f.absoluteFilePath());
}

} // namespace

QString OfficeProgram()
{
    // A test look-up, when set, replaces the whole search below, the check for Writer's library
    // included.
    if (officeLookup())
        return officeLookup()();
    // "soffice" is preferred; "libreoffice" is tried only when the first is not found on the PATH.
    QString found = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (found.isEmpty())
        found = QStandardPaths::findExecutable(QStringLiteral("libreoffice"));
    if (found.isEmpty())
        return QString();
    // Text documents need the word processor of the suite: an installation of
    // the spreadsheet alone has the same "soffice" and cannot open them.
    const QDir program = QFileInfo(QFileInfo(found).canonicalFilePath()).absoluteDir();
    if (!program.exists(QStringLiteral("libswlo.so")))
        return QString();
    return found;
}

void SetOfficeProgramLookup(std::function<QString()> lookup)
{
    officeLookup() = std::move(lookup);
}

QString ConvertWithOffice(const QString& file, const QString& format, const QString& outFolder)
{
    QDir().mkpath(outFolder);
    runOffice({QStringLiteral("--convert-to"), format, QStringLiteral("--outdir"), outFolder, file}, file);
    // LibreOffice names its output after the input's complete base name: "a.b.doc" converted to
    // "pdf" is expected as "a.b.pdf" in outFolder. A missing result throws even when the process
    // exited with 0.
    const QString result = QDir(outFolder).filePath(QFileInfo(file).completeBaseName() + QLatin1Char('.') + format);
    if (!QFileInfo::exists(result))
        throw TemplateError(TemplateMsg::OfficeFailed.arg(QFileInfo(file).fileName(), result));
    return result;
}

void PrintWithOffice(const QString& file)
{
    // The print goes through runOffice, so the same timeout and exit checks apply.
    runOffice({QStringLiteral("-p"), file}, file);
}

bool HasPrinter()
{
    if (printerLookup())
        return printerLookup()();
    // True when a default printer exists or when any printer is installed, even without a default.
    return !QPrinterInfo::defaultPrinter().isNull() || !QPrinterInfo::availablePrinterNames().isEmpty();
}

void SetPrinterLookup(std::function<bool()> lookup)
{
    printerLookup() = std::move(lookup);
}

QString FilledDocumentsFolder()
{
    return RootPath(QStringLiteral("PrintedDocuments"));
}

QString WriteFilledDocument(const QByteArray& bytes, const QString& templateName, DocumentFormat format)
{
    const QDir folder(FilledDocumentsFolder());
    // mkpath also succeeds when the folder already exists; only a failure to create it throws.
    if (!QDir().mkpath(folder.absolutePath()))
        throw TemplateError(TemplateMsg::CannotWrite.arg(folder.absolutePath(), QStringLiteral("нет доступа к папке")));
    removeStale(folder);
    // QTemporaryFile replaces "XXXXXX" with a unique part, giving names like "~Invoice-" plus that
    // part plus ".docx". Turning autoRemove off keeps the file after the object is destroyed.
    QTemporaryFile file(
        folder.filePath(QStringLiteral("~") + safeName(templateName) + QStringLiteral("-XXXXXX.") + ExtensionOf(format)));
    file.setAutoRemove(false);
    if (!file.open())
        throw TemplateError(TemplateMsg::CannotWrite.arg(file.fileTemplate(), file.errorString()));
    // A short write or a failed flush closes and deletes the partial file before throwing, so no
    // truncated document is left behind. The error text is taken first, before close and remove
    // run.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        const QString error = file.errorString();
        file.close();
        file.remove();
        throw TemplateError(TemplateMsg::CannotWrite.arg(file.fileName(), error));
    }
    file.close();
    return QFileInfo(file.fileName()).absoluteFilePath();
}

void OpenWithDesktop(const QString& file)
{
    // A test opener, when set, gets the file unchecked, and nothing is thrown here.
    if (desktopOpener()) {
        desktopOpener()(file);
        return;
    }
    // A missing path or a folder throws before the desktop is asked; openUrl returning false also
    // throws.
    if (!QFileInfo(file).isFile() || !QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath())))
        throw TemplateError(TemplateMsg::CannotOpen.arg(file));
}

void SetDesktopOpener(std::function<void(const QString&)> opener)
{
    desktopOpener() = std::move(opener);
}

} // namespace templates
