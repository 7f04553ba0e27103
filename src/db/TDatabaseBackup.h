#pragma once

#include <QDate>
#include <QString>

class TBusyIndicator;
class TDatabase;

// Copies of the closed database file: the daily copy made on connecting, a
// backup on demand and a restore from a chosen copy. Every copy is a
// byte-for-byte copy of the file.
class TDatabaseBackup {
  public:
    TDatabaseBackup(TDatabase& database, const QString& programFolder, TBusyIndicator* busy);

    QString DailyBackupFile() const {
        return FProgramFolder + QStringLiteral("default.backup.fdb");
    }

    // Copies Source to Target, both opened exclusively, while the busy notice
    // shows Caption.
    void CopyDataBaseFile(const QString& source, const QString& target, const QString& caption);
    // The file exists and was last written today (local time).
    static bool IsBackupOfToday(const QString& fileName, const QDate& today = QDate::currentDate());
    // Opens and closes the connection once to prove the file is usable and
    // free, then copies it to the daily file unless that dates from today.
    void DailyBackup(const QDate& today = QDate::currentDate());
    // Checks the connection is closed and the file exists, then copies it.
    void CopyClosedDatabase(const QString& fileName);
    // Puts a chosen copy in place of the database file, keeping the previous
    // file as "database.tmp" beside it; returns the database file's full name.
    // Refused while any program uses the database, and for a file that is
    // not a database the engine opens whole.
    QString Restore(const QString& chosenFile);

    // "backup yyyy-mm-dd.fbk" for the save dialog.
    static QString DefaultBackupName(const QDate& today = QDate::currentDate());
    // Appends ".fbk" unless the name already ends so, in any case.
    static QString WithBackupExtension(const QString& fileName);

  private:
    void EnsureClosedAndPresent();
    void RefuseLiveTarget(const QString& target, bool dailyCopy) const;
    void CheckChosenCopy(const QString& chosenFile, const QString& dbFile) const;
    void VerifyDatabase(const QString& copied, const QString& chosenFile) const;
    QString KeepPreviousSafetyCopy(const QString& safetyCopy);

    TDatabase& FDatabase;
    QString FProgramFolder;
    TBusyIndicator* FBusy;
};
