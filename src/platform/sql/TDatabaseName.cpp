/*
 * Splits a DBName of the form "host:path" or "host/port:path" into host, port and path; any other
 * name stays whole as a local path with an empty host. The helpers rebuild "host[/port]:" from the
 * parts.
 */
#include "platform/sql/TDatabaseName.h"

#include <QRegularExpression>

TDatabaseName::TDatabaseName(const QString& dbName) : FPath(dbName) {
    // For "srv/3050:/data/x.fdb" the captures are "srv", "3050" and "/data/x.fdb"; "/data/x.fdb"
    // does not match, because the host part may hold no '/'.
    static const QRegularExpression remote(QStringLiteral("^([^/:\\s]+)(?:/(\\d{1,5}))?:(.+)$"));
    const QRegularExpressionMatch match = remote.match(dbName);
    if (!match.hasMatch())
        return;
    const int port = match.captured(2).isEmpty() ? 0 : match.captured(2).toInt();
    // A port above 65535 leaves the whole text as a local path.
    if (port > 65535)
        return;
    FHost = match.captured(1);
    FPort = port;
    FPath = match.captured(3);
}

QString TDatabaseName::ServerPrefix() const {
    if (FPort == 0)
        return FHost + QLatin1Char(':');
    return QStringLiteral("%1/%2:").arg(FHost).arg(FPort);
}

QString TDatabaseName::ServiceManager() const {
    return IsRemote() ? ServerPrefix() + QStringLiteral("service_mgr") : QString();
}

QString TDatabaseName::OnSameServer(const QString& serverPath) const {
    return IsRemote() ? ServerPrefix() + serverPath : serverPath;
}
