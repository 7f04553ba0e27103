#pragma once

#include <QString>

class TExportTable;

// The file formats of the journal's "Save as...": the entries of the save
// dialog's filter, the extension each one gives a file name, and the writer
// behind each.
class TSaveAsFormats {
  public:
    enum class TFormat { Xls, Xls97, Html, Rtf, Text };

    // "Excel files (*.xls)|*.xls|Ole excel files (*.xls)|*.xls|..." in entry
    // order.
    static QString DialogFilter();
    // The format of a filter entry, counted from 1; entries beyond the five
    // fall back to the first.
    static TFormat FormatOfEntry(int entry);
    // ".xls", ".xls", ".html", ".rtf", ".txt".
    static QString Extension(TFormat format);
    // The name with the format's extension appended unless it already ends
    // in it, compared in lower case ("a.TXT" stays, "a.txt" as HTML becomes
    // "a.txt.html").
    static QString FileNameFor(const QString& chosen, TFormat format);
    // Writes the whole file or nothing: a failure leaves an existing file as
    // it was.
    static void Write(const TExportTable& sheet, TFormat format, const QString& fileName);
};
