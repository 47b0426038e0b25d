/*
 * Reads and writes this workstation's own settings, one section and key at a time, through a
 * settings file, and checks the version of the sibling price-list program in its folder. When no
 * file is attached (m_file null), every reader returns its default and every writer does nothing.
 * FTP passwords are stored per account, under a key built from the login and the server. Scanner
 * values are checked against ranges as they are read, so values outside those ranges fall back to
 * the defaults.
 */
#include "options/WorkstationSettings.h"

#include "core/Money.h"
#include "options/OptionValues.h"
#include "platform/SettingsFile.h"

#include <QDir>
#include <QFileInfo>

QString WorkstationSettings::readString(const char* section, const char* key, const QString& defaultValue) const
{
    if (!m_file)
        return defaultValue;
    return m_file->readString(QLatin1String(section), QLatin1String(key), defaultValue);
}

int WorkstationSettings::readInteger(const char* section, const char* key, int defaultValue) const
{
    if (!m_file)
        return defaultValue;
    return m_file->readInteger(QLatin1String(section), QLatin1String(key), defaultValue);
}

// Syncs after each single value. setScanner writes all of its keys first and syncs once at the
// end.
void WorkstationSettings::write(const char* section, const char* key, const QString& value)
{
    if (!m_file)
        return;
    m_file->writeString(QLatin1String(section), QLatin1String(key), value);
    m_file->sync();
}

int WorkstationSettings::bStandalone() const
{
    // Absent key means standalone (1).
    return readInteger("Status", "bStandalone", 1);
}

int WorkstationSettings::bIsMaster() const
{
    return readInteger("Status", "bIsMaster", 0);
}

QString WorkstationSettings::MasterDBPath() const
{
    return readString("DB", "MasterDBPath");
}

QString WorkstationSettings::MasterIP() const
{
    return readString("DB", "MasterIP");
}

QString WorkstationSettings::CurrVersion() const
{
    return readString("Version", "CurrVersion");
}

int WorkstationSettings::NoStartupDialog() const
{
    return readInteger("Startup", "NoStartupDialog", 0);
}

void WorkstationSettings::setNoStartupDialog(int value)
{
    write("Startup", "NoStartupDialog", QString::number(value));
}

int WorkstationSettings::LastUser() const
{
    // -1 when no user has been recorded yet.
    return readInteger("Logon", "LastUser", -1);
}

void WorkstationSettings::setLastUser(int value)
{
    write("Logon", "LastUser", QString::number(value));
}

int WorkstationSettings::ColumnsProd() const
{
    return readInteger("Columns", "Prod", 1);
}

QString WorkstationSettings::TarifoPath() const
{
    return readString("Tarifo", "TarifoPath");
}

void WorkstationSettings::setTarifoPath(const QString& folder)
{
    write("Tarifo", "TarifoPath", folder);
}

QString WorkstationSettings::FtpDefaultServer() const
{
    return readString("FTP", "DefaultServer");
}

QString WorkstationSettings::FtpDefaultLogin() const
{
    // Only the login has a built-in default; an absent server or password reads as empty.
    return readString("FTP", "DefaultLogin", QStringLiteral("ksoft_clpbrd"));
}

QString WorkstationSettings::FtpDefaultPassword() const
{
    return readString("FTP", "DefaultPassword");
}

namespace {

// Trims both parts, joins them as login@server and hex-encodes the UTF-8 bytes. For example, login
// "a" and server "b" give "a@b", the bytes 61 40 62, and so the key "Password.614062". The key is
// therefore plain hex whatever the account's characters are, and spaces around the login or server
// do not change it.
QString ftpPasswordKey(const QString& server, const QString& login)
{
    return QStringLiteral("Password.")
        + QString::fromLatin1((login.trimmed() + QLatin1Char('@') + server.trimmed()).toUtf8().toHex());
}

} // namespace

// Empty when there is no file or no password is stored for this account.
QString WorkstationSettings::FtpPassword(const QString& server, const QString& login) const
{
    if (!m_file)
        return QString();
    return m_file->readString(QStringLiteral("FTP"), ftpPasswordKey(server, login));
}

