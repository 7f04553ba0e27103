#include "platform/os/TAtomicFile.h"

#include "base/EError.h"
#include "base/TException.h"
#include "platform/os/TDatabaseFile.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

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

QString SystemReason() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

void RefuseTarget(const QString& fileName, const TAtomicFile::TOptions& options) {
    const QFileInfo info(fileName);
    if (info.exists() && !info.isFile())
        throw EError(
            QStringLiteral("Cannot create file \"%1\". It exists and is not a regular file.")
                .arg(fileName),
            QStringLiteral("EFCreateError"));
    if (info.exists() && !options.ReplaceDatabaseFile && TDatabaseFile::HasHeader(fileName))
        throw EError(QStringLiteral("Cannot create file \"%1\". It holds a database, which this "
                                    "file must not replace.")
                         .arg(fileName),
                     QStringLiteral("EFCreateError"));
}

QString PartialPrefix(const QFileInfo& target) {
    return QStringLiteral(".") + target.fileName() + QStringLiteral(".partial-");
}

// A writer holds a lock on its temporary file while it writes; one that can
// be locked was left by a writer that is gone.
void RemoveStalePartials(const QFileInfo& target) {
    const QDir folder = target.absoluteDir();
    const QStringList partials = folder.entryList({PartialPrefix(target) + QLatin1Char('*')},
                                                  QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : partials) {
        QFile partial(folder.filePath(name));
        if (!partial.open(QIODevice::ReadOnly))
            continue;
        if (::flock(partial.handle(), LOCK_EX | LOCK_NB) == 0)
            partial.remove();
    }
}

// The target keeps its permissions; a new file gets those a new file of the
// user gets.
void SetPermissions(const QString& temporary, const QFileInfo& target) {
    mode_t mode = 0;
    if (target.exists()) {
        struct stat st {};
        if (::stat(QFile::encodeName(target.absoluteFilePath()).constData(), &st) == 0)
            mode = st.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    ::chmod(QFile::encodeName(temporary).constData(), mode);
}

// The rename is made durable by syncing the folder that holds the name.
void SyncFolder(const QFileInfo& target) {
    const int folder = ::open(QFile::encodeName(target.absolutePath()).constData(),
                              O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return;
    ::fsync(folder);
    ::close(folder);
}

} // namespace

// A device may take part of the bytes (a file system that fills up takes
// what fits); writing the rest then fails with the cause.
void TAtomicFile::WriteAll(QIODevice& device, QByteArrayView data) {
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

void TAtomicFile::Save(const QString& fileName, const std::function<void(QIODevice&)>& write,
                       const TOptions& options) {
    RefuseTarget(fileName, options);
    const QFileInfo target(fileName);
    RemoveStalePartials(target);
    // The temporary file gives a fresh name, removed again unless renamed;
    // the bytes go through an unbuffered handle of their own, so that every
    // write reaches the file at once and reports its own failure.
    QTemporaryFile name(target.absoluteDir().filePath(PartialPrefix(target) + "XXXXXX"));
    if (!name.open())
        throw EError(
            QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, name.errorString()),
            QStringLiteral("EFCreateError"));
    QFile file(name.fileName());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        throw EError(
            QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, file.errorString()),
            QStringLiteral("EFCreateError"));
    ::flock(file.handle(), LOCK_EX | LOCK_NB);
    try {
        write(file);
    } catch (const TException&) {
        // A failure of the file itself is told with the file's name and its
        // cause, the writer's own account inside; any other (a table the
        // format cannot hold) passes as it came.
        if (file.error() == QFileDevice::NoError)
            throw;
        throw TException(
            QStringLiteral("Write error on file \"%1\". %2").arg(fileName, file.errorString()));
    }
    if (::fsync(file.handle()) != 0)
        throw TException(
            QStringLiteral("Write error on file \"%1\". %2").arg(fileName, SystemReason()));
    SetPermissions(name.fileName(), target);
    file.close();
    if (options.BeforeReplace)
        options.BeforeReplace(name.fileName());
    if (::rename(QFile::encodeName(name.fileName()).constData(),
                 QFile::encodeName(target.absoluteFilePath()).constData()) != 0)
        throw EError(QStringLiteral("Cannot save file \"%1\". %2").arg(fileName, SystemReason()),
                     QStringLiteral("EWriteError"));
    name.setAutoRemove(false);
    SyncFolder(target);
}
