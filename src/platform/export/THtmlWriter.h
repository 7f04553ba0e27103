#pragma once

#include "platform/export/TExportTable.h"

class QIODevice;

// The grid as one UTF-8 HTML page: a table with a header row of the column
// titles and a row per grid row in the row's background colour, the columns
// as wide and aligned as on screen. Text is escaped; a line break inside a
// cell stays a line break.
class THtmlWriter {
  public:
    static void Write(const TExportTable& table, QIODevice& device);
    static void WriteFile(const TExportTable& table, const QString& fileName);
};
