// The connection settings of database.ini: defaults, every key, names without
// regard to case, booleans written as integers, the failure message with its
// cause, and the completion of a bare database file name.

#include "TTestRegistry.h"

#include "base/TException.h"
#include "db/TDataBaseConfig.h"
#include "diag/TExceptionInfo.h"
#include "platform/os/TProgramFolder.h"
#include "platform/sql/TDatabase.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <sys/stat.h>

namespace {

// A program folder of its own, with a trailing "/", where a test writes its
// database.ini.
class TProgramDir {
  public:
    // QTemporaryDir gives its path without a trailing slash, so one is added here; the loader and
    // Defaults join names straight onto the folder, e.g. "/tmp/abc" becomes "/tmp/abc/" and then
    // "/tmp/abc/database.ini".
    QString Folder() const { return FDir.path() + QLatin1Char('/'); }
    QString SettingsFile() const { return Folder() + QStringLiteral("database.ini"); }
    // QVERIFY and QCOMPARE here return only from this helper; the calling test carries on but is
    // already marked failed.
    void WriteSettings(const QByteArray& text) const {
        QFile file(SettingsFile());
        // Truncate makes the file hold exactly the given text. Opening for writing also creates
        // the file, which is how an empty QByteArray still leaves an existing, empty database.ini.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // write returns the count of bytes written, so a short write fails here. An empty text
        // writes 0 bytes and still passes.
        QCOMPARE(file.write(text), text.size());
    }

