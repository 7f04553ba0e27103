#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// The Windows-1251 (Cyrillic) 8-bit code page, used wherever the program keeps
// 8-bit text: memo values, field names in streams, the collection file.
// Encoding turns every character the code page lacks into '?' (a character
// outside the Basic Multilingual Plane, two code units, gives one '?').
// Byte 0x98, which the code page leaves unassigned, maps to U+0098 and back,
// so that every byte sequence survives a decode and encode unchanged.
class TWin1251Codec {
  public:
    static QByteArray Encode(QStringView text);
    static QString Decode(QByteArrayView bytes);
    // The character of one byte, and the byte of one character (0 when the
    // code page lacks it; U+0000 itself gives byte 0 as well).
    static char16_t ToUnicode(quint8 byte);
    static bool FromUnicode(char16_t character, quint8& byte);
};
