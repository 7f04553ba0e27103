/*
 * Appends values to a growing byte array, with numbers in little-endian order through
 * qToLittleEndian. AddRecord frames a body as a type, a 16-bit length and the body's bytes. SetU32
 * patches a value written earlier, in place.
 */
#include "platform/export/TBiffBuffer.h"

#include <QtEndian>

void TBiffBuffer::AddU8(quint8 value) {
    FBytes.append(char(value));
}

void TBiffBuffer::AddU16(quint16 value) {
    char bytes[2];
    qToLittleEndian(value, bytes);
    FBytes.append(bytes, 2);
}

void TBiffBuffer::AddU32(quint32 value) {
    char bytes[4];
    qToLittleEndian(value, bytes);
    FBytes.append(bytes, 4);
}

void TBiffBuffer::AddUtf16(QStringView text) {
    // Each QChar is one UTF-16 code unit, so a character beyond the basic plane adds two units.
    for (const QChar c : text)
        AddU16(c.unicode());
}

void TBiffBuffer::AddBytes(QByteArrayView bytes) {
    FBytes.append(bytes);
}

void TBiffBuffer::AddRecord(quint16 type, const TBiffBuffer& body) {
    Q_ASSERT(body.Size() <= kMaxRecordBody);
    AddU16(type);
    // The length fits in 16 bits only while the body stays within kMaxRecordBody, which the
    // assertion checks in debug builds.
    AddU16(quint16(body.Size()));
    FBytes.append(body.FBytes);
}

void TBiffBuffer::SetU32(qsizetype at, quint32 value) {
    qToLittleEndian(value, FBytes.data() + at);
}
