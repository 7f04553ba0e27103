#pragma once

#include "platform/export/TExportTable.h"

#include <QHash>
#include <array>

class TBiffBuffer;

// The colour palette of a workbook: cells are filled with one of its 56
// colours, which cells name by index (8 to 63). A row colour that is in the
// standard palette keeps its entry; any other takes an entry from the end
// of the palette; when the entries run out, the nearest entry stands in.
class TXlsPalette {
  public:
    static constexpr int kFirstIndex = 8;
    static constexpr int kSize = 56;

    explicit TXlsPalette(const QList<TExportTable::TColour>& colours);

    // The index that fills a cell with this colour.
    quint16 IndexOf(const TExportTable::TColour& colour) const;
    // The PALETTE record.
    void Write(TBiffBuffer& stream) const;

  private:
    void KeepStandard(const QList<TExportTable::TColour>& colours);
    void TakeFree(const QList<TExportTable::TColour>& colours);
    int Nearest(quint32 rgb) const;

    std::array<quint32, kSize> FEntries; // 0xRRGGBB
    std::array<bool, kSize> FTaken{};
    QHash<quint32, quint16> FIndex;
};
