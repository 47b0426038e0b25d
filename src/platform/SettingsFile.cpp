/*
 * Reads and writes an INI-style settings file while keeping its layout: comments, blank lines, key
 * spelling, quoting, the byte order mark and the line ends. load turns the file into Line records
 * marked as section headers or entries, and reads look these up case-insensitively. Each write
 * changes the document in memory at once and is also queued in pending_. sync loads the file
 * afresh, replays the queue onto it and saves the result atomically, so keys that another process
 * wrote in the meantime survive unless this object changed the same keys.
 */
#include "SettingsFile.h"

#include "PlatformError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

#include <stdexcept>

namespace {

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool hasLineBreak(const QString& text)
{
    return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
}

QString decodeValue(const QString& raw)
{
    const QString value = raw.trimmed();
    // One pair of outer quotes is removed after trimming: a raw value of "  x " in quotes gives
    // the value with its blanks, and " x " without quotes gives "x".
    if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
        return value.mid(1, value.size() - 2);
    return value;
}

// Files are UTF-8; a file carried over from an older workstation may still be in
// the Windows Cyrillic code page, which is read as such (and written back as UTF-8).
QString decodeText(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    // Any invalid UTF-8 sequence sets hasError, and the code page is tried instead.
    if (!utf8.hasError())
        return text;
    QStringDecoder cp1251("windows-1251");
    // The windows-1251 decoder may be missing from the Qt build. In that case, or when it also
    // fails, the UTF-8 text with its replacement characters is used.
    if (cp1251.isValid()) {
        QString legacy = cp1251(bytes);
        if (!cp1251.hasError())
            return legacy;
    }
    return text;
}

} // namespace

SettingsFile::SettingsFile(const QString& path) : path_(path), document_(load(path)) { }

SettingsFile::~SettingsFile()
{
    // An exception must not leave a destructor, so a failing sync is swallowed and the pending
    // changes are lost.
    if (pending_.isEmpty())
        return;
    try {
        sync();
    } catch (...) {
    }
}

SettingsFile::Document SettingsFile::load(const QString& path)
{
    Document document;
    QFile file(path);
    // A missing file is an empty document; sync creates the file later.
    if (!file.exists())
        return document;
    if (!file.open(QIODevice::ReadOnly))
        RaisePlatformError(QStringLiteral("Не удается прочитать файл: \"%1\"").arg(path));

    QByteArray bytes = file.readAll();
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        document.byteOrderMark = true;
        bytes.remove(0, 3);
    }

    QStringList rawLines = decodeText(bytes).split(QLatin1Char('\n'));
    // The line end is judged from the first line alone: a CRLF there makes the whole file CRLF
    // when it is written.
    if (rawLines.size() > 1 && rawLines.first().endsWith(QLatin1Char('\r')))
        document.lineEnd = QStringLiteral("\r\n");
    // Splitting "a=1\n" gives "a=1" and an empty piece; that piece is the final line break, not a
    // line.
    if (rawLines.last().isEmpty())
        rawLines.removeLast(); // the line break that ends the file

    QString currentSection;
    for (QString text : rawLines) {
        if (text.endsWith(QLatin1Char('\r')))
            text.chop(1);
        Line line;
        line.text = text;
        const QString trimmed = text.trimmed();
        const qsizetype equals = text.indexOf(QLatin1Char('='));
        // A header needs a "]" after its "[", and any text after the last "]" is ignored, so
        // "[Main] ; note" is the section "Main".
        if (trimmed.startsWith(QLatin1Char('[')) && trimmed.lastIndexOf(QLatin1Char(']')) > 0) {
            line.kind = Line::Section;
            line.name = trimmed.mid(1, trimmed.lastIndexOf(QLatin1Char(']')) - 1).trimmed();
            currentSection = line.name;
        } else if (trimmed.startsWith(QLatin1Char(';')) || trimmed.startsWith(QLatin1Char('#'))) {
            line.kind = Line::Other;
        } else if (equals > 0 && !text.left(equals).trimmed().isEmpty()) {
            line.kind = Line::Entry;
            line.name = text.left(equals).trimmed();
            line.value = decodeValue(text.mid(equals + 1));
            // Entries placed before any header get the empty section.
            line.section = currentSection;
        }
        document.lines.append(line);
    }
    return document;
}

