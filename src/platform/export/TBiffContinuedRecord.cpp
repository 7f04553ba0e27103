/*
 * Collects a record body and writes it to the stream on Break or Close; after a Break, the same
 * object fills a CONTINUE record. Position and Offset count the 4-byte header that is not yet
 * written: 10 body bytes give an offset of 14.
 */
#include "platform/export/TBiffContinuedRecord.h"

namespace {

constexpr quint16 kContinue = 0x003C;
constexpr qsizetype kRecordHeader = 4;

} // namespace

TBiffContinuedRecord::TBiffContinuedRecord(TBiffBuffer& stream, quint16 type)
    : FStream(stream), FType(type) {}

quint32 TBiffContinuedRecord::Position() const {
    return quint32(FStream.Size() + kRecordHeader + FBody.Size());
}

quint16 TBiffContinuedRecord::Offset() const {
    return quint16(kRecordHeader + FBody.Size());
}

void TBiffContinuedRecord::Break() {
    Close();
    FBody = TBiffBuffer();
    FType = kContinue;
}

void TBiffContinuedRecord::Close() {
    FStream.AddRecord(FType, FBody);
}
