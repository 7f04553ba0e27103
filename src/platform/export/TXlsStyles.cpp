#include "platform/export/TXlsStyles.h"

#include "platform/export/TBiffBuffer.h"

namespace {

constexpr quint16 kFont = 0x0031;
constexpr quint16 kXf = 0x00E0;
constexpr quint16 kStyle = 0x0293;

// Fonts 0 to 3 are the workbook's regular font; the bold one follows.
// Index 4 is never used by the format, so the fifth record is font 5.
constexpr int kRegularFonts = 4;
constexpr quint16 kBoldFont = 5;

constexpr quint16 kStyleXfFlags = 0xFFF5; // locked, a style, no parent
constexpr quint16 kCellXfFlags = 0x0001;  // locked, parent style XF 0
constexpr quint8 kBottom = 0x20;          // vertical alignment
constexpr quint8 kWrap = 0x08;
constexpr quint8 kStyleFontOnly = 0xF4; // a style XF that defines only its font
constexpr quint8 kCellAllAttributes = 0xFC;
constexpr quint32 kSolidFill = 1u << 26; // the pattern, bits 26 to 31
constexpr quint16 kSystemForeground = 0x40;
constexpr quint16 kSystemBackground = 0x41;

void WriteFont(TBiffBuffer& stream, bool bold) {
    TBiffBuffer body;
    body.AddU16(200);          // 10 pt in twips
    body.AddU16(bold ? 1 : 0); // bold again, as the format's older readers look for it
    body.AddU16(0x7FFF);       // automatic colour
    body.AddU16(bold ? 700 : 400);
    body.AddU16(0); // no super- or subscript
    body.AddU8(0);  // not underlined
    body.AddU8(0);  // family
    body.AddU8(0);  // character set
    body.AddU8(0);
    const QByteArray name = "Arial";
    body.AddU8(quint8(name.size()));
    body.AddU8(0); // 8-bit characters
    body.AddBytes(name);
    stream.AddRecord(kFont, body);
}

struct TXfFields {
    quint16 Font = 0;
    quint16 Flags = kCellXfFlags;
    quint8 Alignment = kBottom;
    quint8 Attributes = 0;
    quint16 Fill = TXlsStyles::kNoFill;
};

void WriteXf(TBiffBuffer& stream, const TXfFields& xf) {
    TBiffBuffer body;
    body.AddU16(xf.Font);
    body.AddU16(0); // number format: General
    body.AddU16(xf.Flags);
    body.AddU8(xf.Alignment);
    body.AddU8(0); // no rotation
    body.AddU8(0); // no indent, no shrinking, reading order by context
    body.AddU8(xf.Attributes);
    body.AddU32(0); // no borders
    body.AddU32(xf.Fill == TXlsStyles::kNoFill ? 0 : kSolidFill);
    const quint16 foreground = xf.Fill == TXlsStyles::kNoFill ? kSystemForeground : xf.Fill;
    body.AddU16(quint16(foreground | (kSystemBackground << 7)));
    stream.AddRecord(kXf, body);
}

// Style XF 0 is the Normal style; 1 to 14 are the outline styles, which
// the format expects to find with fonts 1 and 2; 15 is the default cell XF.
void WriteStandardXfs(TBiffBuffer& stream) {
    WriteXf(stream, TXfFields{0, kStyleXfFlags, kBottom, 0, TXlsStyles::kNoFill});
    for (quint16 i = 1; i < TXlsStyles::kDefaultXf; ++i) {
        const quint16 font = i <= 2 ? 1 : i <= 4 ? 2 : 0;
        WriteXf(stream,
                TXfFields{font, kStyleXfFlags, kBottom, kStyleFontOnly, TXlsStyles::kNoFill});
    }
    WriteXf(stream, TXfFields());
}

quint8 Alignment(const TXlsStyles::TCellStyle& style) {
    quint8 horizontal = 1;
    if (style.Alignment == TExportTable::TAlignment::Centre)
        horizontal = 2;
    else if (style.Alignment == TExportTable::TAlignment::Right)
        horizontal = 3;
    const quint8 vertical = style.Bold ? kBottom : 0; // titles at the bottom, rows at the top
    return quint8(horizontal | kWrap | vertical);
}

void WriteNormalStyle(TBiffBuffer& stream) {
    TBiffBuffer body;
    body.AddU16(0x8000); // a built-in style on XF 0
    body.AddU8(0);       // Normal
    body.AddU8(0xFF);    // no outline level
    stream.AddRecord(kStyle, body);
}

} // namespace

int TXlsStyles::Key(const TCellStyle& style) {
    return int(style.Bold) | (int(style.Alignment) << 1) | (int(style.Fill) << 3);
}

quint16 TXlsStyles::Xf(const TCellStyle& style) {
    const int key = Key(style);
    const auto found = FIndex.constFind(key);
    if (found != FIndex.cend())
        return *found;
    const quint16 xf = quint16(kDefaultXf + 1 + FStyles.size());
    FStyles.append(style);
    FIndex.insert(key, xf);
    return xf;
}

void TXlsStyles::Write(TBiffBuffer& stream) const {
    for (int i = 0; i < kRegularFonts; ++i)
        WriteFont(stream, false);
    WriteFont(stream, true);
    WriteStandardXfs(stream);
    for (const TCellStyle& style : FStyles)
        WriteXf(stream, TXfFields{style.Bold ? kBoldFont : quint16(0), kCellXfFlags,
                                  Alignment(style), kCellAllAttributes, style.Fill});
    WriteNormalStyle(stream);
}
