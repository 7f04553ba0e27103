// The ODBC layer through the real driver manager, on a SQLite file read by
// the SQLite3 ODBC driver: columns by name, their types and NULLs, texts in
// Cyrillic, the driver's messages, and connections on worker threads.

#include "TTestRegistry.h"

#include "platform/odbc/TOdbcConnection.h"
#include "platform/odbc/TOdbcException.h"

#include <QDate>
#include <QTemporaryDir>
#include <QTest>
#include <locale.h>
#include <thread>
#include <vector>

namespace {

QString SqliteConnectionString(const QString& fileName) {
    return QStringLiteral("Driver=SQLite3;Database=%1;").arg(fileName);
}

// Runs each statement on its own, as the driver takes one at a time.
void Run(TOdbcConnection& connection, const QStringList& statements) {
    // Select also runs the create and insert statements, and their rows are thrown away. The list
    // runs in order, so a create must come before the inserts into its table.
    for (const QString& statement : statements)
        connection.Select(statement);
}

// A probe table of every kind of value the layer reads; row 1 is full, row
// 2 is all NULL but its key, row 3 holds values that are not what their
// column claims.
void CreateProbe(TOdbcConnection& connection) {
    // Since the select in initTestCase orders by ID, keys 1, 2 and 3 become row indices 0, 1 and
    // 2, and readsByNameAndType addresses them by those indices. Row 3 stores the integral number
    // 7 in a double column and a word in a varchar column, so that conversions are tested with
    // both kinds of value.
    Run(connection,
        {QStringLiteral("create table PROBE (ID integer primary key, NAME varchar(50), "
                        "RATIO double, FLAG bit, MADE date, NOTE text)"),
         QStringLiteral("insert into PROBE values (1, 'Карта Финского залива', -12.25, 1, "
                        "'2024-02-29', 'Ладога')"),
         QStringLiteral("insert into PROBE (ID) values (2)"),
         QStringLiteral("insert into PROBE values (3, 'abc', 7, 0, '2001-01-01', '')")});
}

// The value read as kind, or "NULL", or "raised: <message>".
QString Read(const TOdbcRows& rows, qsizetype row, const QString& column, const QString& kind) {
    // Any kind that is none of the four names falls through to Text, so "text" needs no branch of
    // its own. Only TOdbcException is caught here; any other exception leaves Read and fails the
    // test.
    try {
        if (kind == QLatin1String("integer")) {
            const auto value = rows.Integer(row, column);
            // An empty optional stands for SQL NULL. It becomes the bare word NULL, so each data
            // row can compare against one plain string.
            return value ? QString::number(*value) : QStringLiteral("NULL");
        }
        if (kind == QLatin1String("float")) {
            const auto value = rows.Float(row, column);
            return value ? QString::number(*value) : QStringLiteral("NULL");
        }
        if (kind == QLatin1String("boolean")) {
            const auto value = rows.Boolean(row, column);
            // The outer test asks whether a value is present, and the inner one picks its word.
            return value ? QString::fromLatin1(*value ? "true" : "false") : QStringLiteral("NULL");
        }
        if (kind == QLatin1String("date")) {
            const auto value = rows.Date(row, column);
            return value ? value->toString(Qt::ISODate) : QStringLiteral("NULL");
        }
        // Text returns no optional, so isNull tells NULL apart from an empty text: NULL reads as
        // NULL, and an empty text reads as two quote marks.
        const QString text = rows.Text(row, column);
        return text.isNull() ? QStringLiteral("NULL") : QLatin1Char('"') + text + QLatin1Char('"');
    } catch (const TOdbcException& e) {
        return QStringLiteral("raised: ") + e.Message();
    }
}

} // namespace

// FFolder holds every database file the slots open. FConnection and FProbe are filled once in
// initTestCase and shared by the later slots, so the tables those slots create go into the same
// probe.db.
class TOdbcConnectionTest : public QObject {
    Q_OBJECT

    QTemporaryDir FFolder;
    // Members are destroyed in reverse order of declaration, so this connection goes before
    // FFolder deletes the folder that holds its file.
    TOdbcConnection FConnection;
    TOdbcRows FProbe;

