#pragma once

#include "platform/export/TExportTable.h"

#include <QByteArray>
#include <QStringView>

class QIODevice;

// The grid as an RTF document for word processors: a table on a landscape
// page, the columns as wide and aligned as on screen, the title row bold and
// repeated on every page, each row shaded with its background colour. The
// document is plain ASCII: characters beyond it are written as \uN escapes.
class TRtfWriter {
  public:
    static void Write(const TExportTable& table, QIODevice& device);
    static void WriteFile(const TExportTable& table, const QString& fileName);

    // Text as RTF: \, { and } escaped, line breaks as \line, tabs as \tab,
    // other control characters dropped, every UTF-16 unit beyond ASCII as
    // \uN? with N the unit as a signed 16-bit number and '?' the fallback
    // of readers without Unicode.
    static QByteArray Escaped(QStringView text);
};
