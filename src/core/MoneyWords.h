#pragma once

#include <QString>

// Amounts in words for printed forms. Every word ends with one blank, so the
// pieces join with single blanks; the word tables (their spellings included) are
// those the printed forms have always shown.
//
// amount: 0 ≤ amount < 100 000 000 (a digit of hundreds of millions is dropped).
// currency: the store's currency text ("StoreCurrency"); "грн." when empty.

// Russian: "Двадцать один миллион руб. 00 коп.", "Ноль руб. 50 коп.".
QString MoneyStrRu(double amount, const QString& currency);
// Ukrainian, the units in hryvnia forms: "Дві гривні 01 копійка".
QString MoneyStrUa(double amount, const QString& currency);
// The whole part in Russian words, no currency and no fraction: "Пятнадцать ".
QString NumberToStr(double number);
