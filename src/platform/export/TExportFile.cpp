#include "platform/export/TExportFile.h"

#include "base/TException.h"

#include <QBuffer>
#include <QFileInfo>
#include <QSaveFile>

namespace {

// The device's account of its failure. A device that failed without saying
// why reports the text every device starts with; that text names no cause,
// so the numbers stand in for it.
QString Reason(const QIODevice& device, qint64 written, qint64 wanted) {
    static const QString unset = QBuffer().errorString();
    const QString reason = device.errorString();
    if (!reason.isEmpty() && reason != unset)
        return reason;
    if (written < 0)
        return QStringLiteral("The device refused the data.");
    return QStringLiteral("The device took none of the last %1 bytes.").arg(wanted);
}

void RefuseOtherThanRegularFile(const QString& fileName) {
    const QFileInfo info(fileName);
    if (info.exists() && !info.isFile())
        throw TException(
            QStringLiteral("Cannot create file \"%1\". It exists and is not a regular file.")
                .arg(fileName));
}

} // namespace

// A device may take part of the bytes (a file system that fills up takes
// what fits); writing the rest then fails with the cause.
void TExportFile::WriteAll(QIODevice& device, QByteArrayView data) {
    if (!device.isOpen() || !device.isWritable())
        throw TException(QStringLiteral("Write error. The output is not open for writing."));
    qint64 done = 0;
    while (done < data.size()) {
        const qint64 written = device.write(data.data() + done, data.size() - done);
        if (written <= 0)
            throw TException(
                QStringLiteral("Write error. %1").arg(Reason(device, written, data.size() - done)));
        done += written;
    }
}

void TExportFile::Save(const QString& fileName, const std::function<void(QIODevice&)>& write) {
    RefuseOtherThanRegularFile(fileName);
    // Unbuffered, every write reaches the file at once and reports its own
    // failure: a buffer written out when the file closes may fail unseen.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw TException(
            QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, file.errorString()));
    try {
        write(file);
    } catch (const TException&) {
        // A failure of the file itself is told with the file's name; any
        // other (a table the format cannot hold) passes as it came.
        const bool fileFailed = file.error() != QFileDevice::NoError;
        const QString reason = file.errorString();
        file.cancelWriting();
        if (!fileFailed)
            throw;
        throw TException(QStringLiteral("Write error on file \"%1\". %2").arg(fileName, reason));
    }
    if (!file.commit())
        throw TException(
            QStringLiteral("Cannot save file \"%1\". %2").arg(fileName, file.errorString()));
}
