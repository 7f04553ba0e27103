// The catalogue server: its statement, the chart records read from rows by
// column name (here from a SQLite file that holds the server's tables, read
// through the SQLite3 ODBC driver), and a connection that never freezes.

#include "TSilentListener.h"
#include "TTdsLoginCapture.h"
#include "TTestRegistry.h"

#include "catalogue/TUdbServer.h"
#include "diag/TExceptionInfo.h"
#include "platform/odbc/TOdbcException.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <thread>

namespace {

// The text that ChartsStatement() and a default-built server's Statement must match character for
// character. Each property comes from its own left join, so a missing property gives NULL instead
// of dropping the row. V5 holds the folio reference, and V6, V21 and V22 look up the folio through
// it. Chart 1004 has no folio, so V22 is NULL, both comparisons in the where clause are unknown,
// and the row is dropped. Rows sort by number, then by prefix.
const QString kGoldenStatement = QStringLiteral(
    R"(select D.ID_NUM,
  V20."VALUE" as COD_INT,
  SubString( V0."VALUE", 1, 20) as COD,
  SubString( V1."VALUE", 1, 50) as CAPTION,
  V21."VALUE" as FOLIO_COD_INT,
  SubString( V22."VALUE", 1, 20) as FOLIO_COD,
  SubString( V2."VALUE", 1, 50) as CAPTION_ENG,
  V3."VALUE" as GOD,
  V4."VALUE" as DATE,
  V5."VALUE" as FOLIO,
  SubString( V6."VALUE", 1, 50) as FOLIO_NAME,
  V7."VALUE" as FULL_NAME,
  V8."VALUE" as FULL_NAME_ENG,
  V9."VALUE" as MASHTAB,
  V10."VALUE" as LOW_LEFT_LONGITUDE,
  V11."VALUE" as UP_RIGHT_LONGITUDE,
  V12."VALUE" as LOW_LEFT_LATITUDE,
  V13."VALUE" as UP_RIGHT_LATITUDE,
  V14."VALUE" as CHART_FRAME_WIDTH,
  V15."VALUE" as CHART_FRAME_HEIGHT,
  V16."VALUE" as STANDARD_LATITUDE,
  V17."VALUE" as LATITUDE_STEP,
  V18."VALUE" as LONGITUDE_STEP,
  V19."VALUE" as OLD,
  V23."VALUE" as NOT_CHANGE,
  SubString( V114."VALUE", 1, 20) as PREFIX
from UN_DATA D (NOLOCK)
  left join UN_STRING V0 (NOLOCK)  on ( D.ID_NUM = V0.ID_NUM and V0.ID_PROPERTY = 51 )
  left join UN_STRING V1 (NOLOCK)  on ( D.ID_NUM = V1.ID_NUM and V1.ID_PROPERTY = 13 )
  left join UN_STRING V2 (NOLOCK)  on ( D.ID_NUM = V2.ID_NUM and V2.ID_PROPERTY = 52 )
  left join UN_INTEGER V3 (NOLOCK)  on ( D.ID_NUM = V3.ID_NUM and V3.ID_PROPERTY = 53 )
  left join UN_DATE V4 (NOLOCK)  on ( D.ID_NUM = V4.ID_NUM and V4.ID_PROPERTY = 54 )
  left join UN_REFERENCE V5 (NOLOCK)  on ( D.ID_NUM = V5.ID_NUM and V5.ID_PROPERTY = 55 )
  left join UN_STRING V6 (NOLOCK)  on ( V5."VALUE" = V6.ID_NUM and V6.ID_PROPERTY = 13 )
  left join UN_BLOB V7 (NOLOCK)  on ( D.ID_NUM = V7.ID_NUM and V7.ID_PROPERTY = 58 )
  left join UN_BLOB V8 (NOLOCK)  on ( D.ID_NUM = V8.ID_NUM and V8.ID_PROPERTY = 59 )
  left join UN_INTEGER V9 (NOLOCK)  on ( D.ID_NUM = V9.ID_NUM and V9.ID_PROPERTY = 61 )
  left join UN_FLOAT V10 (NOLOCK)  on ( D.ID_NUM = V10.ID_NUM and V10.ID_PROPERTY = 218 )
  left join UN_FLOAT V11 (NOLOCK)  on ( D.ID_NUM = V11.ID_NUM and V11.ID_PROPERTY = 219 )
  left join UN_FLOAT V12 (NOLOCK)  on ( D.ID_NUM = V12.ID_NUM and V12.ID_PROPERTY = 220 )
  left join UN_FLOAT V13 (NOLOCK)  on ( D.ID_NUM = V13.ID_NUM and V13.ID_PROPERTY = 221 )
  left join UN_FLOAT V14 (NOLOCK)  on ( D.ID_NUM = V14.ID_NUM and V14.ID_PROPERTY = 714 )
  left join UN_FLOAT V15 (NOLOCK)  on ( D.ID_NUM = V15.ID_NUM and V15.ID_PROPERTY = 715 )
  left join UN_FLOAT V16 (NOLOCK)  on ( D.ID_NUM = V16.ID_NUM and V16.ID_PROPERTY = 716 )
  left join UN_FLOAT V17 (NOLOCK)  on ( D.ID_NUM = V17.ID_NUM and V17.ID_PROPERTY = 717 )
  left join UN_FLOAT V18 (NOLOCK)  on ( D.ID_NUM = V18.ID_NUM and V18.ID_PROPERTY = 718 )
  left join UN_BOOLEAN V19 (NOLOCK)  on ( D.ID_NUM = V19.ID_NUM and V19.ID_PROPERTY = 60 )
  left join UN_INTEGER V20 (NOLOCK)  on ( D.ID_NUM = V20.ID_NUM and V20.ID_PROPERTY = 100 )
  left join UN_INTEGER V21 (NOLOCK)  on ( V5."VALUE" = V21.ID_NUM and V21.ID_PROPERTY = 100 )
  left join UN_STRING V22 (NOLOCK)  on ( V5."VALUE" = V22.ID_NUM and V22.ID_PROPERTY = 51 )
  left join UN_BOOLEAN V23 (NOLOCK)  on ( D.ID_NUM = V23.ID_NUM and V23.ID_PROPERTY = 419 )
  left join UN_STRING V114 (NOLOCK)  on ( D.ID_NUM = V114.ID_NUM and V114.ID_PROPERTY = 898 )
where D.ID_TYPE = 169 and (V22."VALUE" = '' or V22."VALUE" = 'A') order by V20."VALUE", V114."VALUE")");

// An ODBC connection string for the SQLite3 driver, with the database file given by path.
QString SqliteConnectionString(const QString& fileName) {
    return QStringLiteral("Driver=SQLite3;Database=%1;").arg(fileName);
}

// The server's statement in SQLite's words: no locking hints, substr.
QString InSqliteDialect(QString statement) {
    // Strips each " (NOLOCK)" together with its leading space. SQLite's substr takes the same
    // 1-based start and length, so SubString( V0."VALUE", 1, 20) keeps the same 20 characters.
    return statement.remove(QStringLiteral(" (NOLOCK)"))
        .replace(QStringLiteral("SubString("), QStringLiteral("substr("));
}

// Runs the statements in list order through Select, for DDL and inserts alike, so each table is
// created before rows go into it.
void Run(TOdbcConnection& connection, const QStringList& statements) {
    for (const QString& statement : statements)
        connection.Select(statement);
}

// The server's tables holding: folios 500 ("12A"), 501 ("13", no letter),
// 502 ("14B"); charts 1001 (folio 500, with every property, a suffix and a
// title longer than the statement keeps), 1002 (folio 501, old, without
// prefix or coordinates), 1003 (folio 502, so left out), 1004 (no folio,
// left out), 1005 (folio 500, no OLD, prefix "RU"); object 1006 of another
// kind.
QStringList ServerTables() {
    // Builds the tables and rows that the expected charts in fetchesChartsByColumnName are derived
    // from.
    QStringList sql;
    sql << "create table UN_DATA (ID_NUM integer, ID_TYPE integer)";
    // Each entry is "name type", split on its single space. Every property table therefore gets
    // the same three columns: ID_NUM, ID_PROPERTY and a quoted "VALUE" of that type.
    for (const char* table :
         {"UN_STRING varchar(400)", "UN_INTEGER integer", "UN_FLOAT double", "UN_DATE date",
          "UN_BOOLEAN bit", "UN_REFERENCE integer", "UN_BLOB text"}) {
        const QStringList parts = QString::fromLatin1(table).split(QLatin1Char(' '));
        sql << QStringLiteral("create table %1 (ID_NUM integer, ID_PROPERTY integer, "
                              "\"VALUE\" %2)")
                   .arg(parts.at(0), parts.at(1));
    }
    // Only rows of type 169 pass the where clause, so the folios and object 1006 never come back
    // as charts.
    sql << "insert into UN_DATA values (500, 170), (501, 170), (502, 170), (1001, 169), "
           "(1002, 169), (1003, 169), (1004, 169), (1005, 169), (1006, 171)";
    // Charts 1003 and 1004 also have numbers here; they are dropped only by the folio test. 1001
    // and 1005 share 3012, so the prefix decides their order.
    sql << "insert into UN_INTEGER values (500, 100, 12), (501, 100, 13), (502, 100, 14), "
           "(1001, 100, 3012), (1002, 100, 100), (1003, 100, 7), (1004, 100, 8), "
           "(1005, 100, 3012), (1006, 100, 1), (1001, 61, 50000), (1002, 61, 250000), "
           "(1001, 53, 2019)";
    // 1001's 25-letter suffix is cut to 20 characters and its English title to 50. Folio 501's
    // letter '' passes the where clause just as 'A' does. 1001's prefix '' sorts before 1005's
    // 'RU'.
    sql << "insert into UN_STRING values (500, 51, 'A'), (501, 51, ''), (502, 51, 'B'), "
           "(500, 13, 'Финский залив'), (1001, 51, 'abcdefghijklmnopqrstuvwxy'), "
           "(1001, 52, 'Gulf of Finland, eastern part, from Tolbukhin light to the dam'), "
           "(1001, 13, 'Финский залив, восточная часть'), (1002, 52, 'Ladoga'), "
           "(1005, 51, ''), (1005, 52, 'Neva'), (1005, 898, 'RU'), (1001, 898, '')";
    // 1004 gets no reference, so every folio join for it yields NULL.
    sql << "insert into UN_REFERENCE values (1001, 55, 500), (1002, 55, 501), (1003, 55, 502), "
           "(1005, 55, 500)";
    // Only 1001 has coordinates. Property 714 is fetched as CHART_FRAME_WIDTH but is not rendered.
    sql << "insert into UN_FLOAT values (1001, 220, 59.5), (1001, 218, 28.25), "
           "(1001, 221, 60.125), (1001, 219, 30.5), (1001, 714, 700.0)";
    // 0 and 1 render as false and true. 1005 has no row here, so its OLD renders as "-".
    sql << "insert into UN_BOOLEAN values (1001, 60, 0), (1002, 60, 1), (1001, 419, 1)";
    sql << "insert into UN_DATE values (1001, 54, '2019-05-06')";
    return sql;
}

// For any optional-like value. Empty becomes "-"; anything else goes through QVariant::toString,
// so 59.5 prints as "59.5" and true as "true".
QString Optional(const auto& value) {
    return value ? QVariant(*value).toString() : QStringLiteral("-");
}

// Keeps a NULL column (null QString, shown as -) apart from an empty one (shown as ""). For
// example, 1002 has no suffix while 1005's suffix is ''.
QString Text(const QString& text) {
    return text.isNull() ? QStringLiteral("-") : QLatin1Char('"') + text + QLatin1Char('"');
}

// ID|number|suffix|title|folio number|folio letter|scale|LL lat|LL lng|UR lat|UR lng|old|prefix
QString Rendered(const TUdbChart& chart) {
    return QStringList{QString::number(chart.IdNum),
                       Optional(chart.CodInt),
                       Text(chart.Cod),
                       Text(chart.CaptionEng),
                       Optional(chart.FolioCodInt),
                       Text(chart.FolioCod),
                       Optional(chart.Mashtab),
                       Optional(chart.LowLeftLatitude),
                       Optional(chart.LowLeftLongitude),
                       Optional(chart.UpRightLatitude),
                       Optional(chart.UpRightLongitude),
                       Optional(chart.Old),
                       Text(chart.Prefix)}
        .join(QLatin1Char('|'));
}

// The default string of the catalogue tool, on a host of the test's choice.
QString DefaultForm(const QString& dataSource, const QString& password) {
    // A multi-argument arg() substitutes in one pass, so a password holding %1 or %2 is not
    // expanded again.
    return QStringLiteral("Provider=SQLOLEDB.1;Password=%2;Persist Security Info=True;"
                          "User ID=udbreader;Initial Catalog=udb;Data Source=%1;"
                          "Use Procedure for Prepare=1;Auto Translate=True;Packet Size=4096;"
                          "Workstation ID=SOFTWARE;Use Encryption for Data=False;"
                          "Tag with column collation when possible=False")
        .arg(dataSource, password);
}

} // namespace

