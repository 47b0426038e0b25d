/*
 * Sorts out scanned codes. ParseScan trims the text, keeps anything other than 8 or 13 digits as a
 * plain code, and refuses an EAN whose check digit is wrong. A 13-digit code whose prefix lies in
 * the layout's range is read as a scale's weight code. WeightLayout checks, reads and writes the
 * layout's option text, and the Text functions build the Russian messages for refused or unusable
 * scans.
 */
#include "core/ScanCodes.h"

#include <QStringList>

namespace scancode {
namespace {

bool AllDigits(const QString& text)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

// 10 raised to digits; 1 for zero or fewer.
int Power10(int digits)
{
    int p = 1;
    for (int i = 0; i < digits; ++i)
        p *= 10;
    return p;
}

} // namespace

bool WeightLayout::isValid() const
{
    // With the default layout, 2 + 5 + 5 + 1 = 13; prefixTo must fit in prefixDigits digits, so
    // two digits allow at most 99.
    return prefixDigits >= 1 && goodsDigits >= 1 && weightDigits >= 1 && prefixDigits + goodsDigits + weightDigits + 1 == 13
        && prefixFrom >= 0 && prefixFrom <= prefixTo && prefixTo < Power10(prefixDigits);
}

WeightLayout WeightLayout::fromText(const QString& text)
{
    const QStringList parts = text.trimmed().split(u';');
    if (parts.size() != 3)
        return {};
    const QStringList range = parts[0].trimmed().split(u'-');
    if (range.size() != 2)
        return {};
    WeightLayout layout;
    bool ok[4] = {};
    const QString from = range[0].trimmed();
    layout.prefixFrom = from.toInt(&ok[0]);
    layout.prefixTo = range[1].trimmed().toInt(&ok[1]);
    layout.prefixDigits = int(from.size());
    layout.goodsDigits = parts[1].trimmed().toInt(&ok[2]);
    layout.weightDigits = parts[2].trimmed().toInt(&ok[3]);
    // Any failure, including readable numbers that do not add up to 13 digits, gives the default
    // layout.
    if (!ok[0] || !ok[1] || !ok[2] || !ok[3] || range[1].trimmed().size() != from.size() || !layout.isValid())
        return {};
    return layout;
}

QString WeightLayout::toText() const
{
    // Both ends are zero-padded to prefixDigits, so fromText reads this text back as the same
    // layout.
    return QStringLiteral("%1-%2;%3;%4")
        .arg(prefixFrom, prefixDigits, 10, QLatin1Char('0'))
        .arg(prefixTo, prefixDigits, 10, QLatin1Char('0'))
        .arg(goodsDigits)
        .arg(weightDigits);
}

int EanCheckDigit(const QString& digits)
{
    int sum = 0;
    // Weight 3 on the digit next to the check digit, then 1, 3, ...
    for (qsizetype i = digits.size() - 1, w = 3; i >= 0; --i, w = 4 - w)
        sum += (digits[i].unicode() - u'0') * int(w);
    // For "1234567" the weighted sum is 21+6+15+4+9+2+3 = 60, so the check digit is 0; the outer %
    // 10 turns 10 into 0.
    return (10 - sum % 10) % 10;
}

bool IsValidEan(const QString& code)
{
    if (!AllDigits(code) || (code.size() != 13 && code.size() != 8))
        return false;
    return EanCheckDigit(code.left(code.size() - 1)) == code.back().unicode() - u'0';
}

QString BadCheckDigitText(const QString& code)
{
    return QStringLiteral("Штрих-код %1 прочитан с ошибкой: неверная контрольная цифра.\rОтсканируйте товар ещё раз.").arg(code);
}

QString BadWeightText(const QString& code)
{
    return QStringLiteral("В весовом штрих-коде %1 указан нулевой вес.").arg(code);
}

QString UnknownCodeText(const QString& code)
{
    return QStringLiteral("Товара со штрих-кодом %1 нет в справочнике товаров.").arg(code);
}

QString NotInStockText(const QString& code)
{
    return QStringLiteral("Товара со штрих-кодом %1 нет в наличии!").arg(code);
}

QString NotOfferedText(const QString& code)
{
    return QStringLiteral("Товар со штрих-кодом %1 нельзя выбрать в этом документе.").arg(code);
}

QString NotEditableText(const QString& code)
{
    return QStringLiteral("Отсканирован штрих-код %1, но строки документа сейчас не изменяются.\r"
                          "Чтобы добавить товар, нажмите \"Коррекция\".")
        .arg(code);
}

QString NotANumberText(const QString& code)
{
    return QStringLiteral("Отсканирован штрих-код %1, а здесь нужно число.\r"
                          "Код будет принят, когда это окно закроется.")
        .arg(code);
}

Scan ParseScan(const QString& text, const WeightLayout& layout)
{
    Scan scan;
    scan.code = text.trimmed();
    if (scan.code.isEmpty())
        return scan;
    scan.kind = Scan::Kind::Code;
    // Text that is not 8 or 13 digits stays Kind::Code and is looked up as it is.
    if (!AllDigits(scan.code) || (scan.code.size() != 13 && scan.code.size() != 8))
        return scan;
    if (!IsValidEan(scan.code)) {
        scan.kind = Scan::Kind::BadCheckDigit;
        scan.error = BadCheckDigitText(scan.code);
        return scan;
    }
    // An invalid layout falls back to the default, so a bad option still reads prefixes 20 to 29
    // as weight codes.
    const WeightLayout l = layout.isValid() ? layout : WeightLayout();
    // EAN-8 codes are never weight codes.
    if (scan.code.size() != 13)
        return scan;
    const int prefix = scan.code.left(l.prefixDigits).toInt();
    // The prefix is compared as a number, so its leading zeros do not matter.
    if (prefix < l.prefixFrom || prefix > l.prefixTo)
        return scan;
    const QString goods = scan.code.mid(l.prefixDigits, l.goodsDigits);
    const int grams = scan.code.mid(l.prefixDigits + l.goodsDigits, l.weightDigits).toInt();
    if (grams == 0) {
        scan.kind = Scan::Kind::BadWeight;
        scan.error = BadWeightText(scan.code);
        return scan;
    }
    scan.kind = Scan::Kind::Weight;
    scan.goodsCodes = {goods, scan.code.left(l.prefixDigits + l.goodsDigits)};
    // The weight is stored as a thousandth of Money::Scale per gram, so 1250 g gives a quantity of
    // 1.25.
    scan.quantity = Money::fromUnits(qint64(grams) * (Money::Scale / 1000));
    return scan;
}

} // namespace scancode