  private:
    // The folder and everything written into it are removed when the TProgramDir is destroyed, so
    // each test starts from an empty program folder.
    QTemporaryDir FDir;
};

// Holds the three outputs that LoadDataBaseConfig fills: the database object, owned here on the
// heap, and the two strings from [UDB] and [BACKUP].
struct TSettings {
    std::unique_ptr<TDatabase> Database = std::make_unique<TDatabase>();
    QString UDBConnString;
    QString BackUpPath;
};

// Every value differs from its default, so that a value the loader does not
// set shows up as a wrong value rather than passing by coincidence.
void Poison(TSettings& settings) {
    // Each value is meant to differ from its entry in Defaults, e.g. SQLDialect 1 against 3 and
    // ValidateAfterLoad false against true.
    TDatabase& db = *settings.Database;
    db.AutoReconnect = true;
    db.AliasName = QStringLiteral("poison");
    db.BlobSwapActive = true;
    db.BlobSwapAutoValidate = true;
    db.BlobSwapMinSize = 99;
    db.BlobSwapTables = QStringLiteral("poison");
    db.CacheSchemaAutoLoad = true;
    db.CacheSchemaAutoSave = true;
    db.CacheSchemaLocalFile = QStringLiteral("poison");
    db.CacheSchemaValidateAfterLoad = false;
    db.CharSet = QStringLiteral("poison");
    db.IsFirebird = false;
    db.RoleName = QStringLiteral("poison");
    db.Password = QStringLiteral("poison");
    db.UserName = QStringLiteral("poison");
    db.DBName = QStringLiteral("poison");
    db.LibraryName = QStringLiteral("poison");
    db.SaveAliasParamsAfterConnect = false;
    db.SQLDialect = 1;
    db.SynchronizeTime = false;
    db.Timeout = 99;
    db.WaitForRestoreConnect = 99;
    settings.UDBConnString = QStringLiteral("poison");
    settings.BackUpPath = QStringLiteral("poison");
}

std::unique_ptr<TSettings> Load(const QString& folder) {
    auto settings = std::make_unique<TSettings>();
    // Poisoning comes before loading, so a key the loader leaves untouched keeps "poison" or 99
    // and fails its comparison.
    Poison(*settings);
    // Any exception, of any type, is turned into a test failure rather than escaping the test
    // function.
    try {
        TDataBaseConfig::LoadDataBaseConfig(folder, *settings->Database, settings->UDBConnString,
                                            settings->BackUpPath);
    } catch (...) {
        // qFail records the failure with the exception's message but does not leave this function.
        // The explicit nullptr return therefore matters: callers check it with QVERIFY(loaded)
        // before using the result.
        QTest::qFail(qPrintable(QStringLiteral("loading failed: ") +
                                TExceptionInfo(std::current_exception()).Message()),
                     __FILE__, __LINE__);
        return nullptr;
    }
    return settings;
}

// Every setting under the name of its key ("SECTION/Key").
QVariantMap Values(const TSettings& settings) {
    // Values and Defaults must use exactly the same key set, because CompareValues compares keys()
    // first. QVariantMap keeps its keys sorted, so the order written here does not matter.
    const TDatabase& db = *settings.Database;
    return {
        {QStringLiteral("DATABASE/AutoReconnect"), db.AutoReconnect},
        {QStringLiteral("DATABASE/AliasName"), db.AliasName},
        {QStringLiteral("DATABASE/BlobSwapSupport.Active"), db.BlobSwapActive},
        {QStringLiteral("DATABASE/BlobSwapSupport.AutoValidateSwap"), db.BlobSwapAutoValidate},
        {QStringLiteral("DATABASE/BlobSwapSupport.MinBlobSizeToSwap"), db.BlobSwapMinSize},
        {QStringLiteral("DATABASE/BlobSwapSupport.Tables"), db.BlobSwapTables},
        {QStringLiteral("DATABASE/CacheSchemaOptions.AutoLoadFromFile"), db.CacheSchemaAutoLoad},
        {QStringLiteral("DATABASE/CacheSchemaOptions.AutoSaveToFile"), db.CacheSchemaAutoSave},
        {QStringLiteral("DATABASE/CacheSchemaOptions.LocalCacheFile"), db.CacheSchemaLocalFile},
        {QStringLiteral("DATABASE/CacheSchemaOptions.ValidateAfterLoad"),
         db.CacheSchemaValidateAfterLoad},
        {QStringLiteral("DATABASE/ConnectParams.CharSet"), db.CharSet},
        {QStringLiteral("DATABASE/ConnectParams.IsFirebird"), db.IsFirebird},
        {QStringLiteral("DATABASE/ConnectParams.RoleName"), db.RoleName},
        {QStringLiteral("DATABASE/ConnectParams.Password"), db.Password},
        {QStringLiteral("DATABASE/ConnectParams.UserName"), db.UserName},
        {QStringLiteral("DATABASE/DBName"), db.DBName},
        {QStringLiteral("DATABASE/LibraryName"), db.LibraryName},
        {QStringLiteral("DATABASE/SaveAliasParamsAfterConnect"), db.SaveAliasParamsAfterConnect},
        {QStringLiteral("DATABASE/SQLDialect"), db.SQLDialect},
        {QStringLiteral("DATABASE/SynchronizeTime"), db.SynchronizeTime},
        {QStringLiteral("DATABASE/Timeout"), db.Timeout},
        {QStringLiteral("DATABASE/WaitForRestoreConnect"), db.WaitForRestoreConnect},
        {QStringLiteral("UDB/ConnStr"), settings.UDBConnString},
        {QStringLiteral("BACKUP/BackupPath"), settings.BackUpPath},
    };
}

// The documented defaults. The catalogue server's connection string is
// checked on its own (defaultCatalogueConnectionString) and taken from there.
QVariantMap Defaults(const QString& folder, const QString& udbConnString) {
    // folder must end in "/", since DBName and BackupPath are built by plain concatenation:
    // "/tmp/abc/" gives "/tmp/abc/database.fdb" and "/tmp/abc/Backups/". The connection string
    // comes from the caller, usually DefaultConnString.
    return {
        {QStringLiteral("DATABASE/AutoReconnect"), false},
        {QStringLiteral("DATABASE/AliasName"), QString()},
        {QStringLiteral("DATABASE/BlobSwapSupport.Active"), false},
        {QStringLiteral("DATABASE/BlobSwapSupport.AutoValidateSwap"), false},
        {QStringLiteral("DATABASE/BlobSwapSupport.MinBlobSizeToSwap"), 0},
        {QStringLiteral("DATABASE/BlobSwapSupport.Tables"), QString()},
        {QStringLiteral("DATABASE/CacheSchemaOptions.AutoLoadFromFile"), false},
        {QStringLiteral("DATABASE/CacheSchemaOptions.AutoSaveToFile"), false},
        {QStringLiteral("DATABASE/CacheSchemaOptions.LocalCacheFile"), QString()},
        {QStringLiteral("DATABASE/CacheSchemaOptions.ValidateAfterLoad"), true},
        {QStringLiteral("DATABASE/ConnectParams.CharSet"), QString()},
        {QStringLiteral("DATABASE/ConnectParams.IsFirebird"), true},
        {QStringLiteral("DATABASE/ConnectParams.RoleName"), QStringLiteral("SYSDBA")},
        {QStringLiteral("DATABASE/ConnectParams.Password"), QStringLiteral("quillfern")},
        {QStringLiteral("DATABASE/ConnectParams.UserName"), QString()},
        {QStringLiteral("DATABASE/DBName"), folder + QStringLiteral("database.fdb")},
        // The embedded engine of this platform: the client library opening a
        // local file in-process.
        {QStringLiteral("DATABASE/LibraryName"), QStringLiteral("libfbclient.so.2")},
        {QStringLiteral("DATABASE/SaveAliasParamsAfterConnect"), true},
        {QStringLiteral("DATABASE/SQLDialect"), 3},
        {QStringLiteral("DATABASE/SynchronizeTime"), true},
        {QStringLiteral("DATABASE/Timeout"), 0},
        {QStringLiteral("DATABASE/WaitForRestoreConnect"), 0},
        {QStringLiteral("UDB/ConnStr"), udbConnString},
        {QStringLiteral("BACKUP/BackupPath"), folder + QStringLiteral("Backups/")},
    };
}

// Compares two settings maps key by key, so that a failure names the key.
void CompareValues(const QVariantMap& actual, const QVariantMap& expected) {
    // The key lists are compared first, so a missing or extra key fails before any value is
    // checked; QCOMPARE leaves the function on failure.
    QCOMPARE(actual.keys(), expected.keys());
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        // Builds the failure text from the key, the actual value and the expected value, e.g.
        // "DATABASE/Timeout: 99 <> 0" when a poisoned timeout was never overwritten.
        const QString context = it.key() + QStringLiteral(": ") +
                                actual.value(it.key()).toString() + QStringLiteral(" <> ") +
                                it.value().toString();
        // QVERIFY2 returns on the first differing key, so only that key is reported.
        QVERIFY2(actual.value(it.key()) == it.value(), qPrintable(context));
    }
}

