/*
 * Formats dates and date-times as day.month.year text and reads that text back. It also builds a
 * variant that uses the separator of the system locale's short date format. Invalid input gives an
 * empty string or an invalid QDate.
 */
#include "core/DateFormat.h"

#include <QLocale>
#include <QRegularExpression>

QString DateText(const QDate& date)
{
    return date.isValid() ? date.toString(u"dd.MM.yyyy") : QString();
}

QString DateText(const QDateTime& dateTime)
{
    return dateTime.isValid() ? DateText(dateTime.date()) : QString();
}

QString DateTimeText(const QDateTime& dateTime)
{
    return dateTime.isValid() ? dateTime.toString(u"dd.MM.yyyy hh:mm:ss") : QString();
}

QDate ParseDateText(const QString& text)
{
    // The backreference \2 makes the second separator match the first, so "1.2/2024" is refused;
    // "31.02.2024" matches, but QDate makes it invalid.
    static const QRegularExpression pattern(QStringLiteral("^([0-9]{1,2})([./])([0-9]{1,2})\\2([0-9]{4})$"));
    const QRegularExpressionMatch m = pattern.match(text.trimmed());
    if (!m.hasMatch())
        return {};
    return QDate(m.captured(4).toInt(), m.captured(3).toInt(), m.captured(1).toInt());
}

QString SystemDateText(const QDate& date)
{
    if (!date.isValid())
        return QString();
    QString separator = QStringLiteral("/");
    // The first non-letter of the short format becomes the separator; a format with none keeps
    // "/".
    const QString format = QLocale().dateFormat(QLocale::ShortFormat);
    for (const QChar ch : format) {
        if (!ch.isLetter()) {
            separator = ch;
            break;
        }
    }
    return date.toString(QStringLiteral("dd")) + separator + date.toString(QStringLiteral("MM")) + separator
        + date.toString(QStringLiteral("yyyy"));
}
