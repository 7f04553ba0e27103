/*
 * Holds a per-user lock file open with an exclusive flock for the life of the object; closing the
 * descriptor in the destructor releases the lock. Once Acquire has succeeded, further calls return
 * true without opening the file again.
 */
#include "platform/os/TSingleInstance.h"

#include "platform/os/TRuntimeFolder.h"

#include <QFile>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

TSingleInstance::TSingleInstance(const QString& name, const QString& folder)
    : FFileName(TRuntimeFolder::UserFileName(name, folder)) {}

TSingleInstance::~TSingleInstance() {
    if (FHandle >= 0)
        ::close(FHandle);
}

QString TSingleInstance::DefaultFolder() {
    return TRuntimeFolder::Path();
}

bool TSingleInstance::Acquire() {
    if (FHandle >= 0)
        return true;
    const int handle =
        ::open(QFile::encodeName(FFileName).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (handle < 0)
        return false;
    // LOCK_NB makes a lock held by another process fail at once instead of waiting; the descriptor
    // is closed so it does not stay open.
    if (::flock(handle, LOCK_EX | LOCK_NB) != 0) {
        ::close(handle);
        return false;
    }
    FHandle = handle;
    return true;
}

bool TSingleInstance::DebuggerAttached() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("TracerPid:"))
            return line.mid(10).trimmed().toInt() != 0;
    return false;
}