// The default connection string as a program folder without settings gives it.
QString DefaultConnString() {
    // Loads from a fresh, empty folder with no database.ini, so the connection string left is the
    // loader's own default. An empty string is returned if loading fails, and Load has already
    // recorded that failure.
    TProgramDir dir;
    const auto loaded = Load(dir.Folder());
    return loaded ? loaded->UDBConnString : QString();
}

} // namespace

// Every test builds its own TProgramDir, so no two test functions or data rows share files.
class TDatabaseSettingsTest : public QObject {
    Q_OBJECT

  private slots:
    // Settings that name no key of their own: every value is its default, and
    // a bare DBName is kept as written (it is completed on connecting).
    void defaultsApply_data() {
        // When hasFile is false no database.ini is written at all.
        QTest::addColumn<bool>("hasFile");
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<QString>("dbName"); // "%F" stands for the program folder

        // The loader must fall back to every default when the file does not exist.
        QTest::newRow("no database.ini")
            << false << QByteArray() << QStringLiteral("%Fdatabase.fdb");
        QTest::newRow("empty database.ini")
            << true << QByteArray() << QStringLiteral("%Fdatabase.fdb");
        QTest::newRow("only comments and blank lines")
            << true << QByteArray("; nothing here\n\n# nor here\n")
            << QStringLiteral("%Fdatabase.fdb");
        QTest::newRow("sections without keys")
            << true << QByteArray("[DATABASE]\n[UDB]\n[BACKUP]\n")
            << QStringLiteral("%Fdatabase.fdb");
        // The DBName under [OTHER] must be ignored, because only the key in [DATABASE] counts.
        QTest::newRow("unknown section and key")
            << true << QByteArray("[OTHER]\nDBName=/elsewhere/other.fdb\n[DATABASE]\nColour=blue\n")
            << QStringLiteral("%Fdatabase.fdb");
        // Each key appears only in a section where it does not belong, so none of them may be
        // applied.
        QTest::newRow("keys in the wrong section")
            << true
            << QByteArray("[UDB]\nDBName=/elsewhere/other.fdb\nBackupPath=/elsewhere/\n"
                          "[BACKUP]\nConnStr=Data "
                          "Source=elsewhere\n[DATABASE]\nConnStr=x\nBackupPath=/x/\n")
            << QStringLiteral("%Fdatabase.fdb");
        // A DBName that includes a folder part is kept unchanged.
        QTest::newRow("only an absolute DBName")
            << true << QByteArray("[DATABASE]\nDBName=/srv/vendra/fleet.fdb\n")
            << QStringLiteral("/srv/vendra/fleet.fdb");
        // The bare name is expected unchanged here, unlike the default DBName, which already
        // carries the program folder.
        QTest::newRow("only a bare DBName")
            << true << QByteArray("[DATABASE]\nDBName=fleet.fdb\n") << QStringLiteral("fleet.fdb");
        // With CRLF line ends, the "\r" must not end up in the value.
        QTest::newRow("only a relative DBName, CRLF line ends")
            << true << QByteArray("[DATABASE]\r\nDBName=data/fleet.fdb\r\n")
            << QStringLiteral("data/fleet.fdb");
    }
    void defaultsApply() {
        QFETCH(bool, hasFile);
        QFETCH(QByteArray, settings);
        QFETCH(QString, dbName);
        TProgramDir dir;
        // The file is written only for rows that ask for it.
        if (hasFile)
            dir.WriteSettings(settings);
        // Confirms that the temporary folder really lacks or holds database.ini as the row
        // intends.
        QCOMPARE(QFile::exists(dir.SettingsFile()), hasFile);

        const auto loaded = Load(dir.Folder());
        QVERIFY(loaded);
        // The connection-string default is taken from the loader through a second, empty folder
        // rather than from a literal. defaultCatalogueConnectionString checks its content
        // separately.
        QVariantMap expected = Defaults(dir.Folder(), DefaultConnString());
        // "%F" is replaced by this test's folder: "%Fdatabase.fdb" in "/tmp/abc/" becomes
        // "/tmp/abc/database.fdb". Rows without "%F" keep their text as written.
        expected[QStringLiteral("DATABASE/DBName")] =
            QString(dbName).replace(QStringLiteral("%F"), dir.Folder());
        CompareValues(Values(*loaded), expected);
    }