void WorkstationSettings::setFtpPassword(const QString& server, const QString& login, const QString& password)
{
    if (!m_file)
        return;
    m_file->writeString(QStringLiteral("FTP"), ftpPasswordKey(server, login), password);
    m_file->sync();
}

ScannerSettings WorkstationSettings::Scanner() const
{
    const ScannerSettings defaults;
    ScannerSettings s;
    // A value outside [low, high] is replaced by the default as a whole rather than clamped to the
    // nearer bound. For example, a MaxGap of 0 or of 800 both give defaults.maxGapMs.
    const auto inRange
        = [](int value, int low, int high, int fallback) { return value >= low && value <= high ? value : fallback; };
    // An absent key counts as enabled, and any nonzero number counts as on.
    s.enabled = readInteger("Scanner", "Detect", 1) != 0;
    s.minLength = inRange(readInteger("Scanner", "MinLength", defaults.minLength), 2, 100, defaults.minLength);
    s.maxGapMs = inRange(readInteger("Scanner", "MaxGap", defaults.maxGapMs), 1, 500, defaults.maxGapMs);
    s.maxPauseMs = inRange(readInteger("Scanner", "MaxPause", defaults.maxPauseMs), 1, 2000, defaults.maxPauseMs);
    // Prefix and suffix are taken as stored, with no check.
    s.prefix = readString("Scanner", "Prefix");
    s.suffix = readString("Scanner", "Suffix");
    s.repeatBlankMs = inRange(readInteger("Scanner", "RepeatBlank", defaults.repeatBlankMs), 0, 10000, defaults.repeatBlankMs);
    return s;
}

void WorkstationSettings::setScanner(const ScannerSettings& scanner)
{
    if (!m_file)
        return;
    // Values are written without range checks; Scanner() applies the ranges when they are read
    // back.
    m_file->writeString(QStringLiteral("Scanner"), QStringLiteral("Detect"),
                        scanner.enabled ? QStringLiteral("1") : QStringLiteral("0"));
    m_file->writeString(QStringLiteral("Scanner"), QStringLiteral("MinLength"), QString::number(scanner.minLength));
    m_file->writeString(QStringLiteral("Scanner"), QStringLiteral("MaxGap"), QString::number(scanner.maxGapMs));
    m_file->writeString(QStringLiteral("Scanner"), QStringLiteral("MaxPause"), QString::number(scanner.maxPauseMs));
    m_file->writeString(QStringLiteral("Scanner"), QStringLiteral("Prefix"), scanner.prefix);
    m_file->writeString(QStringLiteral("Scanner"), QStringLiteral("Suffix"), scanner.suffix);
    m_file->writeString(QStringLiteral("Scanner"), QStringLiteral("RepeatBlank"), QString::number(scanner.repeatBlankMs));
    m_file->sync();
}

TarifoVersion CheckTarifoVersion(const QString& folder)
{
    TarifoVersion result;
    const QString iniPath = QDir(folder).filePath(QStringLiteral("Tarifo.ini"));
    // An empty folder or a missing Tarifo.ini returns the result as default-constructed.
    if (folder.isEmpty() || !QFileInfo(iniPath).isFile())
        return result;
    try {
        const SettingsFile ini(iniPath);
        result.text = ini.readString(QStringLiteral("Version"), QStringLiteral("CurrVersion"));
    } catch (...) {
        return result; // unreadable: no version
    }
    // The version is a decimal such as "2.15"; "2,15" reads as well.
    QString text = result.text;
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    const std::optional<double> version = ParseOptionDecimal(text);
    const std::optional<double> required = ParseOptionDecimal(TarifoRequiredVersion);
    // Both numbers go through Money::fromDouble before the comparison. If either the stored text
    // or TarifoRequiredVersion does not parse, the result is not sufficient.
    result.sufficient = version && required && Money::fromDouble(*version) >= Money::fromDouble(*required);
    return result;
}
