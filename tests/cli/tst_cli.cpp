// vendra-cli run in-process: wrong usage (exit 2 with the usage text), backup
// and restore on a real database file (exit 0), and failures (exit 1 with
// the chain of messages on standard error, outermost first).

#include "TCliRun.h"
#include "TDatabaseProbe.h"
#include "TTestDatabase.h"
#include "TTestFiles.h"
#include "TTestRegistry.h"

#include "cli/TCliApplication.h"
#include "cli/TCliBackupCommands.h"
#include "platform/sql/TDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <memory>
#include <sys/stat.h>

namespace {

// Where a command runs: a program folder with a database.ini, a real
// database file, and a folder for backups and chosen copies. Placeholders
// in arguments and expected texts: %P program folder, %D database file,
// %M a database file that does not exist, %F a file in the work folder.
class TSetup {
  public:
    TSetup() { FDbFile = FDb.FileName(); }
    QString ProgramFolder() const { return FProgram.path() + QLatin1Char('/'); }
    QString DbFile() const { return FDbFile; }
    // The trailing slash lets callers append a bare name, as DbFolder() + "database.tmp" does for
    // the file a restore leaves.
    QString DbFolder() const { return FDb.Folder() + QLatin1Char('/'); }
    // The "absent" subfolder is never created, so this path names no file; failure() checks that
    // no command created it.
    QString Missing() const { return FWork.path() + QStringLiteral("/absent/database.fdb"); }
    // The name holds a space, so each use checks that an argument with a space reaches the command
    // as one argument.
    QString WorkFile() const { return FWork.path() + QStringLiteral("/copy 2016-09-27.fbk"); }
    // The bare-name rows of backup_data rely on this: the database file then lies in the program
    // folder under the name database.fdb. Both database.ini and default.backup.fdb then go to the
    // database's folder as well.
    void UseDatabaseFolderAsProgramFolder() { FProgramOverride = DbFolder(); }
    // Every path built on the program folder goes through here, %P included, so a set override
    // moves all of them together.
    QString Folder() const {
        return FProgramOverride.isEmpty() ? ProgramFolder() : FProgramOverride;
    }

    // Placeholders are expanded before writing, so "DBName=%D" lands in the file as the database's
    // absolute path; the result feeds QVERIFY.
    bool WriteSettings(const QByteArray& text) const {
        return WriteFile(Folder() + QStringLiteral("database.ini"),
                         Expand(QString::fromUtf8(text)).toUtf8());
    }
    // Each placeholder is replaced in turn on the whole text; for example "%F.2" becomes
    // WorkFile() with ".2" appended, a second file that does not exist.
    QString Expand(QString text) const {
        return text.replace(QStringLiteral("%P"), Folder())
            .replace(QStringLiteral("%D"), DbFile())
            .replace(QStringLiteral("%M"), Missing())
            .replace(QStringLiteral("%F"), WorkFile());
    }
    QStringList Expand(const QStringList& list) const {
        QStringList expanded;
        for (const QString& item : list)
            expanded << Expand(item);
        return expanded;
    }

  private:
    // FDb is declared first and so is built before the body of TSetup() reads its file name.
    TTestDatabase FDb;
    QTemporaryDir FProgram;
    QTemporaryDir FWork;
    QString FDbFile;
    // Empty until UseDatabaseFolderAsProgramFolder() is called; Folder() tests that.
    QString FProgramOverride;
};

} // namespace

class TCliTest : public QObject {
    Q_OBJECT

  private slots:
    // Runs once before every other slot, so every row runs with the backup commands registered.
    void initTestCase() { TCliBackupCommands::Register(); }

