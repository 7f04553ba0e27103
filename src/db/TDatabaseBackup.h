#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

class TBusyIndicator;
class TDatabase;

// Copies of the closed database file: the daily copy made on connecting, a
// backup on demand and a restore from a chosen copy. Every copy of a local
// database is a byte-for-byte copy of the file. A database on a server is
// never copied as a file: its copies go through the server's own backup and
// restore service, and the backup files lie on the server's file system.
class TDatabaseBackup {
  public:
    TDatabaseBackup(TDatabase& database, const QString& programFolder, TBusyIndicator* busy);

    QString DailyBackupFile() const {
        return FProgramFolder + QStringLiteral("default.backup.fdb");
    }

    // The database is on a server (a remote DBName).
    bool IsOnServer() const;
    // The daily copy of a database on a server, on the server beside the
    // database: "default.backup.fbk".
    QString DailyServerBackupFile() const;
    // The server's copy of the database a restore replaces, beside the
    // database on the server: "database.tmp.fbk".
    QString ServerSafetyBackupFile() const;
    // Marks in the program folder the day this workstation last made the
    // daily copy of a server's database.
    QString DailyServerBackupStamp() const {
        return FProgramFolder + QStringLiteral("default.backup.server");
    }
    // The output lines of the server's backup service of the last operation.
    QStringList ServiceLines() const { return FServiceLines; }

    // Copies Source to Target, both opened exclusively, while the busy notice
    // shows Caption.
    void CopyDataBaseFile(const QString& source, const QString& target, const QString& caption);
    // The file exists and was last written today (local time).
    static bool IsBackupOfToday(const QString& fileName, const QDate& today = QDate::currentDate());
    // Opens and closes the connection once to prove the file is usable and
    // free, then copies it to the daily file unless that dates from today.
    void DailyBackup(const QDate& today = QDate::currentDate());
    // Checks the connection is closed and the file exists, then copies it;
    // for a database on a server, the server's backup service writes the
    // backup to fileName, a file of the server.
    void CopyClosedDatabase(const QString& fileName);
    // Puts a chosen copy in place of the database file, keeping the previous
    // file as "database.tmp" beside it; returns the database file's full name.
    // Refused while any program uses the database, and for a file that is
    // not a database the engine opens whole. For a database on a server,
    // the server's restore service replaces the database from chosenFile, a
    // backup file of the server, after keeping the database as
    // ServerSafetyBackupFile(), and returns DBName; a restore that leaves
    // the database missing or shut down puts it back from that copy and
    // raises an error saying so.
    QString Restore(const QString& chosenFile);

    // "backup yyyy-mm-dd.fbk" for the save dialog.
    static QString DefaultBackupName(const QDate& today = QDate::currentDate());
    // Appends ".fbk" unless the name already ends so, in any case.
    static QString WithBackupExtension(const QString& fileName);

  private:
    void ServerBackup(const QString& serverFile, const QString& caption);
    void DailyServerBackup(const QDate& today);
    void RefuseLiveServerTarget(const QString& target) const;
    QString RestoreOnServer(const QString& chosenFile);
    void ServerRestore(const QString& serverFile, const QString& caption);
    bool ServerDatabaseOnline();
    [[noreturn]] void PutBackAfterFailedRestore(const QString& chosenFile, bool kept);
    void EnsureClosedAndPresent();
    void RefuseLiveTarget(const QString& target, bool dailyCopy) const;
    void CheckChosenCopy(const QString& chosenFile, const QString& dbFile) const;
    void VerifyDatabase(const QString& copied, const QString& chosenFile) const;
    QString KeepPreviousSafetyCopy(const QString& safetyCopy);

    TDatabase& FDatabase;
    QString FProgramFolder;
    TBusyIndicator* FBusy;
    QStringList FServiceLines;
};
