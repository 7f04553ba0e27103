/*
 * Loads the connection settings from database.ini in the program folder into a TDatabase and two
 * output strings. ApplyDatabaseSection reads every key of the DATABASE section, each with a
 * fallback used when the key is absent, and rejects an SQL dialect outside 1 to 3 before assigning
 * it. LoadDataBaseConfig then reads the UDB connection string, falling back to
 * DefaultUDBConnString, and the backup path, falling back to a Backups folder under the program
 * folder. Every failure inside is replaced by one exception that names the file.
 */
#include "db/TDataBaseConfig.h"

#include "base/EError.h"
#include "base/TException.h"
#include "platform/os/TIniFile.h"
#include "platform/sql/TDatabase.h"

namespace {

const QString kDatabase = QStringLiteral("DATABASE");

// Fields are assigned one by one as they are read, so a failure partway, such as a bad dialect,
// leaves the earlier fields already changed on the database.
void ApplyDatabaseSection(const TIniFile& ini, const QString& programFolder, TDatabase& db) {
    db.AutoReconnect = ini.ReadBool(kDatabase, QStringLiteral("AutoReconnect"), false);
    db.AliasName = ini.ReadString(kDatabase, QStringLiteral("AliasName"), QString());
    db.BlobSwapActive = ini.ReadBool(kDatabase, QStringLiteral("BlobSwapSupport.Active"), false);
    db.BlobSwapAutoValidate =
        ini.ReadBool(kDatabase, QStringLiteral("BlobSwapSupport.AutoValidateSwap"), false);
    db.BlobSwapMinSize =
        ini.ReadInteger(kDatabase, QStringLiteral("BlobSwapSupport.MinBlobSizeToSwap"), 0);
    db.BlobSwapTables =
        ini.ReadString(kDatabase, QStringLiteral("BlobSwapSupport.Tables"), QString());
    db.CacheSchemaAutoLoad =
        ini.ReadBool(kDatabase, QStringLiteral("CacheSchemaOptions.AutoLoadFromFile"), false);
    db.CacheSchemaAutoSave =
        ini.ReadBool(kDatabase, QStringLiteral("CacheSchemaOptions.AutoSaveToFile"), false);
    db.CacheSchemaLocalFile =
        ini.ReadString(kDatabase, QStringLiteral("CacheSchemaOptions.LocalCacheFile"), QString());
    db.CacheSchemaValidateAfterLoad =
        ini.ReadBool(kDatabase, QStringLiteral("CacheSchemaOptions.ValidateAfterLoad"), true);
    db.CharSet = ini.ReadString(kDatabase, QStringLiteral("ConnectParams.CharSet"), QString());
    db.IsFirebird = ini.ReadBool(kDatabase, QStringLiteral("ConnectParams.IsFirebird"), true);
    db.RoleName = ini.ReadString(kDatabase, QStringLiteral("ConnectParams.RoleName"),
                                 QStringLiteral("SYSDBA"));
    db.Password = ini.ReadString(kDatabase, QStringLiteral("ConnectParams.Password"),
                                 QStringLiteral("quillfern"));
    db.UserName = ini.ReadString(kDatabase, QStringLiteral("ConnectParams.UserName"), QString());
    // The program folder is joined by plain concatenation, so it needs its trailing separator:
    // folder "app/" gives "app/database.fdb".
    db.DBName = ini.ReadString(kDatabase, QStringLiteral("DBName"),
                               programFolder + QStringLiteral("database.fdb"));
    // The embedded engine of this platform is reached through the client
    // library, which opens a local file in-process.
    db.LibraryName = ini.ReadString(kDatabase, QStringLiteral("LibraryName"),
                                    QStringLiteral("libfbclient.so.2"));
    db.SaveAliasParamsAfterConnect =
        ini.ReadBool(kDatabase, QStringLiteral("SaveAliasParamsAfterConnect"), true);
    const int dialect = ini.ReadInteger(kDatabase, QStringLiteral("SQLDialect"), 3);
    // The check comes before the assignment, so a dialect of 0 or 4 leaves SQLDialect as it was
    // and aborts the load.
    if (dialect < 1 || dialect > 3)
        throw EError(QStringLiteral("Invalid SQL dialect %1").arg(dialect),
                     QStringLiteral("EDatabaseError"));
    db.SQLDialect = dialect;
    db.SynchronizeTime = ini.ReadBool(kDatabase, QStringLiteral("SynchronizeTime"), true);
    db.Timeout = ini.ReadInteger(kDatabase, QStringLiteral("Timeout"), 0);
    db.WaitForRestoreConnect =
        ini.ReadInteger(kDatabase, QStringLiteral("WaitForRestoreConnect"), 0);
}

} // namespace

// This is the connection string that LoadDataBaseConfig falls back to when the UDB section has no
// ConnStr.
QString TDataBaseConfig::DefaultUDBConnString() {
    return QStringLiteral("Provider=SQLOLEDB.1;Password=wxkpt937;Persist Security Info=True;"
                          "User ID=udb_reader;Initial Catalog=udb;Data Source=udb-server;"
                          "Use Procedure for Prepare=1;Auto Translate=True;Packet Size=4096;"
                          "Workstation ID=SOFTWARE;Use Encryption for Data=False;"
                          "Tag with column collation when possible=False");
}

void TDataBaseConfig::LoadDataBaseConfig(const QString& programFolder, TDatabase& database,
                                         QString& udbConnString, QString& backUpPath) {
    const QString fileName = programFolder + QStringLiteral("database.ini");
    try {
        const TIniFile ini(fileName);
        ApplyDatabaseSection(ini, programFolder, database);
        udbConnString = ini.ReadString(QStringLiteral("UDB"), QStringLiteral("ConnStr"),
                                       DefaultUDBConnString());
        // The outputs are written in order, so a failure while reading the backup path leaves
        // udbConnString already set.
        backUpPath = ini.ReadString(QStringLiteral("BACKUP"), QStringLiteral("BackupPath"),
                                    programFolder + QStringLiteral("Backups/"));
    } catch (...) {
        // The catch-all also takes the dialect EError and any TIniFile failure, and replaces each
        // with this one exception naming the file.
        throw TException::CreateFmt(QStringLiteral("Config file [%s] load are failed!"),
                                    {fileName});
    }
}