int SettingsFile::findEntry(const Document& document, const QString& section, const QString& key)
{
    for (int i = 0; i < document.lines.size(); ++i) {
        const Line& line = document.lines.at(i);
        // The first match wins. With a duplicate key, the later lines are neither read nor
        // changed.
        if (line.kind == Line::Entry && sameName(line.section, section) && sameName(line.name, key))
            return i;
    }
    return -1;
}

QString SettingsFile::encodeValue(const QString& value)
{
    const bool quoted = value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"'));
    // Quotes are added when decodeValue would otherwise alter the value on reading, by trimming
    // its blanks or stripping its own quotes. With the extra pair, the value reads back unchanged.
    if (quoted || value != value.trimmed())
        return QLatin1Char('"') + value + QLatin1Char('"');
    return value;
}

void SettingsFile::apply(Document& document, const Change& change)
{
    const int existing = findEntry(document, change.section, change.key);
    if (existing >= 0) {
        Line& line = document.lines[existing];
        // Keep the key as spelled in the file and the blanks around "=".
        qsizetype valueStart = line.text.indexOf(QLatin1Char('=')) + 1;
        while (valueStart < line.text.size()
               && (line.text.at(valueStart) == QLatin1Char(' ') || line.text.at(valueStart) == QLatin1Char('\t')))
            ++valueStart;
        QString text = line.text.left(valueStart) + encodeValue(change.value);
        // With an empty value the kept blanks would trail, so they are trimmed: "Key = old"
        // becomes "Key =".
        if (change.value.isEmpty())
            text = text.trimmed();
        line.text = text;
        line.value = change.value;
        return;
    }

    Line entry;
    entry.kind = Line::Entry;
    entry.text = change.key + QLatin1Char('=') + encodeValue(change.value);
    entry.name = change.key;
    entry.value = change.value;

    for (int i = 0; i < document.lines.size(); ++i) {
        const Line& header = document.lines.at(i);
        if (header.kind != Line::Section || !sameName(header.name, change.section))
            continue;
        // After the section's last key, so that blank lines and comments that
        // lead to the next section stay where they are.
        int insertAt = i + 1;
        // For example, with [A], x=1, a blank line, ;note and [B], a new key of A goes right after
        // x=1. In a section with no keys, it goes right after the header.
        for (int j = i + 1; j < document.lines.size() && document.lines.at(j).kind != Line::Section; ++j) {
            if (document.lines.at(j).kind == Line::Entry)
                insertAt = j + 1;
        }
        entry.section = header.name;
        document.lines.insert(insertAt, entry);
        return;
    }

    // A new section is set off by a blank line, unless the file is empty or already ends in a
    // blank line.
    if (!document.lines.isEmpty() && !document.lines.last().text.trimmed().isEmpty())
        document.lines.append(Line{});
    Line header;
    header.kind = Line::Section;
    header.name = change.section;
    header.text = QLatin1Char('[') + change.section + QLatin1Char(']');
    document.lines.append(header);
    entry.section = change.section;
    document.lines.append(entry);
}

QString SettingsFile::readString(const QString& section, const QString& key, const QString& defaultValue) const
{
    const int index = findEntry(document_, section.trimmed(), key.trimmed());
    return index >= 0 ? document_.lines.at(index).value : defaultValue;
}

