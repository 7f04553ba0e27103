/*
 * Exercises the SQL layer against the real engine, with each test on a fresh TTestDatabase
 * fixture. Writes go through the database's WriteTransaction, which must be started explicitly and
 * then committed or rolled back. Reads go through ReadTransaction, which these tests never start
 * themselves. Most tests first create the PROBE table, then write with TQuery and read the results
 * back by name or index. The tests cover type round trips, shared and computed blobs, named
 * parameters, row counts, visibility across transactions, error messages, EValueTooLong,
 * cancellation, failed opens and closing.
 */
#include "TTestDatabase.h"
#include "TTestRegistry.h"

#include "base/EError.h"
#include "base/TException.h"
#include "platform/os/TCancellation.h"
#include "platform/sql/EValueTooLong.h"
#include "platform/sql/TDatabase.h"
#include "platform/sql/TQuery.h"
#include "platform/sql/TTransaction.h"

#include <QTest>

// The SQL layer against the real embedded engine.
class TSqlLayerTest : public QObject {
    Q_OBJECT

    // A table with one column of every type the program reads and writes.
    static void CreateProbeTable(TDatabase& db) {
        // The table is created and committed in its own write transaction, so each test starts its
        // writes in a fresh one.
        db.WriteTransaction().StartTransaction();
        // The column sizes matter elsewhere: ID VARCHAR(21) and TXT VARCHAR(10) are the limits
        // that textLongerThanItsColumn exceeds. NUMERIC(9,2) is expected to read back as a double.
        TQuery ddl(db, db.WriteTransaction(),
                   "CREATE TABLE PROBE (ID VARCHAR(21) NOT NULL PRIMARY KEY, TXT VARCHAR(10), "
                   "I16 SMALLINT, I32 INTEGER, I64 BIGINT, DBL DOUBLE PRECISION, D DATE, "
                   "TS TIMESTAMP, MEMO BLOB SUB_TYPE TEXT, NUM NUMERIC(9,2))");
        ddl.ExecQuery();
        db.WriteTransaction().Commit();
    }

  private slots:
    // Each row names the column written, the value bound to it, and the QMetaType id the read
    // value must carry.
    void roundTripsEveryType_data() {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("typeId");
        QTest::newRow("text") << "TXT" << QVariant(QStringLiteral("Мир & 'x'"))
                              << int(QMetaType::QString);
        QTest::newRow("int16") << "I16" << QVariant(qint16(-32768)) << int(QMetaType::Short);
        QTest::newRow("int32") << "I32" << QVariant(qint32(2147483647)) << int(QMetaType::Int);
        // This is -(2^53 + 1), which no double holds exactly, so the value survives only if it is
        // carried as a 64-bit integer throughout.
        QTest::newRow("int64") << "I64" << QVariant(qint64(-9007199254740993LL))
                               << int(QMetaType::LongLong);
        QTest::newRow("double") << "DBL" << QVariant(-12.5e-7) << int(QMetaType::Double);
        QTest::newRow("date") << "D" << QVariant(QDate(1858, 11, 16)) << int(QMetaType::QDate);
        QTest::newRow("timestamp")
            << "TS" << QVariant(QDateTime(QDate(2018, 12, 31), QTime(23, 59, 58, 123)))
            << int(QMetaType::QDateTime);
        // 70000 copies of U+0416 take 140000 bytes in UTF-8, well beyond 65535, so the memo is
        // exercised at a size beyond any 16-bit length.
        QTest::newRow("memo") << "MEMO" << QVariant(QString(70000, QChar(0x416)))
                              << int(QMetaType::QString);
        QTest::newRow("numeric") << "NUM" << QVariant(1234.56) << int(QMetaType::Double);
        // An empty QVariant is written as NULL and must read back with no type at all.
        QTest::newRow("null") << "I32" << QVariant() << int(QMetaType::UnknownType);
    }
    void roundTripsEveryType() {
        QFETCH(QString, column);
        QFETCH(QVariant, value);
        QFETCH(int, typeId);
        TTestDatabase fixture;
        TDatabase& db = fixture.Database();
        CreateProbeTable(db);
        db.WriteTransaction().StartTransaction();
        // The column is formatted into the statement text while the value is bound, so one
        // statement shape serves every row.
        TQuery insert(
            db, db.WriteTransaction(),
            QStringLiteral("INSERT INTO PROBE (ID, %1) VALUES (:ID, :VALUE)").arg(column));
        insert.SetParam("ID", "a");
        // "value" is in lower case while the statement says :VALUE, so parameters must match
        // without regard to case.
        insert.SetParam("value", value);
        insert.ExecQuery();
        QCOMPARE(insert.RowsAffected(), 1);
        db.WriteTransaction().Commit();

        // The read runs on ReadTransaction, which is not started here, after the write transaction
        // has committed.
        TQuery select(db, db.ReadTransaction(),
                      QStringLiteral("SELECT %1 AS V FROM PROBE").arg(column));
        select.ExecQuery();
        QVERIFY(!select.Eof());
        const QVariant read = select.Value("V");
        QCOMPARE(read.typeId(), typeId);
        // NUMERIC and DOUBLE values are compared as doubles, where QCOMPARE allows for rounding.
        // NUMERIC 1234.56 need not come back bit for bit.
        if (typeId == QMetaType::Double)
            QCOMPARE(read.toDouble(), value.toDouble());
        else
            QCOMPARE(read, value);
        // Reading by column index must give the same value as reading by name.
        QCOMPARE(select.Value(0), read);
    }

