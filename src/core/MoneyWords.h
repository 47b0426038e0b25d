#pragma once

#include <QString>

// Amounts in words for printed forms. Every word ends with one blank, so the
// pieces join with single blanks; the Russian word table (its spellings
// included) is the one the printed forms have always shown, the Ukrainian one
// follows the grammar.
//
// amount: 0 ≤ amount < 100 000 000 (a digit of hundreds of millions is dropped).
// currency: the currency text of Russian amounts; "грн." when empty. Ukrainian
// amounts are in hryvnias, whatever it says.

// Russian: "Двадцать один миллион руб. 00 коп.", "Ноль руб. 50 коп.".
QString MoneyStrRu(double amount, const QString& currency);
// Ukrainian in hryvnias: "Дві гривні 01 копійка", "Одна тисяча гривень 50 копійок".
QString MoneyStrUa(double amount, const QString& currency);
// The whole part in Russian words, no currency and no fraction: "Пятнадцать ".
QString NumberToStr(double number);