// FFolder lives as long as the test object, so the file built in initTestCase serves every slot
// and is deleted with the object.
class TUdbServerTest : public QObject {
    Q_OBJECT

    QTemporaryDir FFolder;

    QString ServerFile() const { return FFolder.filePath(QStringLiteral("udb.db")); }

  private slots:
    void initTestCase() {
        QVERIFY(FFolder.isValid());
        // A local connection used only to fill the file; the data stays on disk after it goes out
        // of scope.
        TOdbcConnection connection;
        connection.Open(SqliteConnectionString(ServerFile()));
        Run(connection, ServerTables());
    }

    void statementIsTheCatalogueQuery() {
        QCOMPARE(TUdbServer::ChartsStatement(), kGoldenStatement);
        QCOMPARE(TUdbServer().Statement, kGoldenStatement);
    }

    // The rows of the statement itself (in SQLite's words) or of a query
    // naming the same columns in another order and case give the same charts.
    void fetchesChartsByColumnName_data() {
        QTest::addColumn<QString>("statement");
        // The catalogue statement, changed only in dialect.
        QTest::newRow("the catalogue statement") << InSqliteDialect(TUdbServer::ChartsStatement());
        // Wraps the statement and returns its columns in lower case, in reverse order, and without
        // CAPTION, DATE and the other unrendered ones. Equal results therefore show that fetching
        // looks columns up by name, ignores case and position, and tolerates absent columns.
        QTest::newRow("columns reordered, in lower case")
            << QStringLiteral("select prefix, old, up_right_longitude, up_right_latitude, "
                              "low_left_longitude, low_left_latitude, mashtab, folio_cod, "
                              "folio_cod_int, caption_eng, cod, cod_int, id_num from (%1)")
                   .arg(InSqliteDialect(TUdbServer::ChartsStatement()));
    }
    void fetchesChartsByColumnName() {
        QFETCH(QString, statement);
        TUdbServer server;
        // Replaces the default statement before Connect; FetchCharts runs whatever Statement
        // holds.
        server.Statement = statement;
        server.Connect(SqliteConnectionString(ServerFile()));
        QVERIFY(server.Connected());
        qsizetype lastProgress = 0;
        QStringList charts;
        // The callback keeps only the last row count it is given; it must end equal to the number
        // of charts.
        for (const TUdbChart& chart :
             server.FetchCharts([&lastProgress](qsizetype rows) { lastProgress = rows; }))
            charts << Rendered(chart);
        // Order follows the statement's sort. 1002 (number 100) comes first. 1001 and 1005 (both
        // 3012) follow, split by prefix, '' before 'RU'. 1001's suffix and title show the 20- and
        // 50-character cuts.
        QCOMPARE(charts, QStringList({
                             "1002|100|-|\"Ladoga\"|13|\"\"|250000|-|-|-|-|true|-",
                             "1001|3012|\"abcdefghijklmnopqrst\"|"
                             "\"Gulf of Finland, eastern part, from Tolbukhin ligh\"|12|\"A\"|"
                             "50000|59.5|28.25|60.125|30.5|false|\"\"",
                             "1005|3012|\"\"|\"Neva\"|12|\"A\"|-|-|-|-|-|-|\"RU\"",
                         }));
        QCOMPARE(lastProgress, 3);
        server.Disconnect();
        QVERIFY(!server.Connected());
    }