    // Rows sharing a record's blob, blobs the statement makes, and a blob
    // written between two runs of the same query all read as stored.
    void blobTextsOfSharedMadeAndRewrittenBlobs() {
        TTestDatabase fixture;
        TDatabase& db = fixture.Database();
        CreateProbeTable(db);
        db.WriteTransaction().StartTransaction();
        TQuery insert(db, db.WriteTransaction(), "INSERT INTO PROBE (ID, MEMO) VALUES (:ID, :M)");
        // Rows c and d hold NULL and an empty text, which must stay distinct: "<null>" against
        // nothing.
        const QList<QPair<QString, QVariant>> stored = {{"a", QStringLiteral("first")},
                                                        {"b", QStringLiteral("second")},
                                                        {"c", QVariant()},
                                                        {"d", QString(QLatin1String(""))}};
        for (const auto& [id, memo] : stored) {
            insert.SetParam("ID", id);
            insert.SetParam("M", memo);
            insert.ExecQuery();
        }
        db.WriteTransaction().Commit();

        // The cross join with three one-row selects repeats each record three times, so three
        // result rows share each stored MEMO blob. MADE is a new blob built per row: ID "a" with N
        // 2 gives "a2". The ORDER BY on N, then ID, fixes the expected order.
        TQuery select(db, db.ReadTransaction(),
                      "SELECT P.ID, P.MEMO, CAST(P.ID || N.N AS BLOB SUB_TYPE TEXT) AS MADE "
                      "FROM PROBE P CROSS JOIN (SELECT 1 AS N FROM RDB$DATABASE UNION ALL "
                      "SELECT 2 FROM RDB$DATABASE UNION ALL SELECT 3 FROM RDB$DATABASE) N "
                      "ORDER BY N.N, P.ID");
        // Each call runs the query from the start, reads every row, and closes it so that the same
        // TQuery can run again.
        const auto readAll = [&select] {
            QStringList rows;
            for (select.ExecQuery(); !select.Eof(); select.Next())
                rows << select.Value("ID").toString() + QLatin1Char('=') +
                            (select.Value("MEMO").isNull() ? QStringLiteral("<null>")
                                                           : select.Value("MEMO").toString()) +
                            QLatin1Char('/') + select.Value("MADE").toString();
            select.Close();
            return rows;
        };
        const QStringList expected = {"a=first/a1", "b=second/b1", "c=<null>/c1", "d=/d1",
                                      "a=first/a2", "b=second/b2", "c=<null>/c2", "d=/d2",
                                      "a=first/a3", "b=second/b3", "c=<null>/c3", "d=/d3"};
        QCOMPARE(readAll(), expected);

        db.WriteTransaction().StartTransaction();
        TQuery update(db, db.WriteTransaction(),
                      "UPDATE PROBE SET MEMO = 'changed' WHERE ID = 'a'");
        update.ExecQuery();
        db.WriteTransaction().Commit();
        // The read transaction is committed if it is still open, so the second run reads in a new
        // transaction that sees the update.
        if (db.ReadTransaction().InTransaction())
            db.ReadTransaction().Commit();
        // Only record a's memo changes. MADE is recomputed from the ID and stays the same.
        QStringList changed = expected;
        for (QString& row : changed)
            row.replace(QStringLiteral("a=first"), QStringLiteral("a=changed"));
        QCOMPARE(readAll(), changed);
    }

