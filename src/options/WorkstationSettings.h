#pragma once

#include <QString>

class SettingsFile;

// How this workstation's bar-code scanner types: a scanner that works as a
// keyboard sends a code as a burst of keys far faster than a hand, ended by
// Enter. Section "Scanner" of the settings file.
struct ScannerSettings {
    bool enabled = true; // "Detect": scans are recognised in the windows that sell and count goods
    int minLength = 6; // "MinLength": characters of a burst, Enter not counted
    int maxGapMs = 30; // "MaxGap": a scanner's usual pause between two characters, at most
    int maxPauseMs = 250; // "MaxPause": the longest pause a busy computer puts inside one scan
    QString prefix; // "Prefix": characters the scanner sends before the code
    QString suffix; // "Suffix": characters it sends after the code, before Enter
    int repeatBlankMs = 300; // "RepeatBlank": the same code again within this time is the same scan

    bool operator==(const ScannerSettings&) const = default;
};

// The workstation's own settings, kept in its settings file, with their
// defaults. Built over the data module's settings file; without a file every
// reading gives the default and writing does nothing.
class WorkstationSettings {
public:
    explicit WorkstationSettings(SettingsFile* file) : m_file(file) { }

    // "Status"/"bStandalone" (1) and "Status"/"bIsMaster" (0): the mode of operation.
    int bStandalone() const;
    int bIsMaster() const;
    // Master mode: single-user off and "bIsMaster" = 1.
    bool isMaster() const { return bStandalone() != 1 && bIsMaster() == 1; }
    // "DB"/"MasterDBPath" and "DB"/"MasterIP" (no default here: an empty
    // master address means this computer's own).
    QString MasterDBPath() const;
    QString MasterIP() const;
    // "Version"/"CurrVersion": the program version that last ran.
    QString CurrVersion() const;
    // "Startup"/"NoStartupDialog" (0).
    int NoStartupDialog() const;
    void setNoStartupDialog(int value);
    // "Logon"/"LastUser" (-1).
    int LastUser() const;
    void setLastUser(int value);
    // "Columns"/"Prod" (1): the rounding code of sale prices in the cashier window.
    int ColumnsProd() const;

    // "Tarifo"/"TarifoPath": the folder of the sibling price-list program
    // (empty when not set).
    QString TarifoPath() const;
    void setTarifoPath(const QString& folder);

    // The test account of the FTP exchange buffer: the defaults of the options
    // "Option.FTPServer", "Option.FTPLogin" and "Option.FTPPassword". Section
    // "FTP", keys "DefaultServer" (empty), "DefaultLogin" ("ksoft_clpbrd") and
    // "DefaultPassword" (empty).
    QString FtpDefaultServer() const;
    QString FtpDefaultLogin() const;
    QString FtpDefaultPassword() const;
    // The password of an FTP account (its server and login) kept on this
    // workstation only: section "FTP", key "Password." and the account in
    // hexadecimal. The settings file is its owner's alone; the store and its
    // copies never hold it. Empty when none is kept; setting it empty forgets it.
    QString FtpPassword(const QString& server, const QString& login) const;
    void setFtpPassword(const QString& server, const QString& login, const QString& password);

    // The scanner of this workstation; values out of range give their defaults.
    ScannerSettings Scanner() const;
    void setScanner(const ScannerSettings& scanner);

private:
    QString readString(const char* section, const char* key, const QString& defaultValue = QString()) const;
    int readInteger(const char* section, const char* key, int defaultValue) const;
    void write(const char* section, const char* key, const QString& value);

    SettingsFile* m_file;
};

// The sibling price-list program needs this version or a later one.
inline const QString TarifoRequiredVersion = QStringLiteral("2.15");

struct TarifoVersion {
    bool sufficient = false;
    QString text; // "CurrVersion" as read, empty when missing
};

// Reads "<folder>/Tarifo.ini", section "Version", key "CurrVersion", as a
// decimal ("." or the locale's separator) and compares it with 2.15. A missing
// file or a text that is not a number is not sufficient.
TarifoVersion CheckTarifoVersion(const QString& folder);
