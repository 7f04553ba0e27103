#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QtEndian>
#include <QtGlobal>

// Exact reads of little-endian values from a block of bytes in memory, for
// the readers of binary streams that have the whole stream at hand. Every
// read is checked against what is left: a negative length or one beyond the
// end fails with EError "Stream read error" ("EReadError"), as TStreamIO's
// reads of a device do, and nothing is allocated for a damaged length.
class TByteReader {
  public:
    explicit TByteReader(QByteArrayView bytes) : FBytes(bytes) {}

    qint64 Position() const { return FPosition; }
    qint64 Remaining() const { return FBytes.size() - FPosition; }
    // The next count bytes, in place; the reader moves past them. Inline:
    // a package's load takes a few million of them.
    const char* Take(qint64 count) {
        if (count < 0 || count > Remaining())
            Overrun();
        const char* at = FBytes.data() + FPosition;
        FPosition += count;
        return at;
    }
    // The next count bytes as a copy (a null array for none).
    QByteArray Read(qint64 count);
    quint8 ReadU8() { return quint8(*Take(1)); }
    quint16 ReadU16();
    qint16 ReadI16() { return qint16(ReadU16()); }
    qint32 ReadI32() { return qFromLittleEndian<qint32>(Take(4)); }
    qint64 ReadI64();
    double ReadDouble();
    float ReadSingle();

  private:
    [[noreturn]] static void Overrun();

    QByteArrayView FBytes;
    qint64 FPosition = 0;
};