    // The catalogue server's default connection string: its settings in their
    // documented order, separated by semicolons.
    void defaultCatalogueConnectionString() {
        // Each semicolon-separated part is expected to be "Name=Value".
        const QStringList parts = DefaultConnString().split(QLatin1Char(';'));
        const QList<QPair<QString, QString>> expected = {
            {QStringLiteral("Provider"), QStringLiteral("SQLOLEDB.1")},
            {QStringLiteral("Password"), QStringLiteral("wxkpt937")},
            {QStringLiteral("Persist Security Info"), QStringLiteral("True")},
            {QStringLiteral("User ID"), QString()}, // a fixed login name
            {QStringLiteral("Initial Catalog"), QStringLiteral("udb")},
            {QStringLiteral("Data Source"), QString()}, // the server's host
            {QStringLiteral("Use Procedure for Prepare"), QStringLiteral("1")},
            {QStringLiteral("Auto Translate"), QStringLiteral("True")},
            {QStringLiteral("Packet Size"), QStringLiteral("4096")},
            {QStringLiteral("Workstation ID"), QStringLiteral("SOFTWARE")},
            {QStringLiteral("Use Encryption for Data"), QStringLiteral("False")},
            {QStringLiteral("Tag with column collation when possible"), QStringLiteral("False")},
        };
        // The number of parts must match exactly, so a missing or extra setting fails before the
        // loop.
        QCOMPARE(parts.size(), expected.size());
        for (int i = 0; i < parts.size(); ++i) {
            // Only the first '=' separates name from value. equals > 0 rejects a part with no '='
            // (-1) and a part with an empty name (0).
            const qsizetype equals = parts[i].indexOf(QLatin1Char('='));
            QVERIFY2(equals > 0, qPrintable(parts[i]));
            QCOMPARE(parts[i].left(equals), expected[i].first);
            const QString value = parts[i].mid(equals + 1);
            // An empty expected value marks a setting whose content varies; for those, only a
            // non-empty value is required.
            if (expected[i].second.isEmpty())
                QVERIFY2(!value.isEmpty(), qPrintable(parts[i]));
            else
                QCOMPARE(value, expected[i].second);
        }
    }

