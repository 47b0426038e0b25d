#pragma once

#include "core/Money.h"

#include <QString>

// The n-th field (from 1) of a text in which every field ends with "|"
// ("a|b|c|", 2 → "b"). A last field without its "|" is not found: empty result.
QString PipeField(int n, const QString& text);

QString ReplaceChar(QChar from, QChar to, const QString& text);
// Every occurrence of oldText replaced by newText; an empty oldText changes nothing.
QString ReplaceText(const QString& oldText, const QString& newText, const QString& text);
// Only the characters "0123456789" of the text, in order.
QString DigitsOnly(const QString& text);

// Spreadsheet column as a number text: a number stays as it is (blanks trimmed);
// "A".."Z" (any case, blanks trimmed) give "1".."26"; two letters give
// first × 26 + second ("AA" → "27"). Anything else throws UserError(Msg::ColumnWrong).
QString ColumnToNumber(const QString& text);
// Zero-based column and row → cell name: (0, 0) → "A1", (26, 4) → "AA5".
// Columns past "ZZ" go on with three letters; a negative column or row gives "".
QString CellName(int column, int row);

// "." as decimal separator, no thousands separators ("1234.5", "-3").
QString CurrencyToPlainText(Money value);
// Inverse of CurrencyToPlainText; also accepts the locale's decimal separator and
// ignores blanks and group separators (Money::parse). Text that is not a number,
// empty text included, throws UserError(Msg::NumberWrong).
Money PlainTextToCurrency(const QString& text);
