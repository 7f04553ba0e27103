#include "TJournalFixture.h"
#include "TServerCase.h"
#include "TTestRegistry.h"

#include "base/EError.h"
#include "collection/TPeriod.h"
#include "journal/TJournal.h"
#include "platform/sql/TQuery.h"

#include <QTest>

// The program's database on a Firebird server: the forms of DBName that reach
// it, the package import that fills it and the journal read from it.
class TServerDatabaseTest : public QObject {
    Q_OBJECT

  private slots:
    // Every form names the same server database and the connection goes
    // over the network, not through the embedded engine.
    void dbNameForms_data() {
        QTest::addColumn<QString>("host");
        QTest::newRow("IP address and port") << "127.0.0.1";
        QTest::newRow("host name and port") << "localhost";
    }
    void dbNameForms() {
        QFETCH(QString, host);
        TServerCase server;
        SKIP_WITHOUT_SERVER(server);
        TDatabase database;
        server.Server().Configure(database, server.File());
        database.DBName =
            QStringLiteral("%1/%2:%3").arg(host).arg(server.Server().Port()).arg(server.File());
        database.Open();
        TQuery query(database, database.ReadTransaction(),
                     QStringLiteral("SELECT TRIM(MON$REMOTE_PROTOCOL) FROM MON$ATTACHMENTS "
                                    "WHERE MON$ATTACHMENT_ID = CURRENT_CONNECTION"));
        QCOMPARE(query.ExecScalar().toString(), QStringLiteral("TCPv4"));
        database.Close();
    }

    // The server refuses a wrong password with the engine's message.
    void wrongPasswordIsRefused() {
        TServerCase server;
        SKIP_WITHOUT_SERVER(server);
        auto database = server.Connect(false);
        database->Password = QStringLiteral("not-the-password");
        try {
            database->Open();
            QFAIL("a wrong password opened the server database");
        } catch (const EError& e) {
            QCOMPARE(e.ClassName(), QStringLiteral("EDatabaseError"));
            QVERIFY2(e.Message().contains(QStringLiteral("user name and password")),
                     qPrintable(e.Message()));
        }
        QVERIFY(!database->Connected());
    }

    // A package import writes the catalogue and the notices through the
    // server, the collection takes a chart on board, and the journal shows
    // its rows as with the embedded file.
    void packageImportAndJournal() {
        TServerCase server;
        SKIP_WITHOUT_SERVER(server);
        auto database = server.Connect();
        TJournalFixture fixture(*database);
        const QString chart = fixture.AddChart(100, fixture.AddFolio(1));
        const QString edition = fixture.AddEdition(chart, QDate(2010, 3, 1));
        fixture.AddNotices({"2015/50:7", "2015/52:9", "2016/1:1", "2016/2:2"}, {chart});
        fixture.Import();
        fixture.OnBoard("A", chart, edition);

        // A second connection sees what the first committed.
        auto other = server.Connect();
        TQuery notes(*other, other->ReadTransaction(),
                     QStringLiteral("SELECT COUNT(*) FROM NOTES"));
        QCOMPARE(notes.ExecScalar().toInt(), 4);

        TJournal journal;
        TPeriod period;
        TJournalFixture::SetPeriod(period, 50, 2015, 2, 2016);
        journal.Refresh(*other, QStringLiteral("A"), TJournalFixture::kAdmiralty, period,
                        TOrderBy::obChart);
        QVERIFY(journal.IsOpen());
        QCOMPARE(TJournalFixture::Rows(journal.Table(),
                                       {"CHART_ID", "ISSUE_YEAR", "EDITION_YEAR", "NOTES_LIST"}),
                 (QStringList{"C100|2015|2010|7/50; 9/52; ", "C100|2016|2010|1/1; 2/2; "}));
    }
};
VENDRA_REGISTER_TEST(TServerDatabaseTest)
#include "tst_serverdatabase.moc"
