#pragma once

#include "platform/export/TBiffBuffer.h"
#include "platform/export/TExportTable.h"
#include "platform/export/TXlsPalette.h"
#include "platform/export/TXlsSharedStrings.h"
#include "platform/export/TXlsStyles.h"

#include <QByteArray>

// The Excel 97 (BIFF8) workbook stream of a table: the workbook globals
// (code page, window, fonts, formats, palette, the sheet's entry and the
// shared strings) followed by one worksheet with the titles in the first
// row and the grid rows below. Styled, the sheet carries the column widths,
// a bold title row, wrapped text with row heights to match, and the row
// colours as cell fills; plain, only the values in default formats.
class TXlsWorkbook {
  public:
    // The most rows below the titles and the most columns a sheet holds, and
    // the most characters of one cell.
    static constexpr qsizetype kMaxRows = 65535;
    static constexpr qsizetype kMaxColumns = 256;
    static constexpr qsizetype kMaxCellText = 32767;

    // Throws TException when the table exceeds the sheet.
    TXlsWorkbook(const TExportTable& table, bool styled);

    const QByteArray& Stream() const { return FStream; }

  private:
    void CheckLimits() const;
    TBiffBuffer Sheet();
    TBiffBuffer Globals();
    void WriteDimensions(TBiffBuffer& sheet) const;
    void WriteColumns(TBiffBuffer& sheet) const;
    void WriteTitles(TBiffBuffer& sheet);
    void WriteRow(TBiffBuffer& sheet, qsizetype row);
    void WriteCell(TBiffBuffer& sheet, quint16 row, quint16 column, const QString& text,
                   const TXlsStyles::TCellStyle& style);
    void WriteRowHeight(TBiffBuffer& sheet, quint16 row, const QStringList& cells) const;

    const TExportTable& FTable;
    const bool FStyled;
    TXlsPalette FPalette;
    TXlsStyles FStyles;
    TXlsSharedStrings FStrings;
    QByteArray FStream;
};
