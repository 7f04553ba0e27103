#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QStringView>

// Bytes of an Excel binary (BIFF8) workbook stream in the making: numbers
// little-endian, text as UTF-16 code units, and records framed by their
// type and length.
class TBiffBuffer {
  public:
    // The longest record body the format allows; longer data continues in
    // CONTINUE records.
    static constexpr qsizetype kMaxRecordBody = 8224;

    void AddU8(quint8 value);
    void AddU16(quint16 value);
    void AddU32(quint32 value);
    void AddUtf16(QStringView text);
    void AddBytes(QByteArrayView bytes);
    // A record of this type whose body is what body holds.
    void AddRecord(quint16 type, const TBiffBuffer& body);
    // Overwrites four bytes written before, at the offset 'at'.
    void SetU32(qsizetype at, quint32 value);

    qsizetype Size() const { return FBytes.size(); }
    const QByteArray& Bytes() const { return FBytes; }

  private:
    QByteArray FBytes;
};
