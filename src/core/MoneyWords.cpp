#include "core/MoneyWords.h"

#include <cmath>

namespace {

// One language's words. Index = digit; an empty entry adds nothing.
struct WordTables {
    const char* tensOfMillions[10]; // T = 2..9, already capitalised
    const char* millionsTeen[10]; // M after T = 1
    const char* millions[10]; // M otherwise; [0] only when the millions text is not empty
    const char* hundredsThousands[10];
    const char* hundreds[10];
    const char* tensThousands[10]; // TT = 2..9
    const char* tens[10]; // D = 2..9
    const char* thousandsTeen[10]; // Th after TT = 1
    const char* thousands[10]; // Th otherwise; [0] only when the thousands text is not empty
    const char* unitsTeen[10]; // U after D = 1
    const char* units[10]; // U otherwise; [0] only when the units text is not empty
};

const WordTables Russian = {
    {"", "", "Двадцать ", "Тридцать ", "Сорок ", "Пятьдесят ", "Шестьдесят ", "Семьдесят ", "Восемьдесят ", "Девяносто "},
    {"Десять миллионов ", "Одиннадцать миллионов ", "Двеннадцать миллионов ", "Тринадцать миллионов ", "Четырнадцать миллионов ",
     "Пятнадцать миллионов ", "Шестнадцать миллионов ", "Семнадцать миллионов ", "Восемнадцать миллионов ",
     "Девятнадцать миллионов "},
    {" миллионов ", "один миллион ", "два миллиона ", "три миллиона ", "четыре миллиона ", "пять миллионов ", "шесть миллионов ",
     "семь миллионов ", "восемь миллионов ", "девять миллионов "},
    {"", "сто ", "двести ", "триста ", "четыреста ", "пятьсот ", "шестьсот ", "семьсот ", "восемьсот ", "девятьсот "},
    {"", "сто ", "двести ", "триста ", "четыреста ", "пятьсот ", "шестьсот ", "семьсот ", "восемьсот ", "девятьсот "},
    {"", "", "двадцать ", "тридцать ", "сорок ", "пятьдесят ", "шестьдесят ", "семьдесят ", "восемьдесят ", "девяносто "},
    {"", "", "двадцать ", "тридцать ", "сорок ", "пятьдесят ", "шестьдесят ", "семьдесят ", "восемьдесят ", "девяносто "},
    {"десять тысяч ", "одиннадцать тысяч ", "двеннадцать тысяч ", "тринадцать тысяч ", "четырнадцать тысяч ", "пятнадцать тысяч ",
     "шестнадцать тысяч ", "семнадцать тысяч ", "восемнадцать тысяч ", "девятнадцать тысяч "},
    {"тысяч ", "одна тысяча ", "две тысячи ", "три тысячи ", "четыре тысячи ", "пять тысяч ", "шесть тысяч ", "семь тысяч ",
     "восемь тысяч ", "девять тысяч "},
    {"десять ", "одиннадцать ", "двеннадцать ", "тринадцать ", "четырнадцать ", "пятнадцать ", "шестнадцать ", "семнадцать ",
     "восемнадцать ", "девятнадцать "},
    {"", "один ", "два ", "три ", "четыре ", "пять ", "шесть ", "семь ", "восемь ", "девять "},
};

// The Ukrainian words as the grammar has them: "тисяча/тисячі/тисяч",
// "мільйон/мільйони/мільйонів", "п'ятсот", "сімдесят", "сім".
const WordTables Ukrainian = {
    {"", "", "Двадцять ", "Тридцять ", "Сорок ", "П'ятдесят ", "Шістдесят ", "Сімдесят ", "Вісімдесят ", "Дев'яносто "},
    {"Десять мільйонів ", "Одинадцять мільйонів ", "Дванадцять мільйонів ", "Тринадцять мільйонів ", "Чотирнадцять мільйонів ",
     "П'ятнадцять мільйонів ", "Шістнадцять мільйонів ", "Сімнадцять мільйонів ", "Вісімнадцять мільйонів ",
     "Дев'ятнадцять мільйонів "},
    {"мільйонів ", "один мільйон ", "два мільйони ", "три мільйони ", "чотири мільйони ", "п'ять мільйонів ", "шість мільйонів ",
     "сім мільйонів ", "вісім мільйонів ", "дев'ять мільйонів "},
    {"", "сто ", "двісті ", "триста ", "чотириста ", "п'ятсот ", "шістсот ", "сімсот ", "вісімсот ", "дев'ятсот "},
    {"", "сто ", "двісті ", "триста ", "чотириста ", "п'ятсот ", "шістсот ", "сімсот ", "вісімсот ", "дев'ятсот "},
    {"", "", "двадцять ", "тридцять ", "сорок ", "п'ятдесят ", "шістдесят ", "сімдесят ", "вісімдесят ", "дев'яносто "},
    {"", "", "двадцять ", "тридцять ", "сорок ", "п'ятдесят ", "шістдесят ", "сімдесят ", "вісімдесят ", "дев'яносто "},
    {"десять тисяч ", "одинадцять тисяч ", "дванадцять тисяч ", "тринадцять тисяч ", "чотирнадцять тисяч ", "п'ятнадцять тисяч ",
     "шістнадцять тисяч ", "сімнадцять тисяч ", "вісімнадцять тисяч ", "дев'ятнадцять тисяч "},
    {"тисяч ", "одна тисяча ", "дві тисячі ", "три тисячі ", "чотири тисячі ", "п'ять тисяч ", "шість тисяч ", "сім тисяч ",
     "вісім тисяч ", "дев'ять тисяч "},
    {"десять гривень ", "одинадцять гривень ", "дванадцять гривень ", "тринадцять гривень ", "чотирнадцять гривень ",
     "п'ятнадцять гривень ", "шістнадцять гривень ", "сімнадцять гривень ", "вісімнадцять гривень ", "дев'ятнадцять гривень "},
    {"гривень ", "одна гривня ", "дві гривні ", "три гривні ", "чотири гривні ", "п'ять гривень ", "шість гривень ",
     "сім гривень ", "вісім гривень ", "дев'ять гривень "},
};

QString W(const char* word)
{
    return QString::fromUtf8(word);
}

// What follows the units word: the currency (Russian amounts), nothing (the
// Ukrainian units words carry the hryvnia), or nothing at all (bare numbers).
enum class Kind { MoneyRu, MoneyUa, Number };

struct WholeWords {
    QString millions, thousands, units;
};

// Steps 1 to 4 of the amount in words: the three groups of the whole part.
WholeWords WholeInWords(double value, const WordTables& w, Kind kind, const QString& cur)
{
    // The digits come from truncating divisions; only eight digits are kept.
    const qint64 whole = qint64(std::trunc(value)) % 100000000;
    const int T = int(whole / 10000000), M = int(whole / 1000000 % 10);
    const int HT = int(whole / 100000 % 10), TT = int(whole / 10000 % 10), Th = int(whole / 1000 % 10);
    const int H = int(whole / 100 % 10), D = int(whole / 10 % 10), U = int(whole % 10);

    WholeWords r;
    bool teen = T == 1;
    r.millions = W(w.tensOfMillions[T]);
    if (teen)
        r.millions = W(w.millionsTeen[M]);
    else if (M != 0 || !r.millions.isEmpty())
        r.millions += W(w.millions[M]);

    r.thousands = W(w.hundredsThousands[HT]);
    teen = TT == 1;
    r.thousands += W(w.tensThousands[TT]);
    if (teen)
        r.thousands += W(w.thousandsTeen[Th]);
    else if (Th != 0 || !r.thousands.isEmpty())
        r.thousands += W(w.thousands[Th]);

    r.units = W(w.hundreds[H]);
    teen = D == 1;
    r.units += W(w.tens[D]);
    const QString afterUnits = kind == Kind::MoneyRu ? cur + u' ' : QString();
    if (teen) {
        r.units += W(w.unitsTeen[U]) + afterUnits;
    } else if (U != 0) {
        r.units += W(w.units[U]) + afterUnits;
    } else if (!r.units.isEmpty()) {
        // Russian money: the currency; Ukrainian: "гривень "; a bare number: one blank.
        r.units += kind == Kind::MoneyRu ? afterUnits : kind == Kind::MoneyUa ? W(w.units[0]) : QStringLiteral(" ");
    }

    // Whole thousands or millions: the currency after them; Ukrainian "гривень".
    const QString closing = kind == Kind::Number ? QStringLiteral(" ") : kind == Kind::MoneyUa ? W(w.units[0]) : cur + u' ';
    if (!r.millions.isEmpty() && r.thousands.isEmpty() && r.units.isEmpty())
        r.millions += closing;
    else if (kind != Kind::Number && !r.thousands.isEmpty() && r.units.isEmpty())
        r.thousands += closing;
    return r;
}

// Step 7: a lower-case first letter of these becomes a capital.
QString CapitaliseFirst(QString text)
{
    static const QString lower = QStringLiteral("дтспшвочн");
    if (!text.isEmpty() && lower.contains(text.at(0)))
        text[0] = text.at(0).toUpper();
    return text;
}

int Kopecks(double amount)
{
    // The fraction × 100 to the nearest integer; callers pass two decimals, so
    // ties do not occur in practice (they go to the even neighbour).
    return int(std::nearbyint((amount - std::trunc(amount)) * 100.0));
}

QString TwoDigits(int k)
{
    return k < 10 ? QStringLiteral("0") + QString::number(k) : QString::number(k);
}

QString Currency(const QString& currency)
{
    return currency.isEmpty() ? QStringLiteral("грн.") : currency;
}

QString Money(double amount, const QString& currency, Kind kind)
{
    const QString cur = Currency(currency);
    WholeWords r = WholeInWords(amount, kind == Kind::MoneyUa ? Ukrainian : Russian, kind, cur);

    const int k = Kopecks(amount);
    QString kopecks = TwoDigits(k);
    if (kind == Kind::MoneyRu) {
        kopecks += QStringLiteral(" коп.");
    } else if (k >= 11 && k <= 14) {
        kopecks += QStringLiteral(" копійок");
    } else {
        const int last = k % 10;
        kopecks += last == 1         ? QStringLiteral(" копійка")
            : last >= 2 && last <= 4 ? QStringLiteral(" копійки")
                                     : QStringLiteral(" копійок");
    }

    if ((r.millions + r.thousands + r.units).trimmed().isEmpty())
        r.units = kind == Kind::MoneyUa ? QStringLiteral("нуль гривень ") : QStringLiteral("ноль ") + cur + u' ';
    return CapitaliseFirst(r.millions + r.thousands + r.units + kopecks);
}

} // namespace

QString MoneyStrRu(double amount, const QString& currency)
{
    return Money(amount, currency, Kind::MoneyRu);
}

QString MoneyStrUa(double amount, const QString& currency)
{
    return Money(amount, currency, Kind::MoneyUa);
}

QString NumberToStr(double number)
{
    const WholeWords r = WholeInWords(number, Russian, Kind::Number, QString());
    QString text = r.millions + r.thousands + r.units;
    if (text.isEmpty())
        text = QStringLiteral("ноль ");
    return CapitaliseFirst(text);
}
