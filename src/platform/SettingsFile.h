#pragma once

#include <QList>
#include <QString>

// The workstation's settings file: "[Section]" headers followed by "Key=Value"
// lines, UTF-8, meant to be read and edited by a person. Sections and keys are
// matched without regard to case. Comments, blank lines, unknown lines and the
// order of the file are kept when values are written.
//
// Values are trimmed when read; a value written with leading or trailing blanks
// (or one that is itself enclosed in double quotes) is stored in double quotes so
// that it reads back unchanged. Everything after the first "=" belongs to the
// value, so values may contain "=".
//
// Written values are seen at once by this object and go to disk with sync(), or
// when the object is destroyed. sync() merges them into the file as it is on disk
// at that moment, so keys written meanwhile by another object are kept.
class SettingsFile {
public:
    // Reads the file; an absent file is an empty one. Throws UserError when the file exists
    // but cannot be read.
    explicit SettingsFile(const QString& path);
    // Writes pending changes; a failure is ignored here (call sync() to see it).
    ~SettingsFile();

    SettingsFile(const SettingsFile&) = delete;
    SettingsFile& operator=(const SettingsFile&) = delete;

    QString path() const { return path_; }

    QString readString(const QString& section, const QString& key, const QString& defaultValue = QString()) const;
    // A value that is not an integer (decimal, or hexadecimal with "0x" or "$")
    // gives the default.
    int readInteger(const QString& section, const QString& key, int defaultValue = 0) const;
    // An integer value is true when not 0; "true" and "false" are understood too;
    // anything else gives the default.
    bool readBool(const QString& section, const QString& key, bool defaultValue = false) const;
    bool hasKey(const QString& section, const QString& key) const;

    // Sections and keys are trimmed. Throws std::invalid_argument for an empty
    // section or key, a key containing "=" or a line break, or a value containing
    // a line break.
    void writeString(const QString& section, const QString& key, const QString& value);
    void writeInteger(const QString& section, const QString& key, int value);
    void writeBool(const QString& section, const QString& key, bool value); // "1" / "0"

    // Writes pending changes to disk (atomically, creating the folder when
    // missing). A new file gets mode 0600; an existing one keeps its mode. Throws UserError when the file cannot be read back or written.
    void sync();

private:
    struct Line {
        enum Kind { Other, Section, Entry };
        Kind kind = Other;
        QString text; // the line as it stands in the file
        QString name; // section name (Section) or key (Entry)
        QString value; // Entry: the value as read
        QString section; // Entry: name of its section (empty before the first header)
    };
    struct Document {
        QList<Line> lines;
        bool byteOrderMark = false;
        QString lineEnd = QStringLiteral("\n");
    };
    struct Change {
        QString section, key, value;
    };

    static Document load(const QString& path);
    static void apply(Document& document, const Change& change);
    static int findEntry(const Document& document, const QString& section, const QString& key);
    static QString encodeValue(const QString& value);

    QString path_;
    Document document_;
    QList<Change> pending_;
};
