#include "platform/os/TDatabaseFile.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

namespace {
constexpr int kHeaderBytes = 20;
constexpr quint8 kHeaderPageType = 1;
constexpr quint16 kEngineOdsFlag = 0x8000;
} // namespace

// Byte 0 is the page type, bytes 16-17 the page size and bytes 18-19 the
// structure's version with the engine's flag, all little-endian.
bool TDatabaseFile::HasHeader(const QString& fileName) {
    const QFileInfo info(fileName);
    if (!info.isFile() || info.size() < kHeaderBytes)
        return false;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray header = file.read(kHeaderBytes);
    if (header.size() != kHeaderBytes || quint8(header.at(0)) != kHeaderPageType)
        return false;
    const quint16 pageSize = qFromLittleEndian<quint16>(header.constData() + 16);
    const quint16 ods = qFromLittleEndian<quint16>(header.constData() + 18);
    const bool powerOfTwo = pageSize >= 1024 && (pageSize & (pageSize - 1)) == 0;
    return powerOfTwo && (ods & kEngineOdsFlag) != 0 && info.size() >= pageSize;
}
