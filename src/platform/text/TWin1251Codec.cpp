/*
 * Converts between Windows-1251 bytes and UTF-16 through two lookup tables built once on first
 * use. Decoding maps each byte to one character; encoding maps each character through the reverse
 * table and writes '?' for any character without a byte.
 */
#include "platform/text/TWin1251Codec.h"

#include <array>

namespace {

// Characters of the bytes 0x80 to 0xBF; 0xC0 to 0xFF are U+0410 to U+044F.
constexpr std::array<char16_t, 64> kHigh = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F, // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, // B8
};

// Built once by the function-local static in Tables, so the tables are ready before any conversion
// reads them.
struct TTables {
    std::array<char16_t, 256> ToUnicode{};
    // Reverse map for U+0000 to U+2FFF (every character of the code page lies
    // there); 0 marks a character without a byte, except U+0000 itself.
    std::array<quint8, 0x3000> FromUnicode{};

    TTables() {
        for (int b = 0; b < 0x80; ++b)
            ToUnicode[b] = char16_t(b);
        for (int b = 0x80; b < 0xC0; ++b)
            ToUnicode[b] = kHigh[b - 0x80];
        for (int b = 0xC0; b < 0x100; ++b)
            ToUnicode[b] = char16_t(0x0410 + (b - 0xC0));
        // Every byte has a distinct character, so each character found gets its byte back; U+0000
        // gets byte 0, which is why 0 cannot tell "missing" from "U+0000".
        for (int b = 0; b < 0x100; ++b)
            FromUnicode[ToUnicode[b]] = quint8(b);
    }
};

const TTables& Tables() {
    static const TTables tables;
    return tables;
}

} // namespace

char16_t TWin1251Codec::ToUnicode(quint8 byte) {
    return Tables().ToUnicode[byte];
}

bool TWin1251Codec::FromUnicode(char16_t character, quint8& byte) {
    // Characters from U+3000 up lie beyond the reverse table and have no byte.
    if (character >= Tables().FromUnicode.size()) {
        byte = 0;
        return false;
    }
    byte = Tables().FromUnicode[character];
    // For example U+0410 gives 0xC0 and true; U+4E00 gives 0 and false; U+0000 gives 0 and true.
    return byte != 0 || character == 0;
}

QByteArray TWin1251Codec::Encode(QStringView text) {
    const TTables& tables = Tables();
    QByteArray result;
    result.reserve(text.size());
    const char16_t* p = text.utf16();
    const char16_t* end = p + text.size();
    while (p < end) {
        const char16_t c = *p++;
        if (c < 0x80) {
            result.append(char(c));
            continue;
        }
        // A lone surrogate does not match here and falls through to the table, where it has no
        // byte and becomes '?'.
        if (QChar::isHighSurrogate(c) && p < end && QChar::isLowSurrogate(*p)) {
            ++p; // one character, one '?'
            result.append('?');
            continue;
        }
        // For example U+20AC is entry 8 of kHigh, so it encodes as 0x80 + 8 = 0x88.
        const quint8 b = c < tables.FromUnicode.size() ? tables.FromUnicode[c] : 0;
        result.append(b != 0 ? char(b) : '?');
    }
    return result;
}

QString TWin1251Codec::Decode(QByteArrayView bytes) {
    const TTables& tables = Tables();
    // One character per byte, and the loop writes every one, so no uninitialized character
    // remains.
    QString result(bytes.size(), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(result.data());
    for (qsizetype i = 0; i < bytes.size(); ++i)
        out[i] = tables.ToUnicode[quint8(bytes[i])];
    return result;
}
