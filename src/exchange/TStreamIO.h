#pragma once

#include <QByteArray>
#include <QtGlobal>

class QIODevice;

// Exact reads and writes of little-endian values on a device, for the
// readers and writers of binary streams. A read never asks for more than
// the device still holds, so a damaged length cannot make it allocate
// without bound: a negative length or one beyond the end fails with
// EError "Stream read error" ("EReadError"); a short write fails with
// EError "Stream write error" ("EWriteError").
class TStreamIO {
  public:
    // Bytes from the position to the end (for a sequential device, the bytes
    // it has available).
    static qint64 Remaining(QIODevice* device);
    static QByteArray Read(QIODevice* device, qint64 count);
    static quint8 ReadU8(QIODevice* device);
    static quint16 ReadU16(QIODevice* device);
    static qint16 ReadI16(QIODevice* device) { return qint16(ReadU16(device)); }
    static qint32 ReadI32(QIODevice* device);
    static qint64 ReadI64(QIODevice* device);
    static double ReadDouble(QIODevice* device);
    static float ReadSingle(QIODevice* device);

    static void Write(QIODevice* device, const QByteArray& bytes);
    static void WriteI32(QIODevice* device, qint32 value);

    // Little-endian appends to a buffer that is written in one piece.
    static void AppendU8(QByteArray& out, quint8 value) { out.append(char(value)); }
    static void AppendU16(QByteArray& out, quint16 value);
    static void AppendI32(QByteArray& out, qint32 value);
    static void AppendI64(QByteArray& out, qint64 value);
    static void AppendDouble(QByteArray& out, double value);
    static void AppendSingle(QByteArray& out, float value);

    // Empties the device after a failed write: a file is cut to size 0, a
    // buffer loses its bytes; any other device is only moved to its start.
    static void Truncate(QIODevice* device);

    [[noreturn]] static void ReadError();
    [[noreturn]] static void WriteError();
};