int SettingsFile::readInteger(const QString& section, const QString& key, int defaultValue) const
{
    const int index = findEntry(document_, section.trimmed(), key.trimmed());
    if (index < 0)
        return defaultValue;
    const QString text = document_.lines.at(index).value.trimmed();
    bool ok = false;
    int value = text.toInt(&ok, 10);
    // A "$" or "0x" prefix marks hexadecimal, so "$1F" and "0x1f" both give 31. Any other text
    // that is not a decimal number returns the default.
    if (!ok && text.startsWith(QLatin1Char('$')))
        value = text.mid(1).toInt(&ok, 16);
    else if (!ok && text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        value = text.mid(2).toInt(&ok, 16);
    return ok ? value : defaultValue;
}

bool SettingsFile::readBool(const QString& section, const QString& key, bool defaultValue) const
{
    const int index = findEntry(document_, section.trimmed(), key.trimmed());
    if (index < 0)
        return defaultValue;
    const QString text = document_.lines.at(index).value.trimmed();
    bool ok = false;
    const int number = text.toInt(&ok, 10);
    // Any decimal number counts, so "2" and "-1" are true. Words other than true and false return
    // the default.
    if (ok)
        return number != 0;
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    return defaultValue;
}

bool SettingsFile::hasKey(const QString& section, const QString& key) const
{
    return findEntry(document_, section.trimmed(), key.trimmed()) >= 0;
}

void SettingsFile::writeString(const QString& section, const QString& key, const QString& value)
{
    const Change change{section.trimmed(), key.trimmed(), value};
    if (change.section.isEmpty() || hasLineBreak(change.section))
        throw std::invalid_argument("settings: bad section name");
    // Each refused key would read back differently: a "=" would split it, a leading "[" would make
    // it a header, and a leading ";" or "#" would make it a comment.
    if (change.key.isEmpty() || hasLineBreak(change.key) || change.key.contains(QLatin1Char('='))
        || change.key.startsWith(QLatin1Char('[')) || change.key.startsWith(QLatin1Char(';'))
        || change.key.startsWith(QLatin1Char('#')))
        throw std::invalid_argument("settings: bad key name");
    if (hasLineBreak(value))
        throw std::invalid_argument("settings: a value cannot hold a line break");

    apply(document_, change);
    // Only the latest change of a key stays queued, matched case-insensitively the same way as in
    // findEntry.
    pending_.removeIf(
        [&](const Change& earlier) { return sameName(earlier.section, change.section) && sameName(earlier.key, change.key); });
    pending_.append(change);
}

void SettingsFile::writeInteger(const QString& section, const QString& key, int value)
{
    writeString(section, key, QString::number(value));
}

void SettingsFile::writeBool(const QString& section, const QString& key, bool value)
{
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void SettingsFile::sync()
{
    if (pending_.isEmpty())
        return;

    // Reloading the file, rather than writing document_, keeps the lines other processes added
    // since this object loaded it.
    Document merged = load(path_);
    for (const Change& change : std::as_const(pending_))
        apply(merged, change);

    QString text;
    for (const Line& line : std::as_const(merged.lines))
        text += line.text + merged.lineEnd;
    QByteArray bytes = text.toUtf8();
    if (merged.byteOrderMark)
        bytes.prepend("\xEF\xBB\xBF");

    const QString failure = QStringLiteral("Не удается записать файл: \"%1\"").arg(path_);
    if (!QDir().mkpath(QFileInfo(path_).absolutePath()))
        RaisePlatformError(failure);
    // This is checked before QSaveFile opens, because the file's existence decides the mode set
    // below.
    const bool created = !QFileInfo::exists(path_);
    QSaveFile file(path_);
    if (!file.open(QIODevice::WriteOnly))
        RaisePlatformError(failure);
    // A new file is its owner's only: it may hold the server password. An
    // existing one keeps its mode.
    if (created && !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        RaisePlatformError(failure);
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failure
    // leaves the old file in place.
    if (file.write(bytes) != bytes.size() || !file.commit())
        RaisePlatformError(failure);

    // The document in memory now also holds the changes that other writers made on disk.
    document_ = merged;
    pending_.clear();
}
