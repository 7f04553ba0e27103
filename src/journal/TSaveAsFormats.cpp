/*
 * Maps the save dialog's filter entries to export formats, gives each format its file extension
 * and sends a sheet to the matching writer. A caller takes the chosen entry through FormatOfEntry,
 * fixes the name with FileNameFor and passes both to Write.
 */
#include "journal/TSaveAsFormats.h"

#include "platform/export/THtmlWriter.h"
#include "platform/export/TRtfWriter.h"
#include "platform/export/TTextWriter.h"
#include "platform/export/TXlsWriter.h"

QString TSaveAsFormats::DialogFilter() {
    return QStringLiteral("Excel files (*.xls)|*.xls|Ole excel files (*.xls)|*.xls|Html files "
                          "(*.html)|*.html|Rtf files (*.rtf)|*.rtf|Text files (*.txt)|*.txt");
}

TSaveAsFormats::TFormat TSaveAsFormats::FormatOfEntry(int entry) {
    // Entry 1 and any number outside 2 to 5, such as 0, land on the default and give Xls.
    switch (entry) {
    case 2:
        return TFormat::Xls97;
    case 3:
        return TFormat::Html;
    case 4:
        return TFormat::Rtf;
    case 5:
        return TFormat::Text;
    default:
        return TFormat::Xls;
    }
}

QString TSaveAsFormats::Extension(TFormat format) {
    switch (format) {
    case TFormat::Html:
        return QStringLiteral(".html");
    case TFormat::Rtf:
        return QStringLiteral(".rtf");
    case TFormat::Text:
        return QStringLiteral(".txt");
    // Both Excel formats fall through to the shared ".xls".
    case TFormat::Xls:
    case TFormat::Xls97:
        break;
    }
    return QStringLiteral(".xls");
}

QString TSaveAsFormats::FileNameFor(const QString& chosen, TFormat format) {
    const QString extension = Extension(format);
    return chosen.toLower().endsWith(extension) ? chosen : chosen + extension;
}

void TSaveAsFormats::Write(const TExportTable& sheet, TFormat format, const QString& fileName) {
    switch (format) {
    // The two Excel entries use the same writer, differing only in its mode, styled or plain.
    case TFormat::Xls:
        TXlsWriter::WriteFile(sheet, fileName, TXlsWriter::TMode::Styled);
        return;
    case TFormat::Xls97:
        TXlsWriter::WriteFile(sheet, fileName, TXlsWriter::TMode::Plain);
        return;
    case TFormat::Html:
        THtmlWriter::WriteFile(sheet, fileName);
        return;
    case TFormat::Rtf:
        TRtfWriter::WriteFile(sheet, fileName);
        return;
    case TFormat::Text:
        TTextWriter::WriteFile(sheet, fileName);
        return;
    }
}
