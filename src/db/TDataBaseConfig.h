#pragma once

#include <QString>

class TDatabase;

// The settings of database.ini: the connection, the catalogue server's
// connection string and the backup folder. The file is only read.
class TDataBaseConfig {
  public:
    static QString DefaultUDBConnString();

    // Reads every key of [DATABASE] into the connection, then [UDB] ConnStr
    // and [BACKUP] BackupPath. A missing file, section or key gives the
    // default; any failure raises "Config file [%s] load are failed!" with the
    // failure as its cause, a database.ini that is no regular file (a folder,
    // a pipe, which is not opened) or larger than a settings file among them.
    static void LoadDataBaseConfig(const QString& programFolder, TDatabase& database,
                                   QString& udbConnString, QString& backUpPath);
};
