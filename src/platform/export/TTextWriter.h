#pragma once

#include "platform/export/TExportTable.h"

class QIODevice;

// The grid as plain UTF-8 text: a line of the column titles, then a line per
// row, the cells separated by a tab. A tab or line end inside a cell becomes
// one blank, so every row stays one line.
class TTextWriter {
  public:
    static void Write(const TExportTable& table, QIODevice& device);
    static void WriteFile(const TExportTable& table, const QString& fileName);
};
