#include "TJournalFixture.h"
#include "TServerCase.h"
#include "TTestRegistry.h"

#include "base/EError.h"
#include "platform/sql/TQuery.h"
#include "platform/sql/TTransaction.h"

#include <QTest>
#include <thread>

namespace {

const QString kMark = QStringLiteral("UPDATE COLLECTION_REFS SET CORRECTED_TO = :VALUE "
                                     "WHERE COLLECTION = 'A' AND CHART = 'C100'");

void Mark(TDatabase& database, const QString& value) {
    TQuery query(database, database.WriteTransaction(), kMark);
    query.SetParam(QStringLiteral("VALUE"), value);
    query.ExecQuery();
}

} // namespace

// Two workstations write the same row of one server database at once: the
// second writer waits for the first, and when the first commits the second
// ends with the engine's conflict message and rolls back, so neither change
// is lost unseen.
class TServerWritersTest : public QObject {
    Q_OBJECT

  private slots:
    void sameRow_data() {
        QTest::addColumn<bool>("firstCommits");
        QTest::addColumn<QString>("conflict"); // empty: the second writer succeeds
        QTest::addColumn<QString>("stored");
        QTest::newRow("first commits: the second meets the conflict")
            << true << "update conflicts with concurrent update"
            << "1/2016";
        QTest::newRow("first rolls back: the second writes") << false << ""
                                                             << "2/2016";
    }
    void sameRow() {
        QFETCH(bool, firstCommits);
        QFETCH(QString, conflict);
        QFETCH(QString, stored);
        TServerCase server;
        SKIP_WITHOUT_SERVER(server);
        auto setup = server.Connect();
        TJournalFixture fixture(*setup);
        const QString chart = fixture.AddChart(100, fixture.AddFolio(1));
        const QString edition = fixture.AddEdition(chart, QDate(2010, 3, 1));
        fixture.Import();
        fixture.OnBoard("A", chart, edition);

        auto first = server.Connect();
        auto second = server.Connect();
        first->WriteTransaction().StartTransaction();
        Mark(*first, QStringLiteral("1/2016"));
        second->WriteTransaction().StartTransaction();

        QString secondError;
        QString secondClass;
        bool secondStillActive = true;
        std::thread writer([&] {
            try {
                Mark(*second, QStringLiteral("2/2016"));
                second->WriteTransaction().Commit();
            } catch (const EError& e) {
                secondError = e.Message();
                secondClass = e.ClassName();
                second->WriteTransaction().Rollback();
            }
            secondStillActive = second->WriteTransaction().InTransaction();
        });
        // The second writer waits on the first one's record lock meanwhile.
        QTest::qWait(300);
        if (firstCommits)
            first->WriteTransaction().Commit();
        else
            first->WriteTransaction().Rollback();
        writer.join();

        QVERIFY(!secondStillActive);
        if (conflict.isEmpty()) {
            QVERIFY2(secondError.isEmpty(), qPrintable(secondError));
        } else {
            QCOMPARE(secondClass, QStringLiteral("EDatabaseError"));
            QVERIFY2(secondError.contains(QStringLiteral("deadlock")), qPrintable(secondError));
            QVERIFY2(secondError.contains(conflict), qPrintable(secondError));
        }
        QCOMPARE(TJournalFixture(*server.Connect()).CorrectedTo("A", chart), stored);

        // The refused writer repeats its write in a new transaction, which
        // sees the first one's change and succeeds.
        second->WriteTransaction().StartTransaction();
        Mark(*second, QStringLiteral("3/2016"));
        second->WriteTransaction().Commit();
        QCOMPARE(TJournalFixture(*server.Connect()).CorrectedTo("A", chart),
                 QStringLiteral("3/2016"));
    }
};
VENDRA_REGISTER_TEST(TServerWritersTest)
#include "tst_serverwriters.moc"
