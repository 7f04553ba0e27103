/*
 * Builds the 56-entry PALETTE from the standard one. The constructor first lets each row colour
 * that matches a standard entry claim it, then writes the other colours over untaken entries from
 * the end backwards, recording each colour's cell index in FIndex. IndexOf reads that map and
 * falls back to the nearest entry; Write emits the entries as they stand.
 */
#include "platform/export/TXlsPalette.h"

#include "platform/export/TBiffBuffer.h"

namespace {

constexpr quint16 kPalette = 0x0092;

// The palette a workbook has unless it says otherwise.
constexpr std::array<quint32, TXlsPalette::kSize> kStandard = {
    0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF,
    0x800000, 0x008000, 0x000080, 0x808000, 0x800080, 0x008080, 0xC0C0C0, 0x808080,
    0x9999FF, 0x993366, 0xFFFFCC, 0xCCFFFF, 0x660066, 0xFF8080, 0x0066CC, 0xCCCCFF,
    0x000080, 0xFF00FF, 0xFFFF00, 0x00FFFF, 0x800080, 0x800000, 0x008080, 0x0000FF,
    0x00CCFF, 0xCCFFFF, 0xCCFFCC, 0xFFFF99, 0x99CCFF, 0xFF99CC, 0xCC99FF, 0xFFCC99,
    0x3366FF, 0x33CCCC, 0x99CC00, 0xFFCC00, 0xFF9900, 0xFF6600, 0x666699, 0x969696,
    0x003366, 0x339966, 0x003300, 0x333300, 0x993300, 0x993366, 0x333399, 0x333333};

// Squared distance over the blue, green and red bytes: 0xFF0000 against 0xFE0101 gives 1 + 1 + 1 =
// 3.
int Distance(quint32 a, quint32 b) {
    int sum = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const int d = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
        sum += d * d;
    }
    return sum;
}

} // namespace

TXlsPalette::TXlsPalette(const QList<TExportTable::TColour>& colours) : FEntries(kStandard) {
    KeepStandard(colours);
    TakeFree(colours);
}

void TXlsPalette::KeepStandard(const QList<TExportTable::TColour>& colours) {
    for (const TExportTable::TColour& colour : colours) {
        for (int i = 0; i < kSize; ++i)
            if (!FTaken[i] && FEntries[i] == colour.Rgb()) {
                FTaken[i] = true;
                FIndex.insert(colour.Rgb(), quint16(kFirstIndex + i));
                break;
            }
    }
}

void TXlsPalette::TakeFree(const QList<TExportTable::TColour>& colours) {
    int free = kSize - 1;
    for (const TExportTable::TColour& colour : colours) {
        if (FIndex.contains(colour.Rgb()))
            continue;
        // With no row colour in the standard palette, the first new colour goes to entry 55, which
        // is index 63. Once free drops below 0, the remaining colours get no entry and IndexOf
        // maps them to the nearest one.
        while (free >= 0 && FTaken[free])
            --free;
        if (free < 0)
            break;
        FEntries[free] = colour.Rgb();
        FTaken[free] = true;
        FIndex.insert(colour.Rgb(), quint16(kFirstIndex + free));
    }
}

int TXlsPalette::Nearest(quint32 rgb) const {
    int best = 0;
    for (int i = 1; i < kSize; ++i)
        if (Distance(FEntries[i], rgb) < Distance(FEntries[best], rgb))
            best = i;
    return best;
}

quint16 TXlsPalette::IndexOf(const TExportTable::TColour& colour) const {
    const auto found = FIndex.constFind(colour.Rgb());
    return found != FIndex.cend() ? *found : quint16(kFirstIndex + Nearest(colour.Rgb()));
}

void TXlsPalette::Write(TBiffBuffer& stream) const {
    TBiffBuffer body;
    body.AddU16(kSize);
    // After the count come four bytes per entry: red, green, blue and a zero, so the body is 2 +
    // 56 × 4 = 226 bytes.
    for (const quint32 rgb : FEntries) {
        body.AddU8(quint8(rgb >> 16));
        body.AddU8(quint8(rgb >> 8));
        body.AddU8(quint8(rgb));
        body.AddU8(0);
    }
    stream.AddRecord(kPalette, body);
}