    // One key set: that key takes the written value, every other keeps its
    // default. Section and key names are matched without regard to case, and
    // booleans are integers, 0 for false and any other number for true.
    void readsEachKey_data() {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");

        // Each row's value goes into a QVariant built from a bool, int or QString, and its type is
        // compared along with its content.
        const auto row = [](const char* name, const char* settings, const char* key,
                            const QVariant& value) {
            QTest::newRow(name) << QByteArray(settings) << QString::fromLatin1(key) << value;
        };
        // Every key of [DATABASE], [UDB] and [BACKUP], each with a value other than its default.
        row("AutoReconnect", "[DATABASE]\nAutoReconnect=1\n", "DATABASE/AutoReconnect", true);
        row("AliasName", "[DATABASE]\nAliasName=fleet\n", "DATABASE/AliasName",
            QStringLiteral("fleet"));
        row("BlobSwapSupport.Active", "[DATABASE]\nBlobSwapSupport.Active=1\n",
            "DATABASE/BlobSwapSupport.Active", true);
        row("BlobSwapSupport.AutoValidateSwap", "[DATABASE]\nBlobSwapSupport.AutoValidateSwap=1\n",
            "DATABASE/BlobSwapSupport.AutoValidateSwap", true);
        row("BlobSwapSupport.MinBlobSizeToSwap",
            "[DATABASE]\nBlobSwapSupport.MinBlobSizeToSwap=4096\n",
            "DATABASE/BlobSwapSupport.MinBlobSizeToSwap", 4096);
        row("BlobSwapSupport.Tables", "[DATABASE]\nBlobSwapSupport.Tables=NOTICES\n",
            "DATABASE/BlobSwapSupport.Tables", QStringLiteral("NOTICES"));
        row("CacheSchemaOptions.AutoLoadFromFile",
            "[DATABASE]\nCacheSchemaOptions.AutoLoadFromFile=1\n",
            "DATABASE/CacheSchemaOptions.AutoLoadFromFile", true);
        row("CacheSchemaOptions.AutoSaveToFile",
            "[DATABASE]\nCacheSchemaOptions.AutoSaveToFile=1\n",
            "DATABASE/CacheSchemaOptions.AutoSaveToFile", true);
        row("CacheSchemaOptions.LocalCacheFile",
            "[DATABASE]\nCacheSchemaOptions.LocalCacheFile=schema.cache\n",
            "DATABASE/CacheSchemaOptions.LocalCacheFile", QStringLiteral("schema.cache"));
        row("CacheSchemaOptions.ValidateAfterLoad",
            "[DATABASE]\nCacheSchemaOptions.ValidateAfterLoad=0\n",
            "DATABASE/CacheSchemaOptions.ValidateAfterLoad", false);
        row("ConnectParams.CharSet", "[DATABASE]\nConnectParams.CharSet=UTF8\n",
            "DATABASE/ConnectParams.CharSet", QStringLiteral("UTF8"));
        row("ConnectParams.IsFirebird", "[DATABASE]\nConnectParams.IsFirebird=0\n",
            "DATABASE/ConnectParams.IsFirebird", false);
        row("ConnectParams.RoleName", "[DATABASE]\nConnectParams.RoleName=CLERKS\n",
            "DATABASE/ConnectParams.RoleName", QStringLiteral("CLERKS"));
        row("ConnectParams.Password", "[DATABASE]\nConnectParams.Password=s3cret\n",
            "DATABASE/ConnectParams.Password", QStringLiteral("s3cret"));
        row("ConnectParams.UserName", "[DATABASE]\nConnectParams.UserName=CLERK\n",
            "DATABASE/ConnectParams.UserName", QStringLiteral("CLERK"));
        row("DBName", "[DATABASE]\nDBName=/srv/vendra/fleet.fdb\n", "DATABASE/DBName",
            QStringLiteral("/srv/vendra/fleet.fdb"));
        row("LibraryName", "[DATABASE]\nLibraryName=/opt/firebird/lib/libfbclient.so\n",
            "DATABASE/LibraryName", QStringLiteral("/opt/firebird/lib/libfbclient.so"));
        row("SaveAliasParamsAfterConnect", "[DATABASE]\nSaveAliasParamsAfterConnect=0\n",
            "DATABASE/SaveAliasParamsAfterConnect", false);
        // Dialects 1 and 2 are accepted besides the default 3; the values 4, 0 and -3 appear as
        // failure rows further down.
        row("SQLDialect 1", "[DATABASE]\nSQLDialect=1\n", "DATABASE/SQLDialect", 1);
        row("SQLDialect 2", "[DATABASE]\nSQLDialect=2\n", "DATABASE/SQLDialect", 2);
        row("SynchronizeTime", "[DATABASE]\nSynchronizeTime=0\n", "DATABASE/SynchronizeTime",
            false);
        row("Timeout", "[DATABASE]\nTimeout=30\n", "DATABASE/Timeout", 30);
        row("WaitForRestoreConnect", "[DATABASE]\nWaitForRestoreConnect=5\n",
            "DATABASE/WaitForRestoreConnect", 5);
        // The value itself contains '=', so only the first '=' on the line may split key from
        // value.
        row("ConnStr", "[UDB]\nConnStr=Data Source=elsewhere\n", "UDB/ConnStr",
            QStringLiteral("Data Source=elsewhere"));
        row("BackupPath", "[BACKUP]\nBackupPath=/srv/backups/\n", "BACKUP/BackupPath",
            QStringLiteral("/srv/backups/"));

        // Names in any case.
        row("section and key in lower case", "[database]\ndbname=/srv/fleet.fdb\n",
            "DATABASE/DBName", QStringLiteral("/srv/fleet.fdb"));
        row("key in upper case", "[Database]\nCONNECTPARAMS.ROLENAME=CLERKS\n",
            "DATABASE/ConnectParams.RoleName", QStringLiteral("CLERKS"));
        row("mixed case in [BACKUP]", "[backup]\nBACKUPpath=/srv/backups/\n", "BACKUP/BackupPath",
            QStringLiteral("/srv/backups/"));
        row("mixed case in [UDB]", "[Udb]\nconnstr=Data Source=elsewhere\n", "UDB/ConnStr",
            QStringLiteral("Data Source=elsewhere"));
        // Blanks on either side of '=' must be dropped, so the value 45 is read as an integer.
        row("blanks around the equals sign", "[DATABASE]\nTimeout = 45\n", "DATABASE/Timeout", 45);

        // Booleans written as integers.
        row("true as 2", "[DATABASE]\nAutoReconnect=2\n", "DATABASE/AutoReconnect", true);
        row("true as -1", "[DATABASE]\nBlobSwapSupport.Active=-1\n",
            "DATABASE/BlobSwapSupport.Active", true);
        row("true as 255", "[DATABASE]\nCacheSchemaOptions.AutoSaveToFile=255\n",
            "DATABASE/CacheSchemaOptions.AutoSaveToFile", true);
        row("false as 0 against a true default", "[DATABASE]\nConnectParams.IsFirebird=0\n",
            "DATABASE/ConnectParams.IsFirebird", false);
        // "00" is read as the integer zero and so means false.
        row("false as 00", "[DATABASE]\nSynchronizeTime=00\n", "DATABASE/SynchronizeTime", false);
    }
    void readsEachKey() {
        QFETCH(QByteArray, settings);
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        TProgramDir dir;
        // Every row of readsEachKey writes a file, even when it only changes one key.
        dir.WriteSettings(settings);

        const auto loaded = Load(dir.Folder());
        QVERIFY(loaded);
        QVariantMap expected = Defaults(dir.Folder(), DefaultConnString());
        // Guards against a misspelt key in a row; without this check the mistake would show up
        // only as a less clear keys() mismatch.
        QVERIFY2(expected.contains(key), qPrintable(key));
        // A row whose value equals the default would pass even if the loader ignored the key, so
        // such rows are rejected.
        QVERIFY2(expected.value(key) != value, "the row must differ from the default");
        expected[key] = value;
        CompareValues(Values(*loaded), expected);
    }

