#pragma once

#include "platform/export/TExportTable.h"

class QIODevice;

// The grid as an Excel 97 workbook (.xls): one sheet, the titles in the
// first row, every text in UTF-16. Styled, the sheet keeps the look of the
// window: column widths, a bold title row, wrapped text and the row colours
// as cell fills. Plain, it holds the values only, in default formats.
// A sheet holds at most 65535 rows below the titles and 256 columns (a
// larger table is refused with TException); a cell holds at most 32767
// characters, and a longer text is cut there.
class TXlsWriter {
  public:
    enum class TMode { Styled, Plain };

    static void Write(const TExportTable& table, QIODevice& device, TMode mode = TMode::Styled);
    static void WriteFile(const TExportTable& table, const QString& fileName,
                          TMode mode = TMode::Styled);
};