  private slots:
    void initTestCase() {
        QVERIFY(FFolder.isValid());
        FConnection.Open(SqliteConnectionString(FFolder.filePath(QStringLiteral("probe.db"))));
        CreateProbe(FConnection);
        // Without order by ID, the fixed row indices in the data table would have no guarantee.
        FProbe = FConnection.Select(QStringLiteral("select * from PROBE order by ID"));
    }

    void listsColumnsInOrder() {
        // Names come back in the order and case of the create statement.
        QCOMPARE(FProbe.Columns(), QStringList({"ID", "NAME", "RATIO", "FLAG", "MADE", "NOTE"}));
        QCOMPARE(FProbe.Count(), 3);
        // Lookup ignores case, so "note" finds NOTE at index 5. An unknown name gives -1 here,
        // while Read on an unknown name raises "Field NAMES not found".
        QCOMPARE(FProbe.ColumnIndex(QStringLiteral("note")), 5);
        QCOMPARE(FProbe.ColumnIndex(QStringLiteral("NOTES")), -1);
    }

    void readsByNameAndType_data() {
        // Each row holds a zero-based row index, a column name in any case, the kind passed to
        // Read, and the expected string.
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("read");
        QTest::newRow("integer") << 0 << "id"
                                 << "integer"
                                 << "1";
        QTest::newRow("Cyrillic text, mixed-case name") << 0 << "Name"
                                                        << "text"
                                                        << "\"Карта Финского залива\"";
        QTest::newRow("float") << 0 << "ratio"
                               << "float"
                               << "-12.25";
        QTest::newRow("bit") << 0 << "FLAG"
                             << "boolean"
                             << "true";
        QTest::newRow("date") << 0 << "made"
                              << "date"
                              << "2024-02-29";
        QTest::newRow("long text type") << 0 << "NOTE"
                                        << "text"
                                        << "\"Ладога\"";
        QTest::newRow("number as text") << 0 << "RATIO"
                                        << "text"
                                        << "\"-12.25\"";
        // There is one row per kind for the NULL NAME at index 1. Each accessor, even Integer on a
        // varchar column, answers NULL and does not raise.
        for (const char* kind : {"integer", "float", "boolean", "date", "text"})
            QTest::newRow(qPrintable(QStringLiteral("NULL as %1").arg(kind)))
                << 1 << "NAME" << kind << "NULL";
        QTest::newRow("NULL date") << 1 << "MADE"
                                   << "date"
                                   << "NULL";
        QTest::newRow("empty text is not NULL") << 2 << "NOTE"
                                                << "text"
                                                << "\"\"";
        // The 7 stored in the double column RATIO reads as the integer 7 because it has no
        // fraction. The -12.25 at index 0 raises instead.
        QTest::newRow("integral float as integer") << 2 << "RATIO"
                                                   << "integer"
                                                   << "7";
        // Messages count rows from one, so index 0 is reported as row 1 and index 2 as row 3.
        QTest::newRow("fraction is no integer")
            << 0 << "RATIO"
            << "integer"
            << "raised: Field RATIO of row 1 holds \"-12.25\", which is not an integer";
        QTest::newRow("text is no integer")
            << 2 << "NAME"
            << "integer"
            << "raised: Field NAME of row 3 holds \"abc\", which is not an integer";
        QTest::newRow("false bit") << 2 << "FLAG"
                                   << "boolean"
                                   << "false";
        QTest::newRow("text is no boolean")
            << 2 << "NAME"
            << "boolean"
            << "raised: Field NAME of row 3 holds \"abc\", which is not a boolean";
        QTest::newRow("missing column") << 0 << "NAMES"
                                        << "text"
                                        << "raised: Field NAMES not found";
        // This message prints the index as it was passed (3), beside the row count, and not in the
        // one-based form.
        QTest::newRow("row out of range") << 3 << "NAME"
                                          << "text"
                                          << "raised: Row 3 out of range (3 rows)";
    }
    void readsByNameAndType() {
        QFETCH(int, row);
        QFETCH(QString, column);
        QFETCH(QString, kind);
        QFETCH(QString, read);
        QCOMPARE(Read(FProbe, row, column, kind), read);
    }

