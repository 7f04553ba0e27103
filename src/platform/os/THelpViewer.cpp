#include "platform/os/THelpViewer.h"

#include <QProcess>
#include <QStandardPaths>

namespace {
const QString kHelpMimeType = QStringLiteral("application/vnd.ms-htmlhelp");
constexpr int kQueryTimeoutMs = 5000;
} // namespace

QString THelpViewer::DesktopAssociation() {
    const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (xdgMime.isEmpty())
        return QString();
    QProcess query;
    query.start(xdgMime, {QStringLiteral("query"), QStringLiteral("default"), kHelpMimeType});
    if (!query.waitForFinished(kQueryTimeoutMs) || query.exitStatus() != QProcess::NormalExit ||
        query.exitCode() != 0) {
        query.kill();
        query.waitForFinished();
        return QString();
    }
    return QString::fromLocal8Bit(query.readAllStandardOutput()).trimmed();
}

QString THelpViewer::DirectViewer() {
    return QStandardPaths::findExecutable(QStringLiteral("xchm"));
}

THelpViewer::TWay THelpViewer::Choose(const QString& association, const QString& directViewer) {
    if (!association.isEmpty())
        return TWay::Desktop;
    if (!directViewer.isEmpty())
        return TWay::Direct;
    return TWay::None;
}

bool THelpViewer::Open(const QString& fileName, const DesktopOpener& desktopOpener) {
    // The desktop's opener reports success as soon as it starts, whether or
    // not anything shows the file, so it is used only when an application is
    // associated with the file's type.
    const QString viewer = DirectViewer();
    switch (Choose(DesktopAssociation(), viewer)) {
    case TWay::Desktop:
        return desktopOpener(fileName);
    case TWay::Direct:
        return QProcess::startDetached(viewer, {fileName});
    case TWay::None:
        break;
    }
    return false;
}
