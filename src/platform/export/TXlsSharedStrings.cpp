#include "platform/export/TXlsSharedStrings.h"

#include "platform/export/TBiffBuffer.h"
#include "platform/export/TBiffContinuedRecord.h"

namespace {

constexpr quint16 kSst = 0x00FC;
constexpr quint16 kExtSst = 0x00FF;
constexpr quint8 kUtf16 = 0x01; // a string's option flags: characters of 16 bits

// A string's header (length and flags) stays with its first character.
qsizetype HeaderRoom(QStringView text) {
    return text.isEmpty() ? 3 : 5;
}

// The characters may run on into CONTINUE records, each of which then
// starts with the flags byte again; a character is never split.
void WriteString(TBiffContinuedRecord& record, QStringView text) {
    record.Body().AddU16(quint16(text.size()));
    record.Body().AddU8(kUtf16);
    while (!text.isEmpty()) {
        const qsizetype take = qMin(text.size(), record.Room() / 2);
        record.Body().AddUtf16(text.first(take));
        text = text.sliced(take);
        if (!text.isEmpty()) {
            record.Break();
            record.Body().AddU8(kUtf16);
        }
    }
}

} // namespace

quint32 TXlsSharedStrings::Add(const QString& text) {
    ++FReferences;
    const auto found = FIndex.constFind(text);
    if (found != FIndex.cend())
        return *found;
    const quint32 index = quint32(FStrings.size());
    FStrings.append(text);
    FIndex.insert(text, index);
    return index;
}

quint16 TXlsSharedStrings::StringsPerBucket() const {
    // At least eight strings a bucket and at most 128 buckets.
    return quint16(qMax<qsizetype>(8, (FStrings.size() + 127) / 128));
}

void TXlsSharedStrings::Write(TBiffBuffer& stream) const {
    TBiffContinuedRecord record(stream, kSst);
    record.Body().AddU32(FReferences);
    record.Body().AddU32(quint32(FStrings.size()));
    QList<TBucket> buckets;
    const quint16 perBucket = StringsPerBucket();
    for (qsizetype i = 0; i < FStrings.size(); ++i) {
        if (record.Room() < HeaderRoom(FStrings.at(i)))
            record.Break();
        if (i % perBucket == 0)
            buckets.append(TBucket{record.Position(), record.Offset()});
        WriteString(record, FStrings.at(i));
    }
    record.Close();
    WriteExtSst(stream, buckets);
}

void TXlsSharedStrings::WriteExtSst(TBiffBuffer& stream, const QList<TBucket>& buckets) const {
    TBiffBuffer body;
    body.AddU16(StringsPerBucket());
    for (const TBucket& bucket : buckets) {
        body.AddU32(bucket.Position);
        body.AddU16(bucket.Offset);
        body.AddU16(0);
    }
    stream.AddRecord(kExtSst, body);
}
