#pragma once

#include "platform/export/TBiffBuffer.h"

// A record whose body may outgrow the longest record: the writer fills the
// body and breaks it where a piece no longer fits, and the rest runs on in
// CONTINUE records.
class TBiffContinuedRecord {
  public:
    TBiffContinuedRecord(TBiffBuffer& stream, quint16 type);

    TBiffBuffer& Body() { return FBody; }
    // The bytes still free in the record being filled.
    qsizetype Room() const { return TBiffBuffer::kMaxRecordBody - FBody.Size(); }
    // Where the next byte of the body lands: in the stream, and counted from
    // the start of its record (the four header bytes included).
    quint32 Position() const;
    quint16 Offset() const;

    // Writes the record filled so far and starts a CONTINUE record.
    void Break();
    // Writes the last record.
    void Close();

  private:
    TBiffBuffer& FStream;
    TBiffBuffer FBody;
    quint16 FType;
};
