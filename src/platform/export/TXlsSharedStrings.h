#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

class TBiffBuffer;

// The shared string table of a workbook: every distinct cell text once, in
// UTF-16, and the cells refer to it by index. Texts longer than one record
// holds continue in CONTINUE records; the EXTSST record after the table
// tells where every eighth (or more) string starts.
class TXlsSharedStrings {
  public:
    // The index of the text, added when new; counts every reference.
    quint32 Add(const QString& text);
    // Writes SST, its CONTINUE records and EXTSST at the end of stream,
    // whose start is the start of the workbook stream.
    void Write(TBiffBuffer& stream) const;

  private:
    struct TBucket {
        quint32 Position; // in the workbook stream
        quint16 Offset;   // from the start of the record that holds it
    };

    quint16 StringsPerBucket() const;
    void WriteExtSst(TBiffBuffer& stream, const QList<TBucket>& buckets) const;

    QStringList FStrings;
    QHash<QString, quint32> FIndex;
    quint32 FReferences = 0;
};