    // A text longer than one read of the driver arrives whole, though its
    // reads end inside the characters of more than one byte.
    void readsLongTextWhole() {
        // Each piece "Залив№d;" has 8 characters, so 3000 pieces make 24000. In UTF-8 each
        // Cyrillic letter takes 2 bytes and № takes 3, so reads of fixed byte length split
        // characters.
        QString text;
        for (int i = 0; i < 3000; ++i)
            text += QStringLiteral("Залив№%1;").arg(i % 10);
        Run(FConnection, {QStringLiteral("create table LONGTEXT (T text)"),
                          QStringLiteral("insert into LONGTEXT values ('%1')").arg(text)});
        const TOdbcRows rows = FConnection.Select(QStringLiteral("select T from LONGTEXT"));
        // The size is compared first, so a short or doubled read shows up as a length mismatch
        // before the long comparison of the strings.
        QCOMPARE(rows.Text(0, QStringLiteral("t")).size(), text.size());
        QCOMPARE(rows.Text(0, QStringLiteral("t")), text);
    }

    void reportsProgressPerRow() {
        QList<qsizetype> seen;
        // The callback gets the running count after each fetched row, so three rows give 1, 2, 3.
        FConnection.Select(QStringLiteral("select ID from PROBE"),
                           [&seen](qsizetype rows) { seen << rows; });
        QCOMPARE(seen, QList<qsizetype>({1, 2, 3}));
    }

    void badStatementRaisesDriverMessage() {
        try {
            FConnection.Select(QStringLiteral("select * from NO_SUCH_TABLE"));
            QFAIL("no exception");
        } catch (const TOdbcException& e) {
            // The driver's own text has to come through, along with a SQLSTATE in parentheses.
            QVERIFY2(e.Message().contains(QLatin1String("no such table: NO_SUCH_TABLE")),
                     qPrintable(e.Message()));
            QVERIFY2(e.Message().contains(QLatin1String("(SQLSTATE ")), qPrintable(e.Message()));
        }
        // The connection stays usable.
        QCOMPARE(FConnection.Select(QStringLiteral("select count(*) as N from PROBE"))
                     .Integer(0, QStringLiteral("N")),
                 std::optional<qint64>(3));
    }

    void missingDriverRaisesManagerMessage() {
        TOdbcConnection connection;
        try {
            // No such driver exists, so the driver manager answers. The PWD is included so the
            // test can show that the password never appears in the message.
            connection.Open(QStringLiteral("Driver=NoSuchOdbcDriver;Server=h;UID=u;PWD=Tr0ub4dor"));
            QFAIL("no exception");
        } catch (const TOdbcException& e) {
            QVERIFY2(e.Message().contains(QLatin1String("NoSuchOdbcDriver")),
                     qPrintable(e.Message()));
            // The prefix is the one that unixODBC puts on its own messages.
            QVERIFY2(e.Message().contains(QLatin1String("[unixODBC]")), qPrintable(e.Message()));
            QVERIFY2(!e.Message().contains(QLatin1String("Tr0ub4dor")), qPrintable(e.Message()));
        }
        // A failed Open leaves the connection closed.
        QVERIFY(!connection.Connected());
    }

    // Whatever a driver's message repeats of the connection's password is
    // masked.
    void masksPasswordInDriverMessages() {
        TOdbcConnection connection;
        // The password sits in braces and contains a semicolon. The select names a table equal to
        // the password, so the driver's "no such table" message repeats it, and the expected ***
        // shows that the whole braced value is masked, including the part after the semicolon.
        connection.Open(SqliteConnectionString(FFolder.filePath(QStringLiteral("probe.db"))) +
                        QStringLiteral("PWD={Tr0ub4dor;x};"));
        try {
            connection.Select(QStringLiteral("select * from \"Tr0ub4dor;x\""));
            QFAIL("no exception");
        } catch (const TOdbcException& e) {
            QVERIFY2(e.Message().contains(QLatin1String("no such table: *** ")),
                     qPrintable(e.Message()));
            QVERIFY2(!e.Message().contains(QLatin1String("Tr0ub4dor")), qPrintable(e.Message()));
        }
    }