    // The window connects and fetches on a worker thread.
    void fetchesOnWorkerThread() {
        // Written only by the worker and read after join(), so they need no lock.
        QVector<TUdbChart> charts;
        QString failure;
        std::thread worker([&] {
            // The exception is caught inside the thread, because one escaping a std::thread
            // function ends the program through std::terminate.
            try {
                // The server is created, connected, used and destroyed on the worker thread alone.
                TUdbServer server;
                server.Statement = InSqliteDialect(TUdbServer::ChartsStatement());
                server.Connect(SqliteConnectionString(ServerFile()));
                charts = server.FetchCharts();
            } catch (const TOdbcException& e) {
                failure = e.Message();
            }
        });
        worker.join();
        QCOMPARE(failure, QString());
        QCOMPARE(charts.size(), 3);
        // The same order as the sorted statement: 1002 first, and 1005 with prefix RU last.
        QCOMPARE(charts.at(0).IdNum, 1002);
        QCOMPARE(charts.at(2).Prefix, QStringLiteral("RU"));
    }

    void fetchAfterDisconnectRaises() {
        TUdbServer server;
        server.Connect(SqliteConnectionString(ServerFile()));
        server.Disconnect();
        // Fetching on a closed connection must fail with TOdbcException.
        QVERIFY_THROWS_EXCEPTION(TOdbcException, server.FetchCharts());
    }