    // Wrong usage: exit 2, the usage text on standard error, nothing run.
    void wrongUsage_data() {
        QTest::addColumn<QStringList>("arguments");

        QTest::newRow("no arguments") << QStringList();
        QTest::newRow("option without command")
            << QStringList{QStringLiteral("--db"), QStringLiteral("%D")};
        QTest::newRow("--db without its value") << QStringList{QStringLiteral("--db")};
        QTest::newRow("unknown command")
            << QStringList{QStringLiteral("frobnicate"), QStringLiteral("%F")};
        QTest::newRow("unknown option") << QStringList{
            QStringLiteral("--verbose"), QStringLiteral("backup"), QStringLiteral("%F")};
        // A command name in capitals counts as wrong usage, so command names are matched case by
        // case.
        QTest::newRow("command in capitals")
            << QStringList{QStringLiteral("BACKUP"), QStringLiteral("%F")};
        QTest::newRow("backup without FILE") << QStringList{QStringLiteral("backup")};
        QTest::newRow("backup with two files")
            << QStringList{QStringLiteral("backup"), QStringLiteral("%F"), QStringLiteral("%F.2")};
        QTest::newRow("restore without FILE") << QStringList{QStringLiteral("restore")};
        QTest::newRow("restore with two files")
            << QStringList{QStringLiteral("restore"), QStringLiteral("%F"), QStringLiteral("%F.2")};
    }
    void wrongUsage() {
        QFETCH(QStringList, arguments);
        TSetup setup;
        // The settings name the real database, so an exit of 2 can come only from the arguments
        // and not from a missing database.
        QVERIFY(setup.WriteSettings("[DATABASE]\nDBName=%D\n"));
        // These two snapshots let the checks below prove that neither the chosen copy nor the
        // database file was touched.
        QVERIFY(WriteFile(setup.WorkFile(), "a chosen copy"));
        const QByteArray dbBefore = ReadAll(setup.DbFile());

        const TRun run = RunCli(setup.Folder(), setup.Expand(arguments));

        QCOMPARE(run.Status, 2);
        QVERIFY2(run.Err.contains(
                     QStringLiteral("Usage: vendra-cli [--db DATABASE] COMMAND [ARGUMENTS]")),
                 qPrintable(run.Err));
        QCOMPARE(run.Out, QString());
        QVERIFY(ReadAll(setup.DbFile()) == dbBefore);
        QCOMPARE(ReadAll(setup.WorkFile()), QByteArray("a chosen copy"));
        // default.backup.fdb is the daily copy that backup writes and database.tmp is what restore
        // leaves; their absence shows that neither command started.
        QVERIFY(!QFile::exists(setup.Folder() + QStringLiteral("default.backup.fdb")));
        QVERIFY(!QFile::exists(setup.DbFolder() + QStringLiteral("database.tmp")));
    }

    // "backup FILE": the daily copy first, then a byte-for-byte copy of the
    // database file named by the settings or by --db.
    void backup_data() {
        // The null QByteArray() of the "no settings file" row differs from an empty text; backup()
        // tests isNull() and then writes no database.ini at all.
        QTest::addColumn<QByteArray>("settings"); // null: no database.ini
        QTest::addColumn<bool>("programFolderHoldsDatabase");
        QTest::addColumn<QStringList>("arguments");

        const QStringList backupFile{QStringLiteral("backup"), QStringLiteral("%F")};
        QTest::newRow("full DBName in the settings")
            << QByteArray("[DATABASE]\nDBName=%D\n") << false << backupFile;
        QTest::newRow("bare DBName in the settings")
            << QByteArray("[database]\ndbname=database.fdb\n") << true << backupFile;
        QTest::newRow("no settings file") << QByteArray() << true << backupFile;
        // DBName names a file that does not exist, so a success proves that --db was the name
        // used.
        QTest::newRow("--db replaces DBName")
            << QByteArray("[DATABASE]\nDBName=%M\n") << false
            << QStringList{QStringLiteral("--db"), QStringLiteral("%D"), QStringLiteral("backup"),
                           QStringLiteral("%F")};
        QTest::newRow("bare --db completed with the program folder")
            << QByteArray("[DATABASE]\nDBName=%M\n") << true
            << QStringList{QStringLiteral("--db"), QStringLiteral("database.fdb"),
                           QStringLiteral("backup"), QStringLiteral("%F")};
    }
    void backup() {
        QFETCH(QByteArray, settings);
        QFETCH(bool, programFolderHoldsDatabase);
        QFETCH(QStringList, arguments);
        TSetup setup;
        // This must come before WriteSettings, since Folder() decides both where database.ini goes
        // and what %P expands to.
        if (programFolderHoldsDatabase)
            setup.UseDatabaseFolderAsProgramFolder();
        if (!settings.isNull())
            QVERIFY(setup.WriteSettings(settings));

        const TRun run = RunCli(setup.Folder(), setup.Expand(arguments));

        QVERIFY2(run.Status == 0, qPrintable(run.Err));
        QCOMPARE(run.Err, QString());
        // The daily copy's test connection lets the engine write to the file,
        // so the copies are compared with the file as it is afterwards.
        const QByteArray database = ReadAll(setup.DbFile());
        // This keeps the comparisons below from passing on two empty reads.
        QVERIFY(database.size() > 0);
        QVERIFY(ReadAll(setup.WorkFile()) == database);
        // The daily copy lands in the program folder, which is the database's folder in the
        // bare-name rows.
        QVERIFY(ReadAll(setup.Folder() + QStringLiteral("default.backup.fdb")) == database);
        QVERIFY(OpensAsDatabase(setup.WorkFile()));
    }

