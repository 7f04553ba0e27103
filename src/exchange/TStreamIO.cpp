/*
 * Implements the little-endian reads and writes on a QIODevice. Every read checks Remaining before
 * touching the device, and every fixed-size read goes through ReadLE; writes either append to a
 * QByteArray with AppendLE and then go out through Write in one call, or fail through WriteError.
 * Truncate is the cleanup a writer calls after such a failure.
 */
#include "exchange/TStreamIO.h"

#include "base/EError.h"

#include <QBuffer>
#include <QFileDevice>
#include <QtEndian>
#include <bit>

void TStreamIO::ReadError() {
    throw EError(QStringLiteral("Stream read error"), QStringLiteral("EReadError"));
}

void TStreamIO::WriteError() {
    throw EError(QStringLiteral("Stream write error"), QStringLiteral("EWriteError"));
}

qint64 TStreamIO::Remaining(QIODevice* device) {
    // A sequential device has no size, so only its buffered bytes count; a read longer than what
    // has arrived so far fails.
    if (device->isSequential())
        return device->bytesAvailable();
    // qMax keeps a position past the end from giving a negative count.
    return qMax<qint64>(0, device->size() - device->pos());
}

QByteArray TStreamIO::Read(QIODevice* device, qint64 count) {
    // The count is checked before read allocates anything, so a bogus length fails without
    // reserving memory.
    if (count < 0 || count > Remaining(device))
        ReadError();
    if (count == 0)
        return QByteArray();
    QByteArray bytes = device->read(count);
    // A device that returns fewer bytes than it reported still fails.
    if (bytes.size() != count)
        ReadError();
    return bytes;
}

namespace {

template <typename T> T ReadLE(QIODevice* device) {
    char raw[sizeof(T)];
    if (TStreamIO::Remaining(device) < qint64(sizeof(T)) ||
        device->read(raw, sizeof(T)) != qint64(sizeof(T)))
        TStreamIO::ReadError();
    // qFromLittleEndian gives the same value on any host byte order.
    return qFromLittleEndian<T>(raw);
}

template <typename T> void AppendLE(QByteArray& out, T value) {
    char raw[sizeof(T)];
    qToLittleEndian<T>(value, raw);
    out.append(raw, sizeof(T));
}

} // namespace

quint8 TStreamIO::ReadU8(QIODevice* device) {
    return ReadLE<quint8>(device);
}

quint16 TStreamIO::ReadU16(QIODevice* device) {
    return ReadLE<quint16>(device);
}

qint32 TStreamIO::ReadI32(QIODevice* device) {
    return ReadLE<qint32>(device);
}

qint64 TStreamIO::ReadI64(QIODevice* device) {
    return ReadLE<qint64>(device);
}

double TStreamIO::ReadDouble(QIODevice* device) {
    // bit_cast keeps the 8 bytes as an IEEE double bit pattern; no numeric conversion takes place.
    return std::bit_cast<double>(ReadLE<quint64>(device));
}

float TStreamIO::ReadSingle(QIODevice* device) {
    return std::bit_cast<float>(ReadLE<quint32>(device));
}

void TStreamIO::Write(QIODevice* device, const QByteArray& bytes) {
    // An empty array returns before the device is touched, so it never raises.
    if (bytes.isEmpty())
        return;
    if (device->write(bytes) != bytes.size())
        WriteError();
}

void TStreamIO::WriteI32(QIODevice* device, qint32 value) {
    QByteArray bytes;
    // Building the value in a buffer first lets Write check the whole write with one size
    // comparison.
    AppendI32(bytes, value);
    Write(device, bytes);
}

void TStreamIO::AppendU16(QByteArray& out, quint16 value) {
    AppendLE(out, value);
}

void TStreamIO::AppendI32(QByteArray& out, qint32 value) {
    AppendLE(out, value);
}

void TStreamIO::AppendI64(QByteArray& out, qint64 value) {
    AppendLE(out, value);
}

void TStreamIO::AppendDouble(QByteArray& out, double value) {
    AppendLE(out, std::bit_cast<quint64>(value));
}

void TStreamIO::AppendSingle(QByteArray& out, float value) {
    AppendLE(out, std::bit_cast<quint32>(value));
}

void TStreamIO::Truncate(QIODevice* device) {
    // A null or closed device is left as it is.
    if (!device || !device->isOpen())
        return;
    if (auto* buffer = qobject_cast<QBuffer*>(device)) {
        // The position is reset before the bytes are cleared so it never points past the emptied
        // buffer.
        buffer->seek(0);
        buffer->buffer().clear();
        return;
    }
    if (auto* file = qobject_cast<QFileDevice*>(device)) {
        file->resize(0);
        file->seek(0);
        return;
    }
    // A sequential device cannot seek and is left untouched.
    if (!device->isSequential())
        device->seek(0);
}
