#include "platform/os/TRuntimeFolder.h"

#include <QDir>
#include <QFileInfo>
#include <unistd.h>

QString TRuntimeFolder::Path() {
    // A runtime folder handed down from another user's session (after su or
    // setpriv) is not this user's to write in.
    const QFileInfo runtime(qEnvironmentVariable("XDG_RUNTIME_DIR"));
    if (!runtime.filePath().isEmpty() && runtime.isDir() && runtime.ownerId() == ::geteuid())
        return runtime.absoluteFilePath();
    return QDir::tempPath();
}

QString TRuntimeFolder::UserFileName(const QString& name, const QString& folder) {
    return QDir(folder).filePath(name + QLatin1Char('-') + QString::number(::geteuid()));
}
