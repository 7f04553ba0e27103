#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class TDatabase;

// The engine's own backup and restore of a database on a Firebird server,
// run by the server's service manager as "gbak -se" runs them: the database
// and the backup file are both files of the server, named as the server sees
// them. Nothing is copied over the network.
class TBackupService {
  public:
    using TLineHandler = std::function<void(const QString&)>;

    // The server, login and client library of a connection whose DBName is
    // remote; the connection itself is not used.
    explicit TBackupService(const TDatabase& database);

    // Writes the backup of the database to serverFile; returns the service's
    // verbose lines, each also handed to onLine as it arrives. A failure
    // raises EError "EDatabaseError" with the engine's message.
    QStringList Backup(const QString& serverFile, const TLineHandler& onLine = {}) const;
    // Replaces the database with the one restored from serverFile; refused
    // by the engine while anybody is attached to the database.
    QStringList Restore(const QString& serverFile, const TLineHandler& onLine = {}) const;

  private:
    QStringList Run(const QByteArray& request, const TLineHandler& onLine) const;

    QString FLibraryName;
    QString FUserName;
    QString FPassword;
    QString FServiceManager;
    QString FServerPath;
};
