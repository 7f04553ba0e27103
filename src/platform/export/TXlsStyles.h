#pragma once

#include "platform/export/TExportTable.h"

#include <QHash>
#include <QList>

class TBiffBuffer;

// The fonts and cell formats (XF records) of a workbook: the sixteen
// formats every workbook starts with, of which the last is the default
// cell format, then one cell format for each combination of weight,
// alignment and fill that cells use. Formatted cells wrap their text.
class TXlsStyles {
  public:
    static constexpr quint16 kDefaultXf = 15;
    static constexpr quint16 kNoFill = 0;

    struct TCellStyle {
        bool Bold = false; // the title row: bold, at the bottom of its cell
        TExportTable::TAlignment Alignment = TExportTable::TAlignment::Left;
        quint16 Fill = kNoFill; // a palette index
    };

    // The XF index of the style, added when new.
    quint16 Xf(const TCellStyle& style);
    // FONT, XF and STYLE records.
    void Write(TBiffBuffer& stream) const;

  private:
    static int Key(const TCellStyle& style);

    QList<TCellStyle> FStyles;
    QHash<int, quint16> FIndex;
};
