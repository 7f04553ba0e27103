#pragma once

#include <QString>

// Where a DBName points: a file this machine opens through the embedded
// engine, or a database a Firebird server opens on its own file system,
// written "host:path" or "host/port:path". A name whose part before the first
// ':' is a host, optionally with "/port", and holds no other '/' is remote;
// every other name is a local file.
class TDatabaseName {
  public:
    explicit TDatabaseName(const QString& dbName);

    bool IsRemote() const { return !FHost.isEmpty(); }
    // Empty for a local file.
    QString Host() const { return FHost; }
    // 0 when the name gives none (the server's default port).
    int Port() const { return FPort; }
    // The file on the server for a remote name, the name itself otherwise.
    QString Path() const { return FPath; }
    // The folder of Path(), with its trailing '/'; empty for a bare name.
    QString Folder() const { return FPath.left(FPath.lastIndexOf(QLatin1Char('/')) + 1); }
    // "host[/port]:service_mgr", the server's service manager; empty for a
    // local file.
    QString ServiceManager() const;
    // The same server with another file on it: "host[/port]:path".
    QString OnSameServer(const QString& serverPath) const;

  private:
    QString ServerPrefix() const;

    QString FHost;
    int FPort = 0;
    QString FPath;
};