    void namedParametersRepeatAndRunMany() {
        TTestDatabase fixture;
        TDatabase& db = fixture.Database();
        CreateProbeTable(db);
        db.WriteTransaction().StartTransaction();
        TQuery insert(
            db, db.WriteTransaction(),
            "INSERT INTO PROBE (ID, I32, I64) VALUES (:ID, :N, :N * 100) -- :NOT_A_PARAM\n");
        QCOMPARE(insert.ParamNames(), QStringList({"ID", "N"}));
        for (int n = 1; n <= 3; ++n) {
            insert.SetParam("ID", QString::number(n));
            insert.SetParam("N", n);
            insert.ExecQuery();
        }
        db.WriteTransaction().Commit();
        TQuery select(
            db, db.ReadTransaction(),
            "SELECT SUM(I32) AS S, SUM(I64) AS T, MAX(':X') AS L FROM PROBE WHERE I32 >= :LOW");
        select.SetParam("low", 2);
        select.ExecQuery();
        QCOMPARE(select.AsInt32("S"), 5);
        QCOMPARE(select.AsInt64("T"), 500);
        QCOMPARE(select.AsString("L"), QStringLiteral(":X"));
    }

    // The count of rows a statement changed is the one of its last run, also
    // when asked after the commit, and survives a change of the statement.
    void rowsAffectedIsThatOfTheLastRun() {
        TTestDatabase fixture;
        TDatabase& db = fixture.Database();
        CreateProbeTable(db);
        db.WriteTransaction().StartTransaction();
        TQuery write(db, db.WriteTransaction(), "INSERT INTO PROBE (ID, I32) VALUES (:ID, 1)");
        for (const char* id : {"a", "b", "c"}) {
            write.SetParam("ID", id);
            write.ExecQuery();
        }
        // After three inserts the count is that of the last run alone, 1, not 3.
        QCOMPARE(write.RowsAffected(), 1);
        write.SetSQL("UPDATE PROBE SET I32 = 2 WHERE ID <> :ID");
        write.SetParam("ID", "a");
        // The update touches every ID except "a", that is b and c, so 2.
        write.ExecQuery();
        db.WriteTransaction().Commit();
        QCOMPARE(write.RowsAffected(), 2);
        write.SetSQL("SELECT ID FROM PROBE");
        // Changing the statement text leaves the last count in place until the next run.
        QCOMPARE(write.RowsAffected(), 2);
        db.WriteTransaction().StartTransaction();
        write.ExecQuery();
        // A select changes no rows, so its run resets the count to 0.
        QCOMPARE(write.RowsAffected(), 0);
        write.Close();
        db.WriteTransaction().Rollback();
    }

    void rollbackDiscardsAndCommitIsSeenByReads() {
        TTestDatabase fixture;
        TDatabase& db = fixture.Database();
        CreateProbeTable(db);
        // The same count query runs again at each step, each time on ReadTransaction.
        TQuery count(db, db.ReadTransaction(), "SELECT COUNT(*) FROM PROBE");
        QCOMPARE(count.ExecScalar().toInt(), 0);

        db.WriteTransaction().StartTransaction();
        TQuery insert(db, db.WriteTransaction(), "INSERT INTO PROBE (ID) VALUES (:ID)");
        insert.SetParam("ID", "x");
        insert.ExecQuery();
        // The read transaction does not see the insert, which is not yet committed in the write
        // transaction.
        QCOMPARE(count.ExecScalar().toInt(), 0); // not yet committed
        db.WriteTransaction().Rollback();
        QCOMPARE(count.ExecScalar().toInt(), 0);

        db.WriteTransaction().StartTransaction();
        // The ID bound before the rollback is still bound, so the same insert runs again without a
        // new SetParam.
        insert.ExecQuery();
        db.WriteTransaction().Commit();
        QCOMPARE(count.ExecScalar().toInt(), 1);
    }

    void failuresCarryTheEngineText() {
        TTestDatabase fixture;
        TDatabase& db = fixture.Database();
        TQuery bad(db, db.ReadTransaction(), "SELECT NO_SUCH_COLUMN FROM RDB$DATABASE");
        try {
            bad.ExecQuery();
            QFAIL("a wrong statement ran");
        } catch (const EError& e) {
            // The exception is caught as EError, yet its class name is EDatabaseError, and the
            // message carries the engine's text naming the column.
            QCOMPARE(e.ClassName(), QStringLiteral("EDatabaseError"));
            QVERIFY2(e.Message().contains("NO_SUCH_COLUMN"), qPrintable(e.Message()));
        }
        // A statement on a write transaction that was never started must throw rather than run.
        TQuery writeWithoutStart(db, db.WriteTransaction(), "SELECT 1 FROM RDB$DATABASE");
        QVERIFY_THROWS_EXCEPTION(EError, writeWithoutStart.ExecQuery());
    }