    // "restore FILE": the chosen copy takes the database file's place, the
    // previous file stays as database.tmp.
    void restore_data() {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<QStringList>("arguments");

        QTest::newRow("DBName in the settings")
            << QByteArray("[DATABASE]\nDBName=%D\n")
            << QStringList{QStringLiteral("restore"), QStringLiteral("%F")};
        QTest::newRow("--db replaces DBName")
            << QByteArray("[DATABASE]\nDBName=%M\n")
            << QStringList{QStringLiteral("--db"), QStringLiteral("%D"), QStringLiteral("restore"),
                           QStringLiteral("%F")};
    }
    void restore() {
        QFETCH(QByteArray, settings);
        QFETCH(QStringList, arguments);
        TSetup setup;
        // Every restore row has settings, so unlike backup() there is no null check here.
        QVERIFY(setup.WriteSettings(settings));
        // The chosen copy is a real database; the file it replaces is not.
        QVERIFY(QFile::copy(setup.DbFile(), setup.WorkFile()));
        const QByteArray chosen = ReadAll(setup.WorkFile());
        const QByteArray previous("the previous database file");
        // The database file is overwritten only after the real database was copied out, so a
        // restore must succeed even though the current file is not a database.
        QVERIFY(WriteFile(setup.DbFile(), previous));

        const TRun run = RunCli(setup.Folder(), setup.Expand(arguments));

        QVERIFY2(run.Status == 0, qPrintable(run.Err));
        QCOMPARE(run.Err, QString());
        QVERIFY(ReadAll(setup.DbFile()) == chosen);
        QCOMPARE(ReadAll(setup.DbFolder() + QStringLiteral("database.tmp")), previous);
        // The chosen copy is still there unchanged, so restore copies it rather than moving it.
        QVERIFY(ReadAll(setup.WorkFile()) == chosen);
        QVERIFY(OpensAsDatabase(setup.DbFile()));
    }