    // The catalogue statement as the server's dialect has it fails on a
    // server that does not speak it, with that server's message.
    void foreignDialectFailsWithDriverMessage() {
        // The default Statement keeps (NOLOCK) and SubString, which SQLite rejects. The driver's
        // "syntax error" text must reach the exception message.
        TUdbServer server;
        server.Connect(SqliteConnectionString(ServerFile()));
        try {
            server.FetchCharts();
            QFAIL("no exception");
        } catch (const TOdbcException& e) {
            QVERIFY2(e.Message().contains(QLatin1String("syntax error")), qPrintable(e.Message()));
        }
    }

    // The login, database and password of the default string reach a SQL
    // Server as written, whatever characters the password holds; the
    // server's refusal comes back as the driver's message without it.
    void loginReachesServerWhole_data() {
        QTest::addColumn<QString>("password");
        // Each password doubles as its row name. The set covers semicolons, balanced and
        // unbalanced braces, non-ASCII text, edge spaces and both quote marks.
        for (const char* password :
             {"wxkpt937", "a;b", "{braced}", "tail}", "a}b{c", "пароль;№", " pad ", "it's \"x\""})
            QTest::newRow(password) << QString::fromUtf8(password);
    }
    void loginReachesServerWhole() {
        QFETCH(QString, password);
        TTdsLoginCapture capture;
        QVERIFY(capture.Port() > 0);
        // Inner double quotes are doubled, so the value wrapped in quotes reads back as the
        // original. For example, it's "x" becomes "it's ""x""".
        QString quoted = password;
        quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
        TUdbServer server;
        // Bounds how long Connect can wait on the capture.
        server.Connection().LoginTimeout = 5;
        QStringList chain;
        try {
            // The user ID is swapped for a non-ASCII name to show that such names reach the server
            // unchanged.
            server.Connect(DefaultForm(QStringLiteral("127.0.0.1,%1").arg(capture.Port()),
                                       QLatin1Char('"') + quoted + QLatin1Char('"'))
                               .replace(QLatin1String("udbreader"), QStringLiteral("Пётр")));
        } catch (const TOdbcException&) {
            // Flattens the chain of the caught exception into its messages, outermost first. Other
            // exception types are not caught and fail the test.
            chain = TExceptionInfo::Messages(std::current_exception());
        }
        // Read after Connect has thrown, so the login has already been sent.
        const TTdsLoginCapture::TLogin login = capture.Login();
        QVERIFY(login.Received);
        QCOMPARE(login.UserName, QStringLiteral("Пётр"));
        QCOMPARE(login.Password, password);
        QCOMPARE(login.Database, QStringLiteral("udb"));
        QVERIFY2(!chain.isEmpty(), "no exception");
        QVERIFY2(chain.first().contains(QLatin1String("[FreeTDS]")), qPrintable(chain.first()));
        // No message may repeat the password, whatever characters it holds.
        for (const QString& message : chain)
            QVERIFY2(!message.contains(password), qPrintable(message));
    }

