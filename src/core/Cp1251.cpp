#include "core/Cp1251.h"

#include <algorithm>
#include <iterator>

namespace {

// Characters of the bytes 0x80-0xBF.
constexpr char16_t Upper[64] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, // 80 Ђ Ѓ ‚ ѓ „ … † ‡
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F, // 88 € ‰ Љ ‹ Њ Ќ Ћ Џ
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90 ђ ‘ ’ “ ” • – —
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, // 98 (none) ™ љ › њ ќ ћ џ
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, // A0 NBSP Ў ў Ј ¤ Ґ ¦ §
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, // A8 Ё © Є « ¬ SHY ® Ї
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, // B0 ° ± І і ґ µ ¶ ·
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, // B8 ё № є » ј Ѕ ѕ ї
};

constexpr char16_t CyrillicA = 0x0410; // "А" at 0xC0; "я" (U+044F) at 0xFF

int byteOf(char16_t c)
{
    if (c < 0x80)
        return c;
    if (c >= CyrillicA && c < CyrillicA + 64)
        return 0xC0 + (c - CyrillicA);
    const auto it = std::find(std::begin(Upper), std::end(Upper), c);
    return it == std::end(Upper) ? -1 : 0x80 + int(it - std::begin(Upper));
}

} // namespace

QByteArray ToCp1251(const QString& text, bool* ok)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    bool allMapped = true;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const int b = byteOf(c.unicode());
        if (b >= 0) {
            bytes += char(b);
            continue;
        }
        allMapped = false;
        bytes += '?';
        // A character outside the basic plane is one '?', not two.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
    }
    if (ok)
        *ok = allMapped;
    return bytes;
}

QString FromCp1251(const QByteArray& bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        *out++ = QChar(b < 0x80 ? char16_t(b) : b < 0xC0 ? Upper[b - 0x80] : char16_t(CyrillicA + (b - 0xC0)));
    }
    return text;
}
