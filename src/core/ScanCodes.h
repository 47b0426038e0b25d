#pragma once

#include "core/Money.h"

#include <QString>
#include <QStringList>

// Codes read by a bar-code scanner: the check digit of EAN-13 and EAN-8 codes
// and the weight codes that shop scales print (EAN-13 with a prefix of the
// store's range, the goods' code and the weight in grams).
namespace scancode {

// The layout of a scale's weight code. The default is the common one: prefix
// 20–29 (2 digits), goods code 5 digits, weight 5 digits in grams, check digit.
struct WeightLayout {
    int prefixFrom = 20;
    int prefixTo = 29;
    int prefixDigits = 2;
    int goodsDigits = 5;
    int weightDigits = 5;

    // Prefix, goods code, weight and the check digit make 13 digits, the
    // range fits the prefix's digits.
    bool isValid() const;
    // Reads the store option's text "20-29;5;5" (prefix range; goods code
    // digits; weight digits); an empty or unreadable text gives the default.
    static WeightLayout fromText(const QString& text);
    QString toText() const;
};

// The check digit of an EAN code's leading digits (12 for EAN-13, 7 for
// EAN-8): weights 3 and 1 from the right.
int EanCheckDigit(const QString& digits);
// Whether the text is 13 or 8 digits whose last one is the check digit of the others.
bool IsValidEan(const QString& code);

struct Scan {
    enum class Kind {
        Empty, // nothing but blanks
        Code, // a code to look up as it is (EAN with a good check digit, or any other code)
        Weight, // a scale's weight code: look up the code first, then the goods' code, with the weight
        BadCheckDigit, // an EAN-13 or EAN-8 whose check digit is wrong: refused
        BadWeight, // a weight code with the weight 0: refused
    };
    Kind kind = Kind::Empty;
    QString code; // the code as scanned, without blanks around it
    QStringList goodsCodes; // weight code: the goods' codes to try (the code field, then prefix and code field)
    Money quantity; // weight code: the weight in kilograms
    QString error; // refusals: the message for the user

    bool refused() const { return kind == Kind::BadCheckDigit || kind == Kind::BadWeight; }
};

// Sorts out a scanned (or typed) code.
Scan ParseScan(const QString& text, const WeightLayout& layout = WeightLayout());

// The refusal texts.
QString BadCheckDigitText(const QString& code);
QString BadWeightText(const QString& code);
// A scanned code no goods of the store has.
QString UnknownCodeText(const QString& code);
// A scanned code of goods the cashier has no stock of.
QString NotInStockText(const QString& code);
// A scanned code of goods the picking panel does not offer for this document.
QString NotOfferedText(const QString& code);
// A scanned code while the document's lines cannot be changed.
QString NotEditableText(const QString& code);
// A scanned code arriving in a field that takes a number (a quantity, an
// amount): it is kept for the window once the dialog is closed.
QString NotANumberText(const QString& code);

} // namespace scancode
