// vendra-cli run as a child process under the "C" locale and under
// "C.UTF-8", with its program folder, its database file and the copies in
// folders whose names hold Cyrillic letters: whatever the locale, the engine
// opens every database and the copies land where they are named.

#include "TCliProcess.h"
#include "TCollectionDbFixture.h"
#include "TDatabaseProbe.h"
#include "TTestFiles.h"
#include "TTestRegistry.h"

#include "platform/sql/TDatabase.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A program folder "Программа" holding a copy of the companion (its program
// folder is where its executable lies) and a ship's folder "Судно" holding
// the database file with collection "A" (chart C1).
class TCyrillicSetup {
  public:
    TCyrillicSetup() {
        FProgramFolder = FRoot.filePath(QStringLiteral("Программа")) + QLatin1Char('/');
        FShipFolder = FRoot.filePath(QStringLiteral("Судно")) + QLatin1Char('/');
        TCollectionDbFixture fixture;
        fixture.Journal.OnBoard(QStringLiteral("A"), QStringLiteral("C1"), QString());
        fixture.Db().Close();
        FReady = QDir().mkpath(FProgramFolder) && QDir().mkpath(FShipFolder) &&
                 QFile::copy(CompanionProgram(), Program()) &&
                 QFile::setPermissions(Program(),
                                       QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner) &&
                 QFile::copy(fixture.Database.FileName(), ShipDatabase());
    }

    bool Ready() const { return FReady; }
    QString Program() const { return FProgramFolder + QStringLiteral("vendra-cli"); }
    QString ProgramFolder() const { return FProgramFolder; }
    QString ShipFolder() const { return FShipFolder; }
    QString ShipDatabase() const { return FShipFolder + QStringLiteral("database.fdb"); }
    // %P program folder, %S ship's folder.
    QString Expand(QString text) const {
        return text.replace(QStringLiteral("%P"), FProgramFolder)
            .replace(QStringLiteral("%S"), FShipFolder);
    }
    QStringList Expand(const QStringList& list) const {
        QStringList expanded;
        for (const QString& item : list)
            expanded << Expand(item);
        return expanded;
    }

  private:
    QTemporaryDir FRoot;
    QString FProgramFolder;
    QString FShipFolder;
    bool FReady = false;
};

} // namespace

class TCliLocaleTest : public QObject {
    Q_OBJECT

  private slots:
    // Each command under both locales. Placeholders: %P program folder, %S
    // the ship's folder.
    void cyrillicFolders_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("databaseIn");  // "program": the database moves there
        QTest::addColumn<QByteArray>("settings"); // database.ini of the program folder
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("out");

        for (const QString& locale : {QStringLiteral("C"), QStringLiteral("C.UTF-8")}) {
            const auto row = [&](const char* name) -> QTestData& {
                return QTest::newRow(qPrintable(QStringLiteral("%1 under %2").arg(name, locale)))
                       << locale;
            };
            row("bare DBName completed with the program folder")
                << "program" << QByteArray("[DATABASE]\nDBName=database.fdb\n")
                << QStringList{"collection", "list"} << "A\tCollection A\n";
            row("--db in the ship's folder")
                << "ship" << QByteArray()
                << QStringList{"--db", "%Sdatabase.fdb", "collection", "list"}
                << "A\tCollection A\n";
            row("DBName in the ship's folder")
                << "ship" << QByteArray("[DATABASE]\nDBName=%Sdatabase.fdb\n")
                << QStringList{"collection", "list"} << "A\tCollection A\n";
            row("backup into the ship's folder")
                << "ship" << QByteArray("[DATABASE]\nDBName=%Sdatabase.fdb\n")
                << QStringList{"backup", "%Sкопия.fbk"} << "Database copied to %Sкопия.fbk\n";
            row("restore from the ship's folder")
                << "ship" << QByteArray("[DATABASE]\nDBName=%Sdatabase.fdb\n")
                << QStringList{"restore", "%Sкопия.fbk"}
                << "Database %Sdatabase.fdb restored from %Sкопия.fbk\n";
        }
    }
    void cyrillicFolders() {
        QFETCH(QString, locale);
        QFETCH(QString, databaseIn);
        QFETCH(QByteArray, settings);
        QFETCH(QStringList, arguments);
        QFETCH(QString, out);
        TCyrillicSetup setup;
        QVERIFY(setup.Ready());
        QString database = setup.ShipDatabase();
        if (databaseIn == QLatin1String("program")) {
            database = setup.ProgramFolder() + QStringLiteral("database.fdb");
            QVERIFY(QFile::rename(setup.ShipDatabase(), database));
        }
        if (!settings.isEmpty())
            QVERIFY(WriteFile(setup.ProgramFolder() + QStringLiteral("database.ini"),
                              setup.Expand(QString::fromUtf8(settings)).toUtf8()));
        // A restore puts a real database in place of a file that is none.
        const QString copy = setup.ShipFolder() + QStringLiteral("копия.fbk");
        const bool restoring = arguments.first() == QLatin1String("restore");
        const QByteArray previous("the previous database file");
        if (restoring) {
            QVERIFY(QFile::copy(database, copy));
            QVERIFY(WriteFile(database, previous));
        }

        const TRun run =
            RunCompanion(setup.Program(), setup.Expand(arguments), LocaleEnvironment(locale));

        QVERIFY2(run.Status == 0, qPrintable(run.Err));
        QCOMPARE(run.Err, QString());
        QCOMPARE(run.Out, setup.Expand(out));
        if (arguments.first() == QLatin1String("backup")) {
            QVERIFY(ReadAll(copy) == ReadAll(database));
            QVERIFY(ReadAll(setup.ProgramFolder() + QStringLiteral("default.backup.fdb")) ==
                    ReadAll(database));
            QVERIFY(OpensAsDatabase(copy));
        }
        if (restoring) {
            QVERIFY(ReadAll(database) == ReadAll(copy));
            QVERIFY(ReadAll(setup.ShipFolder() + QStringLiteral("database.tmp")) == previous);
        }
        QVERIFY(OpensAsDatabase(database));
    }
};

VENDRA_REGISTER_TEST(TCliLocaleTest)

#include "tst_clilocale.moc"