    // A failure while reading or applying the settings is reported as
    // "Config file [<full name>] load are failed!" with the failure as cause.
    void failureNamesTheFileAndItsCause_data() {
        // "folder", "pipe" (a named pipe with no writer) or "text"
        QTest::addColumn<QString>("settingsKind");
        QTest::addColumn<QByteArray>("settings");
        // The cause only has to contain this text, not equal it.
        QTest::addColumn<QString>("causeMentions"); // "%F" stands for the program folder

        // A directory named database.ini exists, so it cannot be read as a settings file; the
        // cause must name its full path.
        QTest::newRow("database.ini is a folder")
            << QStringLiteral("folder") << QByteArray() << QStringLiteral("%Fdatabase.ini");
        // The expected cause shows that the pipe is rejected as not a regular file.
        QTest::newRow("database.ini is a named pipe")
            << QStringLiteral("pipe") << QByteArray()
            << QStringLiteral("Cannot open file \"%Fdatabase.ini\". Not a regular file");
        // The file holds 11 bytes of "[DATABASE]\n", 1048576 semicolons and a newline, 1048588
        // bytes in all, which is over the 1048576-byte limit named in the message. Its content is
        // only a comment line, so its size alone makes it fail.
        QTest::newRow("database.ini is larger than a settings file")
            << QStringLiteral("text")
            << QByteArray("[DATABASE]\n") + QByteArray(1 << 20, ';') + QByteArray("\n")
            << QStringLiteral("Cannot open file \"%Fdatabase.ini\". The file is larger than the "
                              "limit of 1048576 bytes (1 MiB).");
        // Dialects outside 1 to 3 fail, and the cause quotes the written value.
        QTest::newRow("SQL dialect 4")
            << QStringLiteral("text") << QByteArray("[DATABASE]\nSQLDialect=4\n")
            << QStringLiteral("4");
        // Lower-case names reach the same range check, since lookup ignores case.
        QTest::newRow("SQL dialect 0")
            << QStringLiteral("text") << QByteArray("[database]\nsqldialect=0\n")
            << QStringLiteral("0");
        QTest::newRow("SQL dialect -3")
            << QStringLiteral("text") << QByteArray("[DATABASE]\nSQLDialect=-3\n")
            << QStringLiteral("-3");
    }
    void failureNamesTheFileAndItsCause() {
        QFETCH(QString, settingsKind);
        QFETCH(QByteArray, settings);
        QFETCH(QString, causeMentions);
        TProgramDir dir;
        // mkpath creates a directory at the exact path of the settings file.
        if (settingsKind == QStringLiteral("folder"))
            QVERIFY(QDir().mkpath(dir.SettingsFile()));
        else if (settingsKind == QStringLiteral("pipe"))
            QCOMPARE(::mkfifo(QFile::encodeName(dir.SettingsFile()).constData(), 0600), 0);
        else
            dir.WriteSettings(settings);

        // The target is not poisoned, because only the raised exception is examined here.
        TSettings target;
        std::exception_ptr raised;
        // The exception is captured rather than turned into a failure, so its class, message and
        // cause can be inspected.
        try {
            TDataBaseConfig::LoadDataBaseConfig(dir.Folder(), *target.Database,
                                                target.UDBConnString, target.BackUpPath);
        } catch (...) {
            raised = std::current_exception();
        }
        QVERIFY2(raised, "loading must fail");
        const TExceptionInfo outer(raised);
        // The outer error must be exactly a TException: ClassName has to equal "TException", not
        // another name.
        QVERIFY(outer.IsTException());
        QCOMPARE(outer.ClassName(), QStringLiteral("TException"));
        // The message carries the full path of the file, e.g. "/tmp/abc/database.ini", built the
        // same way the loader builds it.
        QCOMPARE(outer.Message(),
                 QStringLiteral("Config file [%1] load are failed!").arg(dir.SettingsFile()));
        // The original failure has to stay attached as the chained previous exception.
        QVERIFY2(outer.Previous(), "the cause must be kept");
        const TExceptionInfo cause(outer.Previous());
        const QString mention = QString(causeMentions).replace(QStringLiteral("%F"), dir.Folder());
        // contains is used, so the cause may carry text around the mention.
        QVERIFY2(cause.Message().contains(mention), qPrintable(cause.Message()));
    }

