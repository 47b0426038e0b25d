/*
 * Matches the trimmed text against one anchored pattern and adds the fraction, right-padded to
 * four digits, to the whole part × 10000: "2.5" → 20000 + 5000.
 */
#include "core/Version.h"

#include <QRegularExpression>

qint64 VersionNumber(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^([0-9]{1,9})(?:[.,]([0-9]{1,4}))?$"));
    const QRegularExpressionMatch m = pattern.match(text.trimmed());
    if (!m.hasMatch())
        return 0;
    return m.captured(1).toLongLong() * 10000 + m.captured(2).leftJustified(4, u'0').toLongLong();
}