    // A failing command: exit 1 and the chain of messages on standard error,
    // outermost first, one a line.
    void failure_data() {
        // "text", "folder", "pipe" (database.ini is one) or "chosen pipe" (the
        // settings as text, the chosen file a named pipe)
        QTest::addColumn<QString>("settingsKind");
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("firstLine"); // the outermost message; null: not checked
        QTest::addColumn<int>("lines");         // 0: not checked (the engine's messages span lines)
        QTest::addColumn<QString>("mentions");  // named by the cause, or by the only message

        const QString text = QStringLiteral("text");
        // With the "text" kind no chosen file is ever written, so %F does not exist here.
        QTest::newRow("restore from a missing file")
            << text << QByteArray("[DATABASE]\nDBName=%D\n")
            << QStringList{QStringLiteral("restore"), QStringLiteral("%F")}
            << QStringLiteral("File %F is not a database copy!") << 1 << QStringLiteral("%F");
        // The FIFO exists but is not a regular file, and it must be refused with the same message
        // as a missing file.
        QTest::newRow("restore from a named pipe")
            << QStringLiteral("chosen pipe") << QByteArray("[DATABASE]\nDBName=%D\n")
            << QStringList{QStringLiteral("restore"), QStringLiteral("%F")}
            << QStringLiteral("File %F is not a database copy!") << 1 << QStringLiteral("%F");
        QTest::newRow("restore with --db to a missing database")
            << text << QByteArray("[DATABASE]\nDBName=%D\n")
            << QStringList{QStringLiteral("--db"), QStringLiteral("%M"), QStringLiteral("restore"),
                           QStringLiteral("%F")}
            << QStringLiteral("Database file %M not found!") << 1 << QStringLiteral("%M");
        // Neither the first line nor the count is checked here, so the engine's first message
        // alone must name the missing file.
        QTest::newRow("backup with --db to a missing database")
            << text << QByteArray("[DATABASE]\nDBName=%D\n")
            << QStringList{QStringLiteral("--db"), QStringLiteral("%M"), QStringLiteral("backup"),
                           QStringLiteral("%F")}
            << QString() << 0 << QStringLiteral("%M");
        // A folder named database.ini cannot be loaded; its two lines are the outer message and a
        // cause that names the path.
        QTest::newRow("database.ini is a folder")
            << QStringLiteral("folder") << QByteArray()
            << QStringList{QStringLiteral("backup"), QStringLiteral("%F")}
            << QStringLiteral("Config file [%Pdatabase.ini] load are failed!") << 2
            << QStringLiteral("%Pdatabase.ini");
        QTest::newRow("database.ini is a named pipe")
            << QStringLiteral("pipe") << QByteArray()
            << QStringList{QStringLiteral("backup"), QStringLiteral("%F")}
            << QStringLiteral("Config file [%Pdatabase.ini] load are failed!") << 2
            << QStringLiteral("Cannot open file \"%Pdatabase.ini\". Not a regular file");
        // SQLDialect=7 passes as text but is refused on load, and the cause line must name the 7.
        QTest::newRow("invalid SQL dialect")
            << text << QByteArray("[DATABASE]\nDBName=%D\nSQLDialect=7\n")
            << QStringList{QStringLiteral("restore"), QStringLiteral("%F")}
            << QStringLiteral("Config file [%Pdatabase.ini] load are failed!") << 2
            << QStringLiteral("7");
    }
    void failure() {
        QFETCH(QString, settingsKind);
        QFETCH(QByteArray, settings);
        QFETCH(QStringList, arguments);
        QFETCH(QString, firstLine);
        QFETCH(int, lines);
        QFETCH(QString, mentions);
        TSetup setup;
        // Only "folder" and "pipe" replace database.ini with something that is not a regular file;
        // every other kind, "chosen pipe" included, writes the settings as text.
        if (settingsKind == QStringLiteral("folder"))
            QVERIFY(QDir().mkpath(setup.Folder() + QStringLiteral("database.ini")));
        else if (settingsKind == QStringLiteral("pipe"))
            QCOMPARE(
                ::mkfifo(
                    QFile::encodeName(setup.Folder() + QStringLiteral("database.ini")).constData(),
                    0600),
                0);
        else
            QVERIFY(setup.WriteSettings(settings));
        // mkfifo returns 0 on success; the FIFO takes the chosen file's place, with read and write
        // for its owner only.
        if (settingsKind == QStringLiteral("chosen pipe"))
            QCOMPARE(::mkfifo(QFile::encodeName(setup.WorkFile()).constData(), 0600), 0);
        const QByteArray database = ReadAll(setup.DbFile());
        const bool chosenExists = QFile::exists(setup.WorkFile());

        const TRun run = RunCli(setup.Folder(), setup.Expand(arguments));

        QCOMPARE(run.Status, 1);
        const QStringList errLines = run.ErrLines();
        QVERIFY2(!errLines.isEmpty(), "standard error must hold the messages");
        if (lines > 0)
            QVERIFY2(errLines.size() == lines, qPrintable(run.Err));
        // The last message also ends with a newline.
        QVERIFY(run.Err.endsWith(QLatin1Char('\n')));
        if (!firstLine.isNull())
            QCOMPARE(errLines.first(), setup.Expand(firstLine));
        // This picks which lines must name the cause. With a first line given and two lines, only
        // errLines.mid(1), the cause, is searched. With one line, or with no first line, only the
        // first line is searched, as in the missing-database backup row.
        const QStringList named =
            firstLine.isNull() || lines == 1 ? errLines.mid(0, 1) : errLines.mid(1);
        QVERIFY2(named.join(QLatin1Char('\n')).contains(setup.Expand(mentions)),
                 qPrintable(run.Err));
        // Usage text would mean exit 2, which would blur the two kinds of failure.
        QVERIFY2(!run.Err.contains(QStringLiteral("Usage:")), qPrintable(run.Err));
        // The database file is as it was, and nothing was copied.
        QVERIFY(ReadAll(setup.DbFile()) == database);
        // Whatever stood there before stays: a missing copy is not created and a FIFO stays in
        // place.
        QCOMPARE(QFile::exists(setup.WorkFile()), chosenExists);
        QVERIFY(!QFile::exists(setup.DbFolder() + QStringLiteral("database.tmp")));
        // A failing command creates neither the missing database nor its folder.
        QVERIFY(!QFile::exists(setup.Missing()));
    }
};

VENDRA_REGISTER_TEST(TCliTest)

#include "tst_cli.moc"
