#pragma once

#include <QByteArray>
#include <QString>

// Code page 1251 (Cyrillic) by table. Bytes 0x00-0x7F are ASCII, 0xC0-0xFF are
// "А".."я". Byte 0x98 has no character in the code page; it is carried as U+0098
// so that any byte string survives FromCp1251 → ToCp1251 unchanged.

// Characters without a byte in the code page become '?' and set *ok to false.
QByteArray ToCp1251(const QString& text, bool* ok = nullptr);
QString FromCp1251(const QByteArray& bytes);
