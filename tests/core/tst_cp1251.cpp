/*
 * Checks that FromCp1251 and ToCp1251 map each of the 256 bytes to one character and back. The
 * tests build their input bytes with byteRange and compare against literal UTF-8 text. Characters
 * with no byte become '?' and clear the ok flag.
 */
#include "core/Cp1251.h"

#include <gtest/gtest.h>

namespace {

// Builds the bytes from..to inclusive. For example, (0x20, 0x7E) gives 95 bytes, and from > to
// gives an empty array.
QByteArray byteRange(int from, int to)
{
    QByteArray bytes;
    for (int b = from; b <= to; ++b)
        bytes += char(b);
    return bytes;
}

TEST(Cp1251, DecodesEveryRow)
{
    // Each row is a contiguous byte range and its expected decoding. The rows leave out 0x00–0x1F,
    // 0x7F and 0x98.
    const struct {
        int from, to;
        const char* text;
    } rows[] = {
        {0x20, 0x7E, " !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~"},
        {0x80, 0x97, "ЂЃ‚ѓ„…†‡€‰Љ‹ЊЌЋЏђ‘’“”•–—"},
        {0x99, 0xBF, "™љ›њќћџ\u00A0ЎўЈ¤Ґ¦§Ё©Є«¬\u00AD®Ї°±Ііґµ¶·ё№є»јЅѕї"},
        {0xC0, 0xFF, "АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯабвгдежзийклмнопрстуфхцчшщъыьэюя"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(FromCp1251(byteRange(row.from, row.to)), QString::fromUtf8(row.text)) << std::hex << row.from;
}

TEST(Cp1251, EveryByteSurvivesARoundTrip)
{
    const QByteArray all = byteRange(0, 255);
    const QString text = FromCp1251(all);
    // 256 characters for 256 bytes means no byte decodes to zero or two characters.
    ASSERT_EQ(text.size(), 256);
    // ok starts false, so the pass proves ToCp1251 sets it to true.
    bool ok = false;
    EXPECT_EQ(ToCp1251(text, &ok), all);
    EXPECT_TRUE(ok);

    // Every defined byte is one character of its own.
    for (int b = 0; b < 256; ++b) {
        const QString one = FromCp1251(QByteArray(1, char(b)));
        ASSERT_EQ(one.size(), 1);
        EXPECT_EQ(ToCp1251(one), QByteArray(1, char(b))) << b;
        // Byte 0x98 is left out of the position check only; its single-byte round trip above still
        // runs.
        if (b != 0x98) {
            EXPECT_EQ(text.indexOf(one[0]), b) << b;
        }
    }
}

TEST(Cp1251, CharactersWithoutAByte)
{
    const struct {
        const char* text;
        QByteArray bytes;
        bool ok;
    } cases[] = {
        {"Привет, мир!", QByteArray("\xCF\xF0\xE8\xE2\xE5\xF2, \xEC\xE8\xF0!"), true},
        {"Ґанок їжак «№5»",
         QByteArray("\xA5\xE0\xED\xEE\xEA \xBF\xE6\xE0\xEA \xAB\xB9"
                    "5\xBB"),
         true},
        {"日本", QByteArray("??"), false},
        {"ä", QByteArray("?"), false},
        {"a😀b", QByteArray("a?b"), false}, // one character outside the basic plane, one '?'
        {"", QByteArray(), true},
    };
    for (const auto& c : cases) {
        // ok starts opposite to the expected value, so a call that never writes it fails the
        // check.
        bool ok = !c.ok;
        EXPECT_EQ(ToCp1251(QString::fromUtf8(c.text), &ok), c.bytes) << c.text;
        EXPECT_EQ(ok, c.ok) << c.text;
    }
}

} // namespace