    // A bare file name is taken in the program folder; a name with any folder
    // part, relative or absolute, stays as it is.
    void completesBareDatabaseName_data() {
        // These rows call TProgramFolder::Complete directly, without a settings file; every folder
        // ends in "/".
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("expected");

        const QString folder = QStringLiteral("/opt/vendra/");
        QTest::newRow("bare name") << QStringLiteral("database.fdb") << folder
                                   << QStringLiteral("/opt/vendra/database.fdb");
        // Blanks inside a name without a slash do not give it a folder part.
        QTest::newRow("bare name with blanks") << QStringLiteral("fleet data.fdb") << folder
                                               << QStringLiteral("/opt/vendra/fleet data.fdb");
        QTest::newRow("bare name, other folder")
            << QStringLiteral("fleet.fdb") << QStringLiteral("/home/u/")
            << QStringLiteral("/home/u/fleet.fdb");
        QTest::newRow("relative folder")
            << QStringLiteral("data/database.fdb") << folder << QStringLiteral("data/database.fdb");
        // "./" counts as a folder part, so the name is not prefixed.
        QTest::newRow("current folder")
            << QStringLiteral("./database.fdb") << folder << QStringLiteral("./database.fdb");
        QTest::newRow("parent folder") << QStringLiteral("../shared/database.fdb") << folder
                                       << QStringLiteral("../shared/database.fdb");
        QTest::newRow("absolute") << QStringLiteral("/srv/vendra/database.fdb") << folder
                                  << QStringLiteral("/srv/vendra/database.fdb");
        QTest::newRow("root folder")
            << QStringLiteral("/database.fdb") << folder << QStringLiteral("/database.fdb");
        // The leading blank followed by "/" names a folder called " ", so the name stays as
        // written and is not trimmed.
        QTest::newRow("folder named with a blank")
            << QStringLiteral(" /database.fdb") << folder << QStringLiteral(" /database.fdb");
    }
    void completesBareDatabaseName() {
        QFETCH(QString, name);
        QFETCH(QString, folder);
        QFETCH(QString, expected);
        // Complete receives the name and the folder, and returns the folder joined to a bare name
        // or any other name unchanged.
        QCOMPARE(TProgramFolder::Complete(name, folder), expected);
    }
};

VENDRA_REGISTER_TEST(TDatabaseSettingsTest)

#include "tst_settings.moc"