    // A server that takes the connection and never answers: connecting with
    // the default string ends within the login time-out with the driver's
    // message, and no message of the chain shows the password.
    void silentServerTimesOut() {
        TSilentListener listener;
        QVERIFY(listener.Port() > 0);
        const QString password = QStringLiteral("Zq7;{pass}word");
        TUdbServer server;
        // With a 2-second limit, the 1500–6000 ms window below allows for early and late timers.
        server.Connection().LoginTimeout = 2;
        QElapsedTimer timer;
        timer.start();
        QStringList chain;
        try {
            server.Connect(DefaultForm(QStringLiteral("127.0.0.1,%1").arg(listener.Port()),
                                       QLatin1Char('"') + password + QLatin1Char('"')));
        } catch (const TOdbcException&) {
            chain = TExceptionInfo::Messages(std::current_exception());
        }
        const qint64 elapsed = timer.elapsed();
        QVERIFY2(!chain.isEmpty(), "no exception");
        QVERIFY(!server.Connected());
        // At least one accepted connection shows the failure came from the time-out, not from a
        // refused connection.
        QVERIFY2(listener.Accepted() >= 1, "the driver never reached the listener");
        QVERIFY2(elapsed >= 1500 && elapsed < 6000, qPrintable(QString::number(elapsed)));
        QVERIFY2(chain.first().contains(QLatin1String("[FreeTDS]")), qPrintable(chain.join('\n')));
        QVERIFY2(chain.first().contains(QLatin1String("(SQLSTATE ")), qPrintable(chain.first()));
        for (const QString& message : chain) {
            QVERIFY2(!message.contains(password), qPrintable(message));
            // Also rejects a fragment of the password, so a partial leak fails too.
            QVERIFY2(!message.contains(QLatin1String("Zq7")), qPrintable(message));
        }
    }
};

// Registers the class with the test registry.
VENDRA_REGISTER_TEST(TUdbServerTest)

#include "tst_udbserver.moc"
