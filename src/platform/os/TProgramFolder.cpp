/*
 * Finds the running executable's folder through the /proc/self/exe link and puts it in front of
 * file names that carry no folder.
 */
#include "platform/os/TProgramFolder.h"

#include <QFileInfo>

QString TProgramFolder::Path() {
    const QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    QString folder = QFileInfo(exe).absolutePath();
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

QString TProgramFolder::Complete(const QString& fileName, const QString& folder) {
    const qsizetype slash = fileName.lastIndexOf(QLatin1Char('/'));
    const QString folderPart = slash < 0 ? QString() : fileName.left(slash + 1);
    // Any slash makes the name keep its own folder: "data/x.ini" and "/etc/x.ini" come back
    // unchanged, while "x.ini" becomes folder + "x.ini".
    if (!folderPart.trimmed().isEmpty())
        return fileName;
    return folder + fileName;
}
