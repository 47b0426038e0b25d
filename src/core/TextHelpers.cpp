/*
 * Text helpers: picking a "|"-ended field, replacing, keeping only digits, converting column
 * letters and cell names, and writing and reading money as plain text. ColumnToNumber and
 * PlainTextToCurrency report bad input by throwing UserError.
 */
#include "core/TextHelpers.h"

#include "core/MessageTexts.h"
#include "core/UserError.h"

QString PipeField(int n, const QString& text)
{
    if (n < 1)
        return {};
    qsizetype start = 0;
    for (int field = 1;; ++field) {
        const qsizetype end = text.indexOf(u'|', start);
        // With no further "|", the requested field, or an unterminated last one, is not found.
        if (end < 0)
            return {};
        if (field == n)
            return text.mid(start, end - start);
        start = end + 1;
    }
}

QString ReplaceChar(QChar from, QChar to, const QString& text)
{
    return QString(text).replace(from, to);
}

QString ReplaceText(const QString& oldText, const QString& newText, const QString& text)
{
    if (oldText.isEmpty())
        return text;
    return QString(text).replace(oldText, newText);
}

QString DigitsOnly(const QString& text)
{
    QString digits;
    for (QChar c : text)
        if (c >= u'0' && c <= u'9')
            digits += c;
    return digits;
}

QString ColumnToNumber(const QString& text)
{
    const QString trimmed = text.trimmed();
    bool isNumber = false;
    trimmed.toLongLong(&isNumber);
    // Any integer text passes unchanged, including zero and negative numbers.
    if (isNumber)
        return trimmed;

    const QString upper = trimmed.toUpper();
    auto letter = [](QChar c) { return c >= u'A' && c <= u'Z' ? c.unicode() - u'A' + 1 : 0; };
    if (upper.size() == 1 && letter(upper[0]))
        return QString::number(letter(upper[0]));
    if (upper.size() == 2 && letter(upper[0]) && letter(upper[1]))
        return QString::number(letter(upper[0]) * 26 + letter(upper[1]));
    throw UserError(Msg::ColumnWrong);
}

QString CellName(int column, int row)
{
    if (column < 0 || row < 0)
        return {};
    // Bijective base 26: A..Z, AA..ZZ, AAA..
    QString name;
    // Subtracting 1 before each digit makes the base bijective: column 26 gives n = 27, so (27 −
    // 1) % 26 = 0 gives "A", then n = 1 gives another "A", making "AA".
    for (qint64 n = qint64(column) + 1; n > 0; n = (n - 1) / 26)
        name.prepend(QChar(char16_t(u'A' + (n - 1) % 26)));
    return name + QString::number(qint64(row) + 1);
}

QString CurrencyToPlainText(Money value)
{
    return value.toPlainText();
}

Money PlainTextToCurrency(const QString& text)
{
    bool ok = false;
    const Money value = Money::parse(text, &ok);
    // A text Money::parse rejects, empty text included, is reported as a user error rather than
    // read as zero.
    if (!ok)
        throw UserError(Msg::NumberWrong);
    return value;
}
