#pragma once

#include <QObject>
#include <QString>
#include <functional>

class QAction;
class QMenu;
class TBusyIndicator;
class TDatabase;
class TDatabaseName;

// The main window's connection and backup commands: "Connect",
// "Disconnect", "Backup database..." and "Restore database...", the settings
// of database.ini they work with and the daily copy made on connecting.
class TConnectionCommands : public QObject {
    Q_OBJECT
  public:
    struct TContext {
        TDatabase& Database;
        // Shows the notice over the journal while a copy of the file runs.
        TBusyIndicator* Busy = nullptr;
        // The folder of database.ini and the daily copy, with a trailing "/".
        QString ProgramFolder;
        // Runs after the connection opened (true) or closed (false), so that
        // the window loads or lets go of what it shows from the database.
        std::function<void(bool connected)> ConnectionChanged;
        std::function<void()> UpdateView;
    };

    TConnectionCommands(const TContext& context, QObject* parent);

    // "Connect" and "Disconnect", for the File menu.
    void FillFileMenu(QMenu& menu);
    // "Backup database..." and "Restore database...".
    void FillBackupsMenu(QMenu& menu);
    // Connecting is offered while disconnected; copies of the file are made
    // only while nothing holds it open.
    void UpdateActions();

    void LoadDataBaseConfig();
    // "Connect" opens; any other sender closes. The window is brought in
    // line with the outcome in every case, also when a step fails.
    void ConnectionState(QObject* sender);
    void DailyBackup();
    void BackupDataBase(const QString& fileName);

    QString UDBConnString() const { return FUDBConnString; }
    QString BackUpPath() const { return FBackUpPath; }

  public slots:
    void mmBackupDBClick();
    void mmRestoreClick();

  private:
    // A database on a server is backed up and restored by the server's own
    // service, from and to files of the server, and the user is told so.
    void BackupOnServer(const TDatabaseName& name, const QString& proposed);
    void RestoreOnServer(const TDatabaseName& name);
    QString AskServerFile(const TDatabaseName& name, const QString& title, const QString& label,
                          const QString& proposed) const;
    TContext FContext;
    QString FUDBConnString;
    QString FBackUpPath;
    QAction* mmConnect = nullptr;
    QAction* mmDisconnect = nullptr;
    QAction* mmBackupDB = nullptr;
    QAction* mmRestore = nullptr;
};
