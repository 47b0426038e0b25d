#include "core/ScanCodes.h"

#include <gtest/gtest.h>

namespace {

using scancode::Scan;
using Kind = Scan::Kind;

struct ScanCase {
    const char* text;
    Kind kind;
    const char* goodsCode; // weight codes: the goods' code field
    qint64 grams; // weight codes: the weight
};

TEST(ScanCodes, ScannedCodesAreSortedOutByCheckDigitAndWeightPrefix)
{
    const ScanCase cases[] = {
        {"4006381333931", Kind::Code, "", 0}, // EAN-13, good check digit
        {"4006381333932", Kind::BadCheckDigit, "", 0}, // one digit off
        {"5901234123457", Kind::Code, "", 0},
        {"5901234123475", Kind::BadCheckDigit, "", 0}, // two digits swapped
        {"96385074", Kind::Code, "", 0}, // EAN-8
        {"96385075", Kind::BadCheckDigit, "", 0},
        {"73513537", Kind::Code, "", 0},
        {"  73513537 ", Kind::Code, "", 0}, // blanks around are dropped
        {"2012345012509", Kind::Weight, "12345", 1250}, // 1.250 kg
        {"2900007001001", Kind::Weight, "00007", 100}, // prefix 29, the top of the range
        {"2012345012508", Kind::BadCheckDigit, "", 0}, // a weight code read wrong
        {"2012345000001", Kind::BadWeight, "", 0}, // weight 0
        {"3000000010006", Kind::Code, "", 0}, // prefix 30: not a weight code
        {"2111111000013", Kind::Weight, "11111", 1}, // one gram
        {"201234501251", Kind::Code, "", 0}, // 12 digits: no EAN-13, looked up as is
        {"ABC-15", Kind::Code, "", 0}, // a shop's own code
        {"12345", Kind::Code, "", 0},
        {"", Kind::Empty, "", 0},
        {"   ", Kind::Empty, "", 0},
    };
    for (const ScanCase& c : cases) {
        const Scan scan = scancode::ParseScan(QString::fromUtf8(c.text));
        EXPECT_EQ(int(scan.kind), int(c.kind)) << c.text;
        EXPECT_EQ(scan.code, QString::fromUtf8(c.text).trimmed()) << c.text;
        if (c.kind == Kind::Weight) {
            ASSERT_FALSE(scan.goodsCodes.isEmpty()) << c.text;
            EXPECT_EQ(scan.goodsCodes.first(), QString::fromUtf8(c.goodsCode)) << c.text;
            EXPECT_EQ(scan.goodsCodes.value(1), QString::fromUtf8(c.text).left(7)) << c.text;
            EXPECT_EQ(scan.quantity, Money::fromUnits(c.grams * 10)) << c.text;
        }
        EXPECT_EQ(scan.refused(), !scan.error.isEmpty()) << c.text;
    }
}

TEST(ScanCodes, RefusalsNameTheCodeInRussian)
{
    EXPECT_EQ(scancode::ParseScan(QStringLiteral("4006381333932")).error,
              QStringLiteral("Штрих-код 4006381333932 прочитан с ошибкой: неверная контрольная цифра.\r"
                             "Отсканируйте товар ещё раз."));
    EXPECT_EQ(scancode::ParseScan(QStringLiteral("2012345000001")).error,
              QStringLiteral("В весовом штрих-коде 2012345000001 указан нулевой вес."));
}

struct LayoutCase {
    const char* text;
    const char* code;
    Kind kind;
    const char* goodsCode;
    qint64 grams;
};

TEST(ScanCodes, TheStoreSetsThePrefixRangeAndTheFields)
{
    const LayoutCase cases[] = {
        // prefix 21-22 only: 20 is an ordinary code then
        {"21-22;5;5", "2012345012509", Kind::Code, "", 0},
        {"21-22;5;5", "2112345012508", Kind::Weight, "12345", 1250},
        // 4-digit goods code, 6-digit weight
        {"20-29;4;6", "2012340012504", Kind::Weight, "1234", 1250},
        // 3-digit prefix
        {"200-209;4;5", "2051234012505", Kind::Weight, "1234", 1250},
        // unreadable or impossible layouts fall back to the default
        {"20-29;6;6", "2012345012509", Kind::Weight, "12345", 1250},
        {"xx", "2012345012509", Kind::Weight, "12345", 1250},
        {"", "2012345012509", Kind::Weight, "12345", 1250},
    };
    for (const LayoutCase& c : cases) {
        QString code = QString::fromUtf8(c.code);
        // The check digits of the table are made here.
        code = code.left(12) + QString::number(scancode::EanCheckDigit(code.left(12)));
        const Scan scan = scancode::ParseScan(code, scancode::WeightLayout::fromText(QString::fromUtf8(c.text)));
        EXPECT_EQ(int(scan.kind), int(c.kind)) << c.text << " " << c.code;
        if (c.kind == Kind::Weight) {
            EXPECT_EQ(scan.goodsCodes.value(0), QString::fromUtf8(c.goodsCode)) << c.text;
            EXPECT_EQ(scan.quantity, Money::fromUnits(c.grams * 10)) << c.text;
        }
    }
    EXPECT_EQ(scancode::WeightLayout().toText(), QStringLiteral("20-29;5;5"));
    EXPECT_EQ(scancode::WeightLayout::fromText(QStringLiteral("200-209;4;5")).toText(), QStringLiteral("200-209;4;5"));
}

} // namespace