    // A text longer than the engine takes fails as EValueTooLong with the
    // engine's message, naming the parameter that holds it; letters count as
    // characters, not as their UTF-8 bytes. A text of the full length is
    // stored.
    void textLongerThanItsColumn_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariantMap>("params");
        // An empty field means the value fits and must be stored; then maxLength and describe are
        // 0 and empty.
        QTest::addColumn<QString>("field"); // empty: stored
        QTest::addColumn<int>("maxLength");
        QTest::addColumn<QString>("describe");

        const QString insert = QStringLiteral("INSERT INTO PROBE (ID, TXT) VALUES (:ID, :TXT)");
        QTest::newRow("eleven letters for ten")
            << insert << QVariantMap{{"ID", "a"}, {"TXT", "abcdefghijk"}} << "TXT" << 10
            << "The value \"abcdefghijk\" is longer than the field TXT allows (10 characters).";
        QTest::newRow("eleven Cyrillic letters for ten")
            << insert << QVariantMap{{"ID", "a"}, {"TXT", "абвгдежзийк"}} << "TXT" << 10
            << "The value \"абвгдежзийк\" is longer than the field TXT allows (10 characters).";
        // The "%1" appears literally in the description, so the value is not substituted in as a
        // format placeholder.
        QTest::newRow("a value holding a placeholder")
            << insert << QVariantMap{{"ID", "a"}, {"TXT", "abcdefghi%1"}} << "TXT" << 10
            << "The value \"abcdefghi%1\" is longer than the field TXT allows (10 characters).";
        // The limit comes from ID's VARCHAR(21), so it is 21 here, not TXT's 10.
        QTest::newRow("a key of 22 characters")
            << insert << QVariantMap{{"ID", QString(22, QLatin1Char('k'))}, {"TXT", "x"}} << "ID"
            << 21
            << "The value \"kkkkkkkkkkkkkkkkkkkkkk\" is longer than the field ID allows (21 "
               "characters).";
        // Past 60 characters only the first 60 are quoted, followed by "...". The 40-character
        // value of the procedure row is shown whole.
        QTest::newRow("a long value shown by its beginning")
            << insert << QVariantMap{{"ID", "a"}, {"TXT", QString(100, QLatin1Char('v'))}} << "TXT"
            << 10
            << "The value \"" + QString(60, QLatin1Char('v')) +
                   "...\" is longer than the field TXT allows (10 characters).";
        // The refused value is bound to a procedure's parameter, and the error names it by its
        // placeholder, CHART.
        QTest::newRow("a procedure's parameter")
            << "EXECUTE PROCEDURE IMPORT_CHART_TO_COLLECTION :ID, :CAPTION, :DESCRIPTION, :CHART, "
               ":EDITION, :CORRECTED_TO"
            << QVariantMap{{"ID", "K"},
                           {"CAPTION", "k"},
                           {"DESCRIPTION", QVariant()},
                           {"CHART", QString(40, QLatin1Char('c'))},
                           {"EDITION", ""},
                           {"CORRECTED_TO", ""}}
            << "CHART" << 21
            << "The value \"" + QString(40, QLatin1Char('c')) +
                   "\" is longer than the field CHART allows (21 characters).";
        // The engine pads one character to 11, and no parameter holds the result. Field and Value
        // therefore stay empty, MaxLength is 0, and the description is generic.
        QTest::newRow("a value the engine computes")
            << "INSERT INTO PROBE (ID, TXT) VALUES (:ID, RPAD(CAST(:TXT AS VARCHAR(1)), 11, 'y'))"
            << QVariantMap{{"ID", "a"}, {"TXT", "x"}} << "" << 0
            << "A value is longer than the field allows.";
        // Ten Cyrillic letters are 20 bytes in UTF-8 but 10 characters, and they fit VARCHAR(10).
        QTest::newRow("ten Cyrillic letters fit")
            << insert << QVariantMap{{"ID", "a"}, {"TXT", "абвгдежзий"}} << "" << 0 << "";
    }
    void textLongerThanItsColumn() {
        QFETCH(QString, sql);
        QFETCH(QVariantMap, params);
        QFETCH(QString, field);
        QFETCH(int, maxLength);
        QFETCH(QString, describe);
        TTestDatabase fixture;
        TDatabase& db = fixture.Database();
        CreateProbeTable(db);
        TQuery statement(db, db.WriteTransaction(), sql);
        for (auto it = params.cbegin(); it != params.cend(); ++it)
            statement.SetParam(it.key(), it.value());
        // The computed row names no field but must still be refused.
        const bool computed = sql.contains(QLatin1String("RPAD"));
        bool refused = false;
        db.WriteTransaction().Run([&] {
            try {
                // EValueTooLong is caught inside the work handed to Run, so Run sees that work end
                // without an exception.
                statement.ExecQuery();
            } catch (const EValueTooLong& e) {
                refused = true;
                // EValueTooLong keeps the class name EDatabaseError and the engine's own message.
                QCOMPARE(e.ClassName(), QStringLiteral("EDatabaseError"));
                QVERIFY2(e.Message().contains(QLatin1String("string right truncation")),
                         qPrintable(e.Message()));
                QCOMPARE(e.Field(), field);
                // Value is the refused parameter's text, and it is empty when no parameter can be
                // named.
                QCOMPARE(e.Value(), field.isEmpty() ? QString() : params.value(field).toString());
                QCOMPARE(e.MaxLength(), maxLength);
                QCOMPARE(e.Describe(), describe);
            }
        });
        // Every row is refused except the one that fits.
        QCOMPARE(refused, !field.isEmpty() || computed);
        TQuery stored(db, db.ReadTransaction(), "SELECT LIST(TXT) FROM PROBE");
        // LIST over an empty table gives NULL, so a refused row left nothing stored. Otherwise the
        // single stored TXT comes back.
        QCOMPARE(stored.ExecScalar(), refused ? QVariant() : params.value("TXT"));
    }

    // Once the process is asked to stop, a commit raises "Interrupted." and
    // leaves the transaction to the caller's rollback.
    void interruptedProcessCommitsNothing() {
        TTestDatabase fixture;
        TDatabase& db = fixture.Database();
        CreateProbeTable(db);
        TQuery insert(db, db.WriteTransaction(), "INSERT INTO PROBE (ID) VALUES ('a')");
        // The stop is requested before Run, so the commit at the end of Run sees it.
        TCancellation::Request();
        QString failure;
        try {
            db.WriteTransaction().Run([&] { insert.ExecQuery(); });
        } catch (const TException& e) {
            failure = e.Message();
        }
        // The request is cleared before any check, because a failing QCOMPARE returns at once and
        // would otherwise leave the request set for later tests.
        TCancellation::Clear();
        QCOMPARE(failure, QStringLiteral("Interrupted."));
        // The failed commit leaves no transaction open, and the count shows nothing was written.
        QVERIFY(!db.WriteTransaction().InTransaction());
        TQuery count(db, db.ReadTransaction(), "SELECT COUNT(*) FROM PROBE");
        QCOMPARE(count.ExecScalar().toInt(), 0);
    }

    void missingLibraryOrFileGivesAMessage() {
        // A default-constructed TDatabase gets its library and file set before Open. The file is
        // the fixture's template, so only the library can fail.
        TDatabase noLibrary;
        noLibrary.LibraryName = "libno-such-client.so";
        noLibrary.DBName = TTestDatabase::TemplateFile();
        try {
            noLibrary.Open();
            QFAIL("opened without a client library");
        } catch (const EError& e) {
            QVERIFY2(e.Message().contains("libno-such-client.so"), qPrintable(e.Message()));
        }
        // With the default library, a missing file must fail with a message naming its path and
        // leave the database disconnected.
        TDatabase noFile;
        noFile.DBName = "/nonexistent/folder/database.fdb";
        try {
            noFile.Open();
            QFAIL("opened a missing file");
        } catch (const EError& e) {
            QVERIFY2(e.Message().contains("/nonexistent/folder/database.fdb"),
                     qPrintable(e.Message()));
        }
        QVERIFY(!noFile.Connected());
    }

    void closingReleasesStatementsAndTransactions() {
        TTestDatabase fixture;
        TDatabase& db = fixture.Database();
        TQuery open(db, db.ReadTransaction(), "SELECT RDB$RELATION_NAME FROM RDB$RELATIONS");
        open.ExecQuery();
        QVERIFY(open.IsOpen());
        // Closing the database also closes the queries open on it.
        db.Close();
        QVERIFY(!db.Connected());
        QVERIFY(!open.IsOpen());
        db.Open();
        // The same TQuery runs again after the database is reopened.
        open.ExecQuery();
        QVERIFY(!open.Eof());
    }
};

VENDRA_REGISTER_TEST(TSqlLayerTest)
#include "tst_sql.moc"
