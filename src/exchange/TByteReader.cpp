/*
 * Reads built on Take: each decodes a fixed-width little-endian value from the bytes Take returns,
 * so every read shares its bounds check.
 */
#include "exchange/TByteReader.h"

#include "exchange/TStreamIO.h"

#include <QtEndian>
#include <bit>

void TByteReader::Overrun() {
    TStreamIO::ReadError();
}

QByteArray TByteReader::Read(qint64 count) {
    const char* at = Take(count);
    return count == 0 ? QByteArray() : QByteArray(at, count);
}

quint16 TByteReader::ReadU16() {
    return qFromLittleEndian<quint16>(Take(2));
}

qint64 TByteReader::ReadI64() {
    return qFromLittleEndian<qint64>(Take(8));
}

double TByteReader::ReadDouble() {
    // The bits of the 64-bit integer are reinterpreted as a double once byte order is fixed.
    return std::bit_cast<double>(qFromLittleEndian<quint64>(Take(8)));
}

float TByteReader::ReadSingle() {
    return std::bit_cast<float>(qFromLittleEndian<quint32>(Take(4)));
}
