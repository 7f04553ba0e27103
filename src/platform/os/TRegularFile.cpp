#include "platform/os/TRegularFile.h"

#include "base/EError.h"

#include <QFile>
#include <QFileInfo>

// The limit in bytes, and in gibibytes or mebibytes when it is a whole
// number of them.
QString TRegularFile::TooLarge(qint64 maxSize) {
    constexpr qint64 kMiB = qint64(1) << 20;
    constexpr qint64 kGiB = qint64(1) << 30;
    QString limit = QStringLiteral("%1 bytes").arg(maxSize);
    if (maxSize >= kGiB && maxSize % kGiB == 0)
        limit += QStringLiteral(" (%1 GiB)").arg(maxSize / kGiB);
    else if (maxSize >= kMiB && maxSize % kMiB == 0)
        limit += QStringLiteral(" (%1 MiB)").arg(maxSize / kMiB);
    return QStringLiteral("The file is larger than the limit of %1.").arg(limit);
}

void TRegularFile::RaiseOpenError(const QString& fileName, const QString& reason) {
    throw EError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, reason),
                 QStringLiteral("EFOpenError"));
}

QString TRegularFile::Refusal(const QString& fileName, qint64 maxSize) {
    const QFileInfo info(fileName);
    if (!info.exists())
        return QString();
    if (!info.isFile())
        return QStringLiteral("Not a regular file");
    if (maxSize != kNoLimit && info.size() > maxSize)
        return TooLarge(maxSize);
    return QString();
}

void TRegularFile::Check(const QString& fileName, qint64 maxSize) {
    const QString reason = Refusal(fileName, maxSize);
    if (!reason.isEmpty())
        RaiseOpenError(fileName, reason);
}

QByteArray TRegularFile::ReadAll(const QString& fileName, qint64 maxSize) {
    Check(fileName, maxSize);
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        RaiseOpenError(fileName, file.errorString());
    // The buffer starts at the size the file has and one byte more, which
    // tells a file that grew; it grows while the file does, up to one byte
    // beyond the limit.
    const qint64 ceiling = maxSize + 1;
    QByteArray bytes(qMin(file.size() + 1, ceiling), Qt::Uninitialized);
    qint64 filled = 0;
    while (true) {
        if (filled == bytes.size()) {
            if (filled == ceiling)
                break;
            bytes.resize(qMin(2 * filled, ceiling));
        }
        const qint64 got = file.read(bytes.data() + filled, bytes.size() - filled);
        if (got < 0)
            throw EError(
                QStringLiteral("Read error on file \"%1\". %2").arg(fileName, file.errorString()),
                QStringLiteral("EReadError"));
        if (got == 0)
            break;
        filled += got;
    }
    if (filled > maxSize)
        RaiseOpenError(fileName, TooLarge(maxSize));
    bytes.truncate(filled);
    return bytes;
}
