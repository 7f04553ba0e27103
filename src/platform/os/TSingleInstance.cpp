#include "platform/os/TSingleInstance.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

TSingleInstance::TSingleInstance(const QString& name, const QString& folder)
    : FFileName(QDir(folder).filePath(name)) {}

TSingleInstance::~TSingleInstance() {
    if (FHandle >= 0)
        ::close(FHandle);
}

QString TSingleInstance::DefaultFolder() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return runtime.isEmpty() ? QDir::tempPath() : runtime;
}

bool TSingleInstance::Acquire() {
    if (FHandle >= 0)
        return true;
    const int handle =
        ::open(QFile::encodeName(FFileName).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (handle < 0)
        return false;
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