    void closedConnectionRefusesStatement() {
        TOdbcConnection connection;
        connection.Open(SqliteConnectionString(FFolder.filePath(QStringLiteral("probe.db"))));
        QVERIFY(connection.Connected());
        // Close must end the connection in a way that Connected reports.
        connection.Close();
        QVERIFY(!connection.Connected());
        try {
            connection.Select(QStringLiteral("select 1"));
            QFAIL("no exception");
        } catch (const TOdbcException& e) {
            // The exact text comes from the layer itself, with no driver message added.
            QCOMPARE(e.Message(), QStringLiteral("Connection is not open"));
        }
    }

    // Under a locale of 7-bit characters, Cyrillic texts still go to a driver
    // without wide calls and come back unchanged.
    void keepsCyrillicUnderSevenBitLocale() {
        QString read;
        QString failure;
        // uselocale affects only the calling thread, so switching to "C" on a thread of its own
        // leaves the test thread's locale unchanged. The old locale is restored and the new one
        // freed before the thread ends.
        std::thread thread([&] {
            // Under "C", a conversion through the narrow character set of the locale cannot carry
            // Cyrillic, so a layer that depends on it would damage "Нева №5".
            const locale_t seven = ::newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
            const locale_t previous = ::uselocale(seven);
            try {
                TOdbcConnection connection;
                connection.Open(
                    SqliteConnectionString(FFolder.filePath(QStringLiteral("c-locale.db"))));
                Run(connection, {QStringLiteral("create table T (NAME varchar(20))"),
                                 QStringLiteral("insert into T values ('Нева №5')")});
                read = connection.Select(QStringLiteral("select NAME from T"))
                           .Text(0, QStringLiteral("NAME"));
            } catch (const TOdbcException& e) {
                failure = e.Message();
            }
            ::uselocale(previous);
            ::freelocale(seven);
        });
        // Results are only stored inside the thread and are checked here after join, on the test
        // thread.
        thread.join();
        // An empty failure means no exception was raised.
        QCOMPARE(failure, QString());
        QCOMPARE(read, QStringLiteral("Нева №5"));
    }

    // Connections opened, used and closed on threads of their own at the same
    // time each read their own file.
    void worksOnWorkerThreads() {
        // Each thread opens its own file, from thread0.db to thread3.db.
        constexpr int kThreads = 4;
        // Both vectors are sized before any thread starts, and each thread writes only slot i, so
        // the threads share no element and nothing reallocates.
        std::vector<QString> names(kThreads);
        std::vector<QString> failures(kThreads);
        std::vector<std::thread> threads;
        for (int i = 0; i < kThreads; ++i)
            threads.emplace_back([&, i] {
                try {
                    TOdbcConnection connection;
                    connection.Open(SqliteConnectionString(
                        FFolder.filePath(QStringLiteral("thread%1.db").arg(i))));
                    Run(connection, {QStringLiteral("create table T (NAME varchar(20))"),
                                     QStringLiteral("insert into T values ('Лист %1')").arg(i)});
                    // Twenty selects per thread make the use of the four connections overlap in
                    // time, and the last result is kept.
                    for (int round = 0; round < 20; ++round)
                        names[i] = connection.Select(QStringLiteral("select NAME from T"))
                                       .Text(0, QStringLiteral("NAME"));
                } catch (const TOdbcException& e) {
                    failures[i] = e.Message();
                }
            });
        for (std::thread& thread : threads)
            thread.join();
        for (int i = 0; i < kThreads; ++i) {
            QCOMPARE(failures[i], QString());
            // Each slot must hold "Лист i" with its own i, so a thread that read another thread's
            // file would fail here.
            QCOMPARE(names[i], QStringLiteral("Лист %1").arg(i));
        }
    }
};

VENDRA_REGISTER_TEST(TOdbcConnectionTest)

#include "tst_odbcconnection.moc"
