// The database made by db/schema.sql: tables, keys and references, identifier
// generation, week keys and the stored procedures, exercised through the SQL
// layer with the statements the program sends.

#include "TTestDatabase.h"
#include "TTestRegistry.h"

#include "collection/TCollection.h"
#include "collection/TCollectionEditorData.h"
#include "collection/TCollectionRows.h"

#include "base/EError.h"
#include "platform/sql/TDatabase.h"
#include "platform/sql/TQuery.h"
#include "platform/sql/TTransaction.h"

#include <QDate>
#include <QSet>
#include <QTest>
#include <memory>

namespace {

using TParams = QVariantMap;
using TRow = QVariantMap;

// One run of the write transaction, as the program's writers use it: started
// explicitly, committed once, rolled back when left without a commit.
class TWrite {
  public:
    // Starting the transaction in the constructor ties one write transaction to the lifetime of
    // one TWrite object. Every statement run through Exec before Commit belongs to that
    // transaction.
    explicit TWrite(TDatabase& database) : FDatabase(database) {
        FDatabase.WriteTransaction().StartTransaction();
    }
    // Rollback runs here even after a successful Commit. Any exception it raises is swallowed, so
    // a destructor that runs while a failed Exec is unwinding the stack cannot throw a second
    // exception and end the test program.
    ~TWrite() {
        try {
            FDatabase.WriteTransaction().Rollback();
        } catch (...) {
        }
    }
    // Binds every entry of the map by name and runs the statement on the write transaction. It
    // returns the affected-row count, which the tests compare with 1 to show that an insert or
    // upsert touched exactly one row.
    qint64 Exec(const QString& sql, const TParams& params = {}) {
        TQuery query(FDatabase, FDatabase.WriteTransaction(), sql);
        // The map's order does not matter because each value is bound by its parameter name.
        // getIdentifierSkipsIdsInUse narrows a shared map to the names a statement declares before
        // calling here.
        for (auto it = params.cbegin(); it != params.cend(); ++it)
            query.SetParam(it.key(), it.value());
        query.ExecQuery();
        return query.RowsAffected();
    }
    void Commit() { FDatabase.WriteTransaction().Commit(); }

  private:
    TDatabase& FDatabase;
};

// Runs one statement in a transaction of its own and commits it. If Exec throws, Commit is
// skipped, the TWrite destructor rolls back, and the EError reaches the caller, where Guard or a
// local catch handles it.
void WriteOne(TDatabase& database, const QString& sql, const TParams& params = {}) {
    TWrite write(database);
    write.Exec(sql, params);
    write.Commit();
}

// Every row of a select on the read transaction, columns by name.
QList<TRow> Select(TDatabase& database, const QString& sql, const TParams& params = {}) {
    // Reads go through the read transaction, kept apart from the write transaction that TWrite
    // drives.
    TQuery query(database, database.ReadTransaction(), sql);
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        query.SetParam(it.key(), it.value());
    QList<TRow> rows;
    // Runs the query once, then steps until Eof, so a select that finds nothing returns an empty
    // list.
    for (query.ExecQuery(); !query.Eof(); query.Next()) {
        TRow row;
        // Each column is keyed by its field name. Two columns with the same name would overwrite
        // each other, which is why the selects here alias computed columns, as in WEEK_KEY or
        // NAME.
        for (int i = 0; i < query.FieldCount(); ++i)
            row.insert(query.FieldDef(i).Name, query.Value(i));
        rows << row;
    }
    return rows;
}

// Projects one named column to strings. A NULL and a missing column both become an empty string,
// so callers that must tell NULL from empty read the TRow directly.
QStringList Column(const QList<TRow>& rows, const QString& name) {
    QStringList values;
    for (const TRow& row : rows)
        values << row.value(name).toString();
    return values;
}

// Meant for a single COUNT(*), which always yields one row.
int Count(TDatabase& database, const QString& sql, const TParams& params = {}) {
    // A QVariantMap keeps its keys sorted, so first() is the alphabetically first column. With the
    // single column of a COUNT select, that is the count itself.
    return Select(database, sql, params).value(0).first().toInt();
}

// The statements the program runs, taken from the program itself so that a
// change of either the schema or the statement fails here.
const QString kGetIdentifier = TCollectionEditorData::NewIdentifierStatement();
const QString kClearCollection = TCollectionEditorData::ClearCollectionStatement();
const QString kAddChartToColl = TCollectionEditorData::AddChartToCollStatement();
const QString kImportChart = TCollection::ImportChartStatement();
// The :ID parameter carries the chart the edition belongs to. The column list leaves the edition's
// own ID out, so the database has to supply it, which rowsInsertedWithoutIdGetOne checks.
const QString kInsertEdition =
    QStringLiteral("INSERT INTO EDITIONS (CHART, PUBLISHED) VALUES (:ID, :PUBLISHED);");
const QString kInsertCollection = TCollectionRows::AddStatement();
// The column list leaves out TERMINATED, TERMINATION_DATE, PREVIOUS, PRESETED, VISIBLE and UPDNUM.
// Those columns take whatever the schema gives a row that omits them, which
// chartInsertedWithoutFlagsIsCurrentAndVisible checks.
const QString kInsertServerChart = QStringLiteral(
    "INSERT INTO CHARTS (ID, PREFIX, NUMBER, SUFFIX, CAPTION, FOLIO, SCALE, LLAT, LLNG, RLAT, "
    "RLNG)\n"
    "VALUES(:ID, :PREFIX, :NUMBER, :SUFFIX, :CAPTION, :FOLIO, :SCALE, :LLAT, :LLNG, :RLAT, :RLNG)");

// Any row count other than one is raised as an EError, so Guard turns a broken identifier
// statement into a test failure with the count in the message, rather than an index into an empty
// list.
QString GetIdentifier(TDatabase& database) {
    const QList<TRow> rows = Select(database, kGetIdentifier);
    if (rows.size() != 1)
        throw EError(QStringLiteral("GET_IDENTIFIER gave %1 rows").arg(rows.size()));
    return rows.first().value(QStringLiteral("ID")).toString();
}

// The update-or-insert statement the package import builds for a table.
QString UpsertStatement(const QString& table, const QStringList& fields) {
    // For table NOTE_REFS and fields ID, NOTE, CHART, this builds: UPDATE OR INSERT INTO NOTE_REFS
    // ("ID","NOTE","CHART") VALUES (:ID, :NOTE, :CHART) MATCHING (ID); so a row with the same ID
    // is replaced and any other ID is added.
    QStringList columns;
    QStringList params;
    for (const QString& field : fields) {
        // Column names are double-quoted, so a column such as YEAR, which the hand-written ISSUES
        // statements here also have to quote, can stand in the list. Parameter names stay
        // unquoted.
        columns << QLatin1Char('"') + field + QLatin1Char('"');
        params << QLatin1Char(':') + field;
    }
    return QStringLiteral("UPDATE OR INSERT INTO %1 (%2) VALUES (%3) MATCHING (%4);")
        .arg(table, columns.join(QLatin1Char(',')), params.join(QStringLiteral(", ")),
             QStringLiteral("ID"));
}

// Field lists of the exchange package tables, in their order.
QStringList PackageFields(const QString& table) {
    // Built once, on the first call. The order in each list is part of the contract:
    // columnsInPackageOrder compares each list with the table's column positions, and
    // upsertReplacesAndAdds lines its value lists up by index with these names.
    static const QHash<QString, QStringList> fields = {
        {QStringLiteral("ADMIRALTIES"), {"ID", "CAPTION", "PRESETED", "VISIBLE", "UPDNUM"}},
        {QStringLiteral("CHARTS"),
         {"ID", "PREFIX", "NUMBER", "SUFFIX", "CAPTION", "FOLIO", "SCALE", "LLAT", "LLNG", "RLAT",
          "RLNG", "TERMINATED", "TERMINATION_DATE", "PREVIOUS", "PRESETED", "VISIBLE", "UPDNUM"}},
        {QStringLiteral("EDITIONS"), {"ID", "CHART", "PUBLISHED", "UPDNUM"}},
        {QStringLiteral("FOLIOS"),
         {"ID", "CAPTION", "NUMBER", "SUFFIX", "ADMIRALTY", "VISIBLE", "UPDNUM"}},
        {QStringLiteral("ISSUES"), {"ID", "NUMBER", "YEAR", "ADMIRALTY", "VISIBLE", "UPDNUM"}},
        {QStringLiteral("NOTES"), {"ID", "NUMBER", "ISSUE", "CANCELED", "UPDNUM"}},
        {QStringLiteral("NOTE_REFS"), {"ID", "NOTE", "CHART"}},
    };
    // A table that is not listed gives an empty list, from which UpsertStatement would build a
    // statement with no columns.
    return fields.value(table);
}

// Compares a value read back with the value written, by the written value's
// type; returns a description of the difference or an empty text.
QString Difference(const QString& field, const QVariant& expected, const QVariant& actual) {
    bool same = false;
    // The comparison follows the type of the written value, because the engine may hand back
    // another type for the same value, for example a number for a small integer written as int.
    switch (expected.typeId()) {
    case QMetaType::Bool:
        // A flag only matches if the value read back is itself a Bool. A stored 1 that comes back
        // as a number fails, which ties this check to flagsReadAsBooleans.
        same = actual.typeId() == QMetaType::Bool && actual.toBool() == expected.toBool();
        break;
    case QMetaType::QDate:
        same = actual.toDate() == expected.toDate();
        break;
    // Exact equality is used. The test values, such as 24.25, 25.125 and -33.875, are exact in
    // binary, so they survive a round trip through a double column unchanged.
    case QMetaType::Double:
        same = actual.toDouble() == expected.toDouble();
        break;
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::LongLong:
        // toLongLong turns a NULL into 0, so the null check stops an expected 0 from matching a
        // column that was never written.
        same = !actual.isNull() && actual.toLongLong() == expected.toLongLong();
        break;
    default:
        // Strings and any other type are compared as text. An expected empty string therefore
        // matches a NULL read back, since a null QVariant converts to an empty string.
        same = actual.toString() == expected.toString();
        break;
    }
    if (same)
        return QString();
    // Gives the field, both values and both type names. A type mismatch such as Bool against Short
    // is then visible in the failure message even when the printed values agree.
    return QStringLiteral("%1: expected %2 (%3), read %4 (%5)")
        .arg(field, expected.toString(), QString::fromLatin1(expected.typeName()),
             actual.toString(), QString::fromLatin1(actual.typeName()));
}

// A small catalogue: two admiralties with folios and charts, a chart whose
// folio is not in the catalogue, and two collections listing all four charts
// with an edition and a correction.
void Seed(TDatabase& database) {
    // The whole catalogue goes in through one write transaction, and the one commit at the end
    // makes it visible to the reads that follow.
    TWrite write(database);
    write.Exec(QStringLiteral(
        "INSERT INTO ADMIRALTIES (ID, CAPTION) VALUES ('UK-A', 'Hydrographic Office')"));
    write.Exec(QStringLiteral("INSERT INTO ADMIRALTIES (ID, CAPTION) VALUES ('RU-UNiO', 'UNiO')"));
    // All three folios get NUMBER 1. Only their admiralty differs, and that is what
    // CLEAR_COLLECTION selects on in clearCollectionRemovesOneAdmiraltysCharts.
    const QList<QStringList> folios = {{"F1-UK", "UK-A"}, {"F2-UK", "UK-A"}, {"F1-RU", "RU-UNiO"}};
    for (const QStringList& folio : folios)
        write.Exec(QStringLiteral(
                       "INSERT INTO FOLIOS (ID, NUMBER, ADMIRALTY) VALUES (:ID, 1, :ADMIRALTY)"),
                   {{"ID", folio[0]}, {"ADMIRALTY", folio[1]}});
    // C9-XX points at folio F9-XX, which is never inserted. No admiralty owns it, so no
    // CLEAR_COLLECTION call removes it, and its insert shows that CHARTS.FOLIO is not checked
    // against FOLIOS.
    const QList<QStringList> charts = {
        {"C1-UK", "F1-UK"}, {"C2-UK", "F2-UK"}, {"C1-RU", "F1-RU"}, {"C9-XX", "F9-XX"}};
    for (const QStringList& chart : charts)
        write.Exec(QStringLiteral("INSERT INTO CHARTS (ID, NUMBER, FOLIO) VALUES (:ID, 1, :FOLIO)"),
                   {{"ID", chart[0]}, {"FOLIO", chart[1]}});
    // Two collections with identical contents, so each test can show that an operation on one
    // leaves the other at kAllCharts.
    for (const QString& collection : {QStringLiteral("K1"), QStringLiteral("K2")}) {
        write.Exec(QStringLiteral("INSERT INTO COLLECTIONS (ID, CAPTION, DESCRIPTION) VALUES (:ID, "
                                  ":CAPTION, 'seeded')"),
                   {{"ID", collection}, {"CAPTION", collection + QStringLiteral(" caption")}});
        // Each reference ID is the collection and chart joined by a dash, for example K1-C1-UK.
        // The tests use that ID as an existing reference. Edition E0 and correction N0 are stored
        // as given. The seed leaves 2 collections, 8 references and no editions.
        for (const QStringList& chart : charts)
            write.Exec(
                QStringLiteral(
                    "INSERT INTO COLLECTION_REFS (ID, COLLECTION, CHART, EDITION, CORRECTED_TO) "
                    "VALUES (:ID, :COLLECTION, :CHART, 'E0', 'N0')"),
                {{"ID", collection + QLatin1Char('-') + chart[0]},
                 {"COLLECTION", collection},
                 {"CHART", chart[0]}});
    }
    write.Commit();
}

// Sorted so that it compares equal to kAllCharts and to the sorted expectations, whatever order
// the select returns.
QStringList ChartsOf(TDatabase& database, const QString& collection) {
    QStringList charts = Column(
        Select(database, QStringLiteral("SELECT CHART FROM COLLECTION_REFS WHERE COLLECTION = :C"),
               {{"C", collection}}),
        QStringLiteral("CHART"));
    charts.sort();
    return charts;
}

QStringList Sorted(QStringList list) {
    list.sort();
    return list;
}

// Already in the order QStringList::sort gives. C1-RU comes before C1-UK because R sorts before U.
const QStringList kAllCharts = {"C1-RU", "C1-UK", "C2-UK", "C9-XX"};

// Runs a test body; a database error that escapes it fails the test instead
// of ending the test program.
template <typename Body> void Guard(Body&& body) {
    // A QFAIL or QVERIFY inside the body returns from the lambda only. QtTest still records the
    // failure, and nothing after it in the body runs.
    try {
        body();
    } catch (const EError& error) {
        QFAIL(qPrintable(QStringLiteral("database error: ") + error.Message()));
    } catch (const std::exception& error) {
        QFAIL(error.what());
    }
}

// A connection to the file under a user name of its own, with the program's
// other defaults: the embedded engine takes the name as given, as it takes
// the name of whoever runs the program.
std::unique_ptr<TDatabase> ConnectAs(const QString& fileName, const QString& userName) {
    // Every field is set before Open, so the connection is made under the given user name from the
    // start.
    auto database = std::make_unique<TDatabase>();
    database->DBName = fileName;
    database->UserName = userName;
    // The role is fixed. The user name is the only thing that differs from the program's
    // connection, so a refusal under that name points at a missing right for that user.
    database->RoleName = QStringLiteral("SYSDBA");
    database->Password = QStringLiteral("quillfern");
    database->Open();
    return database;
}

// The objects of the schema of one kind that PUBLIC lacks a right on.
QStringList ClosedToPublic(TDatabase& database, const QString& objects, const QString& right) {
    // The objects argument is a select that yields a NAME column. The outer query keeps the names
    // for which RDB$USER_PRIVILEGES has no row granting PUBLIC the given right letter. TRIM
    // removes the padding of the system CHAR columns, and ORDER BY keeps the result stable. An
    // empty list means every object is open.
    return Column(Select(database,
                         QStringLiteral("SELECT TRIM(O.NAME) AS NAME FROM (%1) O "
                                        "WHERE NOT EXISTS (SELECT 1 FROM RDB$USER_PRIVILEGES P "
                                        "WHERE P.RDB$USER = 'PUBLIC' AND P.RDB$RELATION_NAME = "
                                        "O.NAME AND P.RDB$PRIVILEGE = :RIGHT) ORDER BY 1")
                             .arg(objects),
                         {{"RIGHT", right}}),
                  QStringLiteral("NAME"));
}

} // namespace

// Each private slot is a QtTest test function, and a slot ending in _data supplies the rows for
// the slot of the same name. Every test body builds its own TTestDatabase, and most call Seed on
// it.
class TSchemaTest : public QObject {
    Q_OBJECT

  private slots:
    // Every table, procedure, sequence and exception of the schema, those
    // added later included, is open to every user: the engine attaches as
    // whoever runs the program.
    void everyObjectIsOpenToPublic_data() {
        // Each row pairs a select that names user objects with the privilege letter that PUBLIC
        // must hold on all of them.
        QTest::addColumn<QString>("objects");
        QTest::addColumn<QString>("right");
        // A user object has RDB$SYSTEM_FLAG 0 or NULL, so COALESCE keeps both and leaves the
        // engine's own relations out.
        const QString tables = QStringLiteral("SELECT RDB$RELATION_NAME AS NAME FROM RDB$RELATIONS "
                                              "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0");
        // S, I, U and D are the select, insert, update and delete rights on a relation. X is
        // execute on a procedure, and G is usage on a sequence or exception.
        QTest::newRow("tables: select") << tables << "S";
        QTest::newRow("tables: insert") << tables << "I";
        QTest::newRow("tables: update") << tables << "U";
        QTest::newRow("tables: delete") << tables << "D";
        QTest::newRow("procedures: execute")
            << "SELECT RDB$PROCEDURE_NAME AS NAME FROM RDB$PROCEDURES WHERE "
               "COALESCE(RDB$SYSTEM_FLAG, 0) = 0"
            << "X";
        QTest::newRow("sequences: usage") << "SELECT RDB$GENERATOR_NAME AS NAME FROM "
                                             "RDB$GENERATORS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"
                                          << "G";
        QTest::newRow("exceptions: usage")
            << "SELECT RDB$EXCEPTION_NAME AS NAME FROM RDB$EXCEPTIONS WHERE "
               "COALESCE(RDB$SYSTEM_FLAG, 0) = 0"
            << "G";
    }
    void everyObjectIsOpenToPublic() {
        Guard([&] {
            QFETCH(QString, objects);
            QFETCH(QString, right);
            TTestDatabase test;
            TDatabase& database = test.Database();
            // The non-empty check keeps a select that names nothing from passing trivially with an
            // empty list of closed objects.
            QVERIFY(Count(database, QStringLiteral("SELECT COUNT(*) FROM (%1)").arg(objects)) > 0);
            // A failure lists by name every object that lacks the right.
            QCOMPARE(ClosedToPublic(database, objects, right), QStringList());
        });
    }

    // The program's statements under a user name that owns nothing in the
    // database, on the seeded catalogue that user wrote. A refusal is the
    // schema's own one, not a missing right.
    void statementsRunUnderAnyUserName_data() {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<TParams>("params");
        QTest::addColumn<QString>("refusal"); // empty: the statement succeeds
        // Two rows for each of the nine tables the program writes.
        for (const char* table : {"ADMIRALTIES", "FOLIOS", "CHARTS", "EDITIONS", "ISSUES", "NOTES",
                                  "NOTE_REFS", "COLLECTIONS", "COLLECTION_REFS"}) {
            // The UPDATE reads the table and writes every row back unchanged, so it needs both the
            // select and the update right without changing any data.
            QTest::newRow(qPrintable(QStringLiteral("select and update %1").arg(table)))
                << QStringLiteral("UPDATE %1 SET ID = ID WHERE ID IN (SELECT ID FROM %1)")
                       .arg(table)
                << TParams() << QString();
            // Only COLLECTION_REFS holds the seeded ID K1-C1-UK. In every other table the delete
            // removes nothing but still needs the delete right.
            QTest::newRow(qPrintable(QStringLiteral("delete from %1").arg(table)))
                << QStringLiteral("DELETE FROM %1 WHERE ID = 'K1-C1-UK'").arg(table) << TParams()
                << QString();
        }
        // Each row runs on its own TTestDatabase, so issue I1 and note N1 are not there when the
        // NOTES and NOTE_REFS rows run. These rows rely on those references not being enforced,
        // which the references test also shows.
        QTest::newRow("package upsert into ISSUES")
            << UpsertStatement(QStringLiteral("ISSUES"), PackageFields(QStringLiteral("ISSUES")))
            << TParams{{"ID", "I1"},          {"NUMBER", 5},  {"YEAR", 2016},
                       {"ADMIRALTY", "UK-A"}, {"VISIBLE", 1}, {"UPDNUM", 1}}
            << QString();
        QTest::newRow("package upsert into NOTES")
            << UpsertStatement(QStringLiteral("NOTES"), PackageFields(QStringLiteral("NOTES")))
            << TParams{{"ID", "N1"},
                       {"NUMBER", "12"},
                       {"ISSUE", "I1"},
                       {"CANCELED", QVariant()},
                       {"UPDNUM", 1}}
            << QString();
        QTest::newRow("package upsert into NOTE_REFS")
            << UpsertStatement(QStringLiteral("NOTE_REFS"),
                               PackageFields(QStringLiteral("NOTE_REFS")))
            << TParams{{"ID", "R1"}, {"NOTE", "N1"}, {"CHART", "C1-UK"}} << QString();
        QTest::newRow("edition without ID")
            << kInsertEdition << TParams{{"ID", "C1-UK"}, {"PUBLISHED", QDate(2016, 1, 4)}}
            << QString();
        QTest::newRow("collection without ID")
            << kInsertCollection << TParams{{"CAPTION", "New"}, {"DESCRIPTION", "made here"}}
            << QString();
        QTest::newRow("GET_IDENTIFIER") << kGetIdentifier << TParams() << QString();
        QTest::newRow("CLEAR_COLLECTION")
            << kClearCollection << TParams{{"COLLECTION_ID", "K1"}, {"ADMIRALTY_ID", "UK-A"}}
            << QString();
        QTest::newRow("ADD_CHART_TO_COLL") << kAddChartToColl
                                           << TParams{{"REF_ID", "K1-C1-UK"},
                                                      {"COLLECTION_ID", "K1"},
                                                      {"CHART_ID", "C1-UK"},
                                                      {"EDITION_ID", "E1"},
                                                      {"CORRECTED_TO", "N1"}}
                                           << QString();
        // Creates collection X-FILE around chart C7-UK, which the catalogue does not hold.
        QTest::newRow("IMPORT_CHART_TO_COLLECTION")
            << kImportChart
            << TParams{{"ID", "X-FILE"},   {"CAPTION", "From file"}, {"DESCRIPTION", QVariant()},
                       {"CHART", "C7-UK"}, {"EDITION", ""},          {"CORRECTED_TO", ""}}
            << QString();
        // The only refusal expected in this test. It comes from the schema's own
        // E_EMPTY_COLLECTION_ID check, not from a missing right.
        QTest::newRow("IMPORT_CHART_TO_COLLECTION, empty collection identifier")
            << kImportChart
            << TParams{{"ID", ""},         {"CAPTION", "Nameless"}, {"DESCRIPTION", QVariant()},
                       {"CHART", "C1-UK"}, {"EDITION", ""},         {"CORRECTED_TO", ""}}
            << "E_EMPTY_COLLECTION_ID";
        QTest::newRow("REFRESH_INDEX_STATISTICS")
            << QStringLiteral("EXECUTE PROCEDURE REFRESH_INDEX_STATISTICS;") << TParams()
            << QString();
    }
    void statementsRunUnderAnyUserName() {
        Guard([&] {
            QFETCH(QString, statement);
            QFETCH(TParams, params);
            QFETCH(QString, refusal);
            TTestDatabase test;
            // The test database's own connection is closed before the file is opened again under
            // another user name.
            test.Database().Close();
            const auto database = ConnectAs(test.FileName(), QStringLiteral("MATE"));
            // Checks that the engine really attached as MATE. Without this check, a connection
            // that fell back to another user could make every row pass without testing anything.
            QCOMPARE(
                Column(Select(*database,
                              QStringLiteral("SELECT TRIM(CURRENT_USER) AS U FROM RDB$DATABASE")),
                       QStringLiteral("U")),
                QStringList{"MATE"});
            // The catalogue is written by MATE, so the statement below works on rows that this
            // user created.
            Seed(*database);
            TWrite write(*database);
            // A statement that runs to its commit must have had no refusal expected. A statement
            // that throws must fail with a message that contains the expected refusal, and its
            // transaction is rolled back when write leaves scope.
            try {
                write.Exec(statement, params);
                write.Commit();
                QVERIFY2(refusal.isEmpty(), "the statement was not refused");
            } catch (const EError& error) {
                QVERIFY2(!refusal.isEmpty() && error.Message().contains(refusal),
                         qPrintable(error.Message()));
            }
        });
    }

    // Runs GET_IDENTIFIER repeatedly on a seeded database. Optionally, between calls, it inserts
    // rows that get their IDs from the database.
    void getIdentifierGivesDistinctUnusedIds_data() {
        QTest::addColumn<int>("calls");
        QTest::addColumn<bool>("insertBetween");
        QTest::newRow("one call") << 1 << false;
        QTest::newRow("500 calls") << 500 << false;
        QTest::newRow("200 calls between inserts without ID") << 200 << true;
    }
    void getIdentifierGivesDistinctUnusedIds() {
        Guard([&] {
            QFETCH(int, calls);
            QFETCH(bool, insertBetween);
            TTestDatabase test;
            TDatabase& database = test.Database();
            Seed(database);
            QSet<QString> given;
            // Every identifier must be non-blank, at most 20 characters long, and not seen before
            // in this run.
            for (int i = 0; i < calls; ++i) {
                const QString id = GetIdentifier(database);
                QVERIFY2(!id.trimmed().isEmpty(), qPrintable(QString::number(i)));
                QVERIFY2(id.size() <= 20, qPrintable(id));
                QVERIFY2(!given.contains(id), qPrintable(id));
                given.insert(id);
                // Adds a collection, an edition of C1-UK and a K1 reference to C2-UK, none of them
                // with an ID. Their IDs come from the database too, so the final check shows that
                // GET_IDENTIFIER and the insert defaults never hand out the same value.
                if (insertBetween) {
                    TWrite write(database);
                    write.Exec(kInsertCollection, {{"CAPTION", QStringLiteral("c%1").arg(i)},
                                                   {"DESCRIPTION", QVariant()}});
                    // Each edition gets a date one day later than the last, so the 200 editions of
                    // the one chart never repeat a date.
                    write.Exec(kInsertEdition,
                               {{"ID", "C1-UK"}, {"PUBLISHED", QDate(2019, 1, 1).addDays(i)}});
                    write.Exec(QStringLiteral(
                        "INSERT INTO COLLECTION_REFS (COLLECTION, CHART) VALUES ('K1', 'C2-UK')"));
                    write.Commit();
                }
            }
            // UNION ALL keeps duplicates, so the size check below counts every row.
            const QStringList used = Column(
                Select(database, QStringLiteral(
                                     "SELECT ID FROM COLLECTIONS UNION ALL SELECT ID FROM EDITIONS "
                                     "UNION ALL SELECT ID FROM COLLECTION_REFS")),
                QStringLiteral("ID"));
            // The seed contributes 2 collections and 8 references, and each round with inserts
            // adds 3 rows. For example, 200 calls with inserts give 2 + 8 + 600 = 610.
            QCOMPARE(used.size(), 2 + 8 + (insertBetween ? 3 * calls : 0));
            for (const QString& id : used)
                QVERIFY2(!given.contains(id),
                         qPrintable(id + QStringLiteral(" was handed out and is used")));
        });
    }

    // The identifier the generator would give next is taken by a row that
    // came from elsewhere; GET_IDENTIFIER passes over it.
    void getIdentifierSkipsIdsInUse_data() {
        // An empty statement means that nothing takes the next identifier, which checks the
        // prediction itself.
        QTest::addColumn<QString>("statement");
        QTest::newRow("nothing in the way") << QString();
        QTest::newRow("collection")
            << QStringLiteral("INSERT INTO COLLECTIONS (ID, CAPTION) VALUES (:ID, :CAPTION)");
        QTest::newRow("edition from a package")
            << UpsertStatement(QStringLiteral("EDITIONS"), PackageFields("EDITIONS"));
        QTest::newRow("collection reference") << kAddChartToColl;
    }
    void getIdentifierSkipsIdsInUse() {
        Guard([&] {
            QFETCH(QString, statement);
            TTestDatabase test;
            TDatabase& database = test.Database();
            Seed(database);
            const QString first = GetIdentifier(database);
            // Local identifiers are "L" + six-digit tag + "-" + twelve-digit counter.
            QCOMPARE(first.size(), 20);
            QCOMPARE(first.at(7), QLatin1Char('-'));
            // Keeps the first 8 characters, the prefix up to and including the dash, and adds one
            // to the 12-digit counter, padding it back to 12 digits. A counter of 000000000041
            // becomes 000000000042.
            const QString next =
                first.left(8) +
                QString::number(first.mid(8).toLongLong() + 1).rightJustified(12, QLatin1Char('0'));
            if (!statement.isEmpty()) {
                // A superset of every parameter the three statements use. The ID and REF_ID
                // parameters carry the predicted identifier, and the edition hangs on C1-UK, which
                // exists, so the enforced chart reference does not refuse it.
                const TParams params = {{"ID", next},
                                        {"CAPTION", "From elsewhere"},
                                        {"DESCRIPTION", QVariant()},
                                        {"CHART", "C1-UK"},
                                        {"EDITION", ""},
                                        {"CORRECTED_TO", ""},
                                        {"PUBLISHED", QDate(2020, 5, 5)},
                                        {"UPDNUM", qint64(7)},
                                        {"REF_ID", next},
                                        {"COLLECTION_ID", "K1"},
                                        {"CHART_ID", "C1-UK"},
                                        {"EDITION_ID", ""}};
                // The statement is prepared on the read transaction only to list its parameter
                // names, and only those names are passed on, so each statement gets just the
                // values it declares.
                TParams used;
                TQuery probe(database, database.ReadTransaction(), statement);
                for (const QString& name : probe.ParamNames())
                    used.insert(name, params.value(name));
                WriteOne(database, statement, used);
            }
            const QString second = GetIdentifier(database);
            // With nothing in the way, the second call must give exactly the predicted value. That
            // proves the prediction the other rows use to block the identifier.
            if (statement.isEmpty())
                QCOMPARE(second, next);
            else
                QVERIFY2(second != next, qPrintable(second));
            QVERIFY(second != first);
            QVERIFY(second.size() <= 20);
            // Whatever GET_IDENTIFIER passed over to, the value it gave must be free in all three
            // tables that take generated IDs.
            QCOMPARE(Count(database,
                           QStringLiteral(
                               "SELECT COUNT(*) FROM (SELECT ID FROM COLLECTIONS UNION ALL "
                               "SELECT ID FROM EDITIONS UNION ALL SELECT ID FROM COLLECTION_REFS) "
                               "WHERE ID = :ID"),
                           {{"ID", second}}),
                     0);
        });
    }

    // Collections travel between installations with their identifiers; two
    // database files do not make the same identifiers.
    void identifiersDifferBetweenDatabases() {
        // Two separate TTestDatabase instances stand for two installations.
        Guard([&] {
            TTestDatabase one;
            TTestDatabase two;
            const QString a = GetIdentifier(one.Database());
            const QString b = GetIdentifier(two.Database());
            // Compares the first identifier each database gives, and then the IDs that each gives
            // to a collection inserted without one.
            QVERIFY2(a != b, qPrintable(a));
            // The same caption goes into both databases, so the only possible difference between
            // the two rows is the generated ID.
            WriteOne(one.Database(), kInsertCollection,
                     {{"CAPTION", "x"}, {"DESCRIPTION", QVariant()}});
            WriteOne(two.Database(), kInsertCollection,
                     {{"CAPTION", "x"}, {"DESCRIPTION", QVariant()}});
            const QString ca = Select(one.Database(), QStringLiteral("SELECT ID FROM COLLECTIONS"))
                                   .first()
                                   .value("ID")
                                   .toString();
            const QString cb = Select(two.Database(), QStringLiteral("SELECT ID FROM COLLECTIONS"))
                                   .first()
                                   .value("ID")
                                   .toString();
            QVERIFY2(ca != cb, qPrintable(ca));
        });
    }

    // Rows inserted without ID get one from the database and are found by the
    // next query.
    void rowsInsertedWithoutIdGetOne_data() {
        // lookup finds the rows this data row inserted, and rows is both the number of inserts and
        // the number of IDs expected back.
        QTest::addColumn<QString>("statement");
        QTest::addColumn<TParams>("params");
        QTest::addColumn<QString>("lookup");
        QTest::addColumn<int>("rows");
        QTest::newRow("edition with chart and date")
            << kInsertEdition << TParams{{"ID", "C1-UK"}, {"PUBLISHED", QDate(2019, 3, 13)}}
            << QStringLiteral(
                   "SELECT ID FROM EDITIONS WHERE CHART = 'C1-UK' AND PUBLISHED = '2019-03-13'")
            << 1;
        // The same chart and date are inserted three times. Nothing makes chart and date unique,
        // so only the generated IDs tell the three rows apart.
        QTest::newRow("three editions of one chart on one date")
            << kInsertEdition << TParams{{"ID", "C2-UK"}, {"PUBLISHED", QDate(2020, 1, 6)}}
            << QStringLiteral("SELECT ID FROM EDITIONS WHERE CHART = 'C2-UK'") << 3;
        // The description includes a CR LF pair, stored through the bound parameter.
        QTest::newRow("new collection")
            << kInsertCollection
            << TParams{{"CAPTION", "MV Example"}, {"DESCRIPTION", "Bridge set\r\nspare"}}
            << QStringLiteral("SELECT ID FROM COLLECTIONS WHERE CAPTION = 'MV Example'") << 1;
        // Chart C5-UK is not in the catalogue, and the pair K2, C5-UK is inserted twice. A plain
        // insert takes both rows, unlike IMPORT_CHART_TO_COLLECTION, which merges them.
        QTest::newRow("collection reference")
            << QStringLiteral(
                   "INSERT INTO COLLECTION_REFS (COLLECTION, CHART) VALUES (:COLLECTION, :CHART)")
            << TParams{{"COLLECTION", "K2"}, {"CHART", "C5-UK"}}
            << QStringLiteral(
                   "SELECT ID FROM COLLECTION_REFS WHERE COLLECTION = 'K2' AND CHART = 'C5-UK'")
            << 2;
    }
    void rowsInsertedWithoutIdGetOne() {
        Guard([&] {
            QFETCH(QString, statement);
            QFETCH(TParams, params);
            QFETCH(QString, lookup);
            QFETCH(int, rows);
            TTestDatabase test;
            TDatabase& database = test.Database();
            Seed(database);
            TWrite write(database);
            for (int i = 0; i < rows; ++i)
                QCOMPARE(write.Exec(statement, params), qint64(1));
            write.Commit();
            const QStringList ids = Column(Select(database, lookup), QStringLiteral("ID"));
            QCOMPARE(ids.size(), rows);
            // Putting the IDs in a set drops duplicates, so a set of the same size shows that
            // every generated ID is distinct.
            QCOMPARE(QSet<QString>(ids.cbegin(), ids.cend()).size(), rows);
            for (const QString& id : ids)
                QVERIFY2(!id.trimmed().isEmpty() && id.size() <= 20, qPrintable(id));
        });
    }

    // The last two columns are the sorted charts expected to remain in K1 and in K2 after the
    // clear.
    void clearCollectionRemovesOneAdmiraltysCharts_data() {
        QTest::addColumn<QString>("collection");
        QTest::addColumn<QString>("admiralty");
        QTest::addColumn<QStringList>("leftInK1");
        QTest::addColumn<QStringList>("leftInK2");
        // UK-A owns folios F1-UK and F2-UK, so C1-UK and C2-UK leave K1. C1-RU stays, and so does
        // C9-XX, whose folio F9-XX belongs to no admiralty. K2 is untouched.
        QTest::newRow("K1, two folios of UK-A")
            << "K1"
            << "UK-A" << QStringList{"C1-RU", "C9-XX"} << kAllCharts;
        QTest::newRow("K1, RU-UNiO")
            << "K1"
            << "RU-UNiO" << QStringList{"C1-UK", "C2-UK", "C9-XX"} << kAllCharts;
        QTest::newRow("K2, UK-A") << "K2"
                                  << "UK-A" << kAllCharts << QStringList{"C1-RU", "C9-XX"};
        // An admiralty with no folios matches no chart, so nothing is removed.
        QTest::newRow("admiralty without folios") << "K1"
                                                  << "NONE" << kAllCharts << kAllCharts;
        // Clearing a collection that does not exist removes nothing and raises no error.
        QTest::newRow("unknown collection") << "K3"
                                            << "UK-A" << kAllCharts << kAllCharts;
    }
    void clearCollectionRemovesOneAdmiraltysCharts() {
        Guard([&] {
            QFETCH(QString, collection);
            QFETCH(QString, admiralty);
            QFETCH(QStringList, leftInK1);
            QFETCH(QStringList, leftInK2);
            TTestDatabase test;
            TDatabase& database = test.Database();
            Seed(database);
            WriteOne(database, kClearCollection,
                     {{"COLLECTION_ID", collection}, {"ADMIRALTY_ID", admiralty}});
            QCOMPARE(ChartsOf(database, "K1"), Sorted(leftInK1));
            QCOMPARE(ChartsOf(database, "K2"), Sorted(leftInK2));
        });
    }

    // existed says whether refId is already a seeded reference, which decides whether the row
    // count should grow.
    void addChartToCollStoresReference_data() {
        QTest::addColumn<QString>("refId");
        QTest::addColumn<QString>("collection");
        QTest::addColumn<QString>("chart");
        QTest::addColumn<QString>("edition");
        QTest::addColumn<QString>("correctedTo");
        QTest::addColumn<bool>("existed");
        QTest::newRow("new, edition and correction") << "R-NEW"
                                                     << "K1"
                                                     << "C5-UK"
                                                     << "E1"
                                                     << "N1" << false;
        QTest::newRow("new, no edition, no correction") << "R-NEW"
                                                        << "K1"
                                                        << "C5-UK"
                                                        << ""
                                                        << "" << false;
        QTest::newRow("new, edition only") << "R-NEW"
                                           << "K2"
                                           << "C5-UK"
                                           << "E1"
                                           << "" << false;
        QTest::newRow("new, correction only") << "R-NEW"
                                              << "K2"
                                              << "C5-UK"
                                              << ""
                                              << "N1" << false;
        // The seeded reference K1-C1-UK is moved to K2 and C2-UK. The row is found by REF_ID
        // alone, so its collection and chart may both change.
        QTest::newRow("replace, other values") << "K1-C1-UK"
                                               << "K2"
                                               << "C2-UK"
                                               << "E2"
                                               << "N2" << true;
        // Empty edition and correction values on an existing reference must be stored as NULL,
        // replacing the seeded E0 and N0.
        QTest::newRow("replace, values emptied") << "K1-C1-UK"
                                                 << "K1"
                                                 << "C1-UK"
                                                 << ""
                                                 << "" << true;
    }
    void addChartToCollStoresReference() {
        Guard([&] {
            QFETCH(QString, refId);
            QFETCH(QString, collection);
            QFETCH(QString, chart);
            QFETCH(QString, edition);
            QFETCH(QString, correctedTo);
            QFETCH(bool, existed);
            TTestDatabase test;
            TDatabase& database = test.Database();
            Seed(database);
            const QString countAll = QStringLiteral("SELECT COUNT(*) FROM COLLECTION_REFS");
            // The count before and the existence check confirm the starting state, so the count
            // after tells an insert from a replacement.
            const int before = Count(database, countAll);
            QCOMPARE(Count(database,
                           QStringLiteral("SELECT COUNT(*) FROM COLLECTION_REFS WHERE ID = :ID"),
                           {{"ID", refId}}),
                     existed ? 1 : 0);
            // C5-UK is not in the catalogue. The reference is stored anyway, because only the
            // collection side of a reference is enforced.
            WriteOne(database, kAddChartToColl,
                     {{"REF_ID", refId},
                      {"COLLECTION_ID", collection},
                      {"CHART_ID", chart},
                      {"EDITION_ID", edition},
                      {"CORRECTED_TO", correctedTo}});
            // A new REF_ID adds one row, and an existing one is replaced in place.
            QCOMPARE(Count(database, countAll), before + (existed ? 0 : 1));
            const QList<TRow> rows =
                Select(database, QStringLiteral("SELECT * FROM COLLECTION_REFS WHERE ID = :ID"),
                       {{"ID", refId}});
            QCOMPARE(rows.size(), 1);
            const TRow& row = rows.first();
            QCOMPARE(row.value("COLLECTION").toString(), collection);
            QCOMPARE(row.value("CHART").toString(), chart);
            // An empty value must come back as NULL. Together with the toString comparison on the
            // next line, this also accepts a NULL for an empty expectation and rejects one for a
            // non-empty value.
            QCOMPARE(row.value("EDITION").isNull(), edition.isEmpty());
            QCOMPARE(row.value("EDITION").toString(), edition);
            QCOMPARE(row.value("CORRECTED_TO").isNull(), correctedTo.isEmpty());
            QCOMPARE(row.value("CORRECTED_TO").toString(), correctedTo);
        });
    }

    // The editor's save: clear the admiralty's references, then add every
    // chart on board again under its reference identifier.
    void editorSaveReplacesAdmiraltysReferences() {
        // The clear and the re-add share one transaction, as in the editor's save.
        Guard([&] {
            TTestDatabase test;
            TDatabase& database = test.Database();
            Seed(database);
            TWrite write(database);
            write.Exec(kClearCollection, {{"COLLECTION_ID", "K1"}, {"ADMIRALTY_ID", "UK-A"}});
            write.Exec(kAddChartToColl, {{"REF_ID", "K1-C1-UK"},
                                         {"COLLECTION_ID", "K1"},
                                         {"CHART_ID", "C1-UK"},
                                         {"EDITION_ID", "E7"},
                                         {"CORRECTED_TO", ""}});
            write.Commit();
            // C2-UK is UK-A's chart that was not added back, so it is gone. The other admiralty's
            // C1-RU and the folio-less C9-XX were never cleared.
            QCOMPARE(ChartsOf(database, "K1"), (QStringList{"C1-RU", "C1-UK", "C9-XX"}));
            const QList<TRow> rows =
                Select(database, QStringLiteral("SELECT EDITION, CORRECTED_TO FROM COLLECTION_REFS "
                                                "WHERE ID = 'K1-C1-UK'"));
            QCOMPARE(rows.size(), 1);
            QCOMPARE(rows.first().value("EDITION").toString(), QStringLiteral("E7"));
            // An empty correction passed to ADD_CHART_TO_COLL is stored as NULL.
            QVERIFY(rows.first().value("CORRECTED_TO").isNull());
        });
    }

    // chartsAfter is the size of the target collection afterwards, and description is the
    // DESCRIPTION text it should read.
    void importChartToCollectionMerges_data() {
        QTest::addColumn<QString>("collection");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("chart");
        QTest::addColumn<QString>("edition");
        QTest::addColumn<QString>("correctedTo");
        QTest::addColumn<int>("chartsAfter");
        QTest::addColumn<QString>("description");
        QTest::newRow("creates missing collection") << "X-NEW"
                                                    << "Imported"
                                                    << "C1-UK"
                                                    << "E1"
                                                    << "N1" << 1 << "";
        QTest::newRow("creates, empty values stored as null") << "X-NEW"
                                                              << "Imported"
                                                              << "C1-UK"
                                                              << ""
                                                              << "" << 1 << "";
        // C5-UK is not yet in K1, so K1 grows from 4 to 5 charts and its caption is replaced.
        // DESCRIPTION is passed as NULL, yet the seeded text stays.
        QTest::newRow("adds chart to existing collection, renames it") << "K1"
                                                                       << "Renamed"
                                                                       << "C5-UK"
                                                                       << "E5"
                                                                       << "" << 5 << "seeded";
        // C1-UK is already listed in K1, so its reference is updated in place and K1 stays at 4
        // charts.
        QTest::newRow("chart already listed is updated, not doubled") << "K1"
                                                                      << "K1 caption"
                                                                      << "C1-UK"
                                                                      << ""
                                                                      << "N5" << 4 << "seeded";
    }
    void importChartToCollectionMerges() {
        Guard([&] {
            QFETCH(QString, collection);
            QFETCH(QString, caption);
            QFETCH(QString, chart);
            QFETCH(QString, edition);
            QFETCH(QString, correctedTo);
            QFETCH(int, chartsAfter);
            QFETCH(QString, description);
            TTestDatabase test;
            TDatabase& database = test.Database();
            Seed(database);
            // Takes the ID of any existing reference for this collection and chart, so the import
            // can be shown to keep it instead of creating a new one.
            const QStringList refIdsBefore = Column(
                Select(database,
                       QStringLiteral(
                           "SELECT ID FROM COLLECTION_REFS WHERE COLLECTION = :C AND CHART = :H"),
                       {{"C", collection}, {"H", chart}}),
                QStringLiteral("ID"));
            WriteOne(database, kImportChart,
                     {{"ID", collection},
                      {"CAPTION", caption},
                      {"DESCRIPTION", QVariant()},
                      {"CHART", chart},
                      {"EDITION", edition},
                      {"CORRECTED_TO", correctedTo}});

            const QList<TRow> collections = Select(
                database,
                QStringLiteral("SELECT CAPTION, DESCRIPTION FROM COLLECTIONS WHERE ID = :ID"),
                {{"ID", collection}});
            QCOMPARE(collections.size(), 1);
            // The caption is overwritten on every import, for a new collection and an existing one
            // alike.
            QCOMPARE(collections.first().value("CAPTION").toString(), caption);
            // A NULL description leaves an existing text in place. For a newly created collection,
            // NULL and empty both read as an empty string.
            QCOMPARE(collections.first().value("DESCRIPTION").toString(), description);
            QCOMPARE(ChartsOf(database, collection).size(), chartsAfter);
            QCOMPARE(ChartsOf(database, "K2"), kAllCharts);

            const QList<TRow> refs =
                Select(database,
                       QStringLiteral(
                           "SELECT * FROM COLLECTION_REFS WHERE COLLECTION = :C AND CHART = :H"),
                       {{"C", collection}, {"H", chart}});
            QCOMPARE(refs.size(), 1);
            const TRow& ref = refs.first();
            QCOMPARE(ref.value("EDITION").isNull(), edition.isEmpty());
            QCOMPARE(ref.value("EDITION").toString(), edition);
            QCOMPARE(ref.value("CORRECTED_TO").isNull(), correctedTo.isEmpty());
            QCOMPARE(ref.value("CORRECTED_TO").toString(), correctedTo);
            const QString refId = ref.value("ID").toString();
            QVERIFY2(!refId.isEmpty() && refId.size() <= 20, qPrintable(refId));
            // For a pair that was already listed, the import must reuse the reference ID that was
            // there. Otherwise any ID it generates only has to be non-empty and at most 20
            // characters long.
            if (!refIdsBefore.isEmpty())
                QCOMPARE(refId, refIdsBefore.first());
        });
    }

    // A whole collection file in one transaction, twice: the second run
    // leaves the database as the first did.
    void importingACollectionTwiceChangesNothing() {
        // Each run imports the same three charts for X-FILE in one transaction, including C7-UK,
        // which the catalogue lacks.
        Guard([&] {
            TTestDatabase test;
            TDatabase& database = test.Database();
            Seed(database);
            // Each entry is a chart, an edition and a correction, and empty strings stand for a
            // missing edition or correction.
            const QList<QStringList> file = {
                {"C1-UK", "E1", "N1"}, {"C2-UK", "", ""}, {"C7-UK", "E7", ""}};
            auto import = [&] {
                TWrite write(database);
                for (const QStringList& chart : file)
                    write.Exec(kImportChart, {{"ID", "X-FILE"},
                                              {"CAPTION", "From file"},
                                              {"DESCRIPTION", QVariant()},
                                              {"CHART", chart[0]},
                                              {"EDITION", chart[1]},
                                              {"CORRECTED_TO", chart[2]}});
                write.Commit();
                return Select(
                    database,
                    QStringLiteral("SELECT ID, CHART, EDITION, CORRECTED_TO FROM COLLECTION_REFS "
                                   "WHERE COLLECTION = 'X-FILE' ORDER BY CHART"));
            };
            const QList<TRow> first = import();
            QCOMPARE(first.size(), file.size());
            // The rows compared include each reference ID, so the second run must update the
            // references from the first run rather than add new ones.
            QCOMPARE(import(), first);
            // The seed's K1 and K2 plus X-FILE make 3, so the second run did not create another
            // collection.
            QCOMPARE(Count(database, QStringLiteral("SELECT COUNT(*) FROM COLLECTIONS")), 3);
        });
    }

    void importChartToCollectionRefusesEmptyId() {
        Guard([&] {
            TTestDatabase test;
            TDatabase& database = test.Database();
            Seed(database);
            // The write transaction stays open after the refusal and is rolled back only when
            // write leaves scope at the end of the lambda.
            TWrite write(database);
            try {
                write.Exec(kImportChart, {{"ID", ""},
                                          {"CAPTION", "Nameless"},
                                          {"DESCRIPTION", QVariant()},
                                          {"CHART", "C1-UK"},
                                          {"EDITION", ""},
                                          {"CORRECTED_TO", ""}});
                QFAIL("an empty collection identifier was accepted");
            } catch (const EError& error) {
                QVERIFY2(error.Message().contains(QStringLiteral("E_EMPTY_COLLECTION_ID")),
                         qPrintable(error.Message()));
            }
            // Whatever the procedure did before refusing, no collection captioned Nameless may be
            // visible through the read transaction.
            QCOMPARE(
                Count(database, QStringLiteral(
                                    "SELECT COUNT(*) FROM COLLECTIONS WHERE CAPTION = 'Nameless'")),
                0);
        });
    }

    // The key is EXTRACT(YEAR) * 100 + EXTRACT(WEEK). The year is the calendar year and the week
    // is the ISO week, so near a year's end the two can disagree.
    void weekKeyOfDate_data() {
        QTest::addColumn<QDate>("published");
        QTest::addColumn<int>("key");
        // Monday 31 Dec 2018 lies in ISO week 1 of 2019, but its calendar year is 2018, so the key
        // is 2018 * 100 + 1 = 201801.
        QTest::newRow("31 Dec 2018, ISO week 1") << QDate(2018, 12, 31) << 201801;
        QTest::newRow("Thu 31 Dec 2015, week 53") << QDate(2015, 12, 31) << 201553;
        QTest::newRow("Sat 31 Dec 2016, week 52") << QDate(2016, 12, 31) << 201652;
        // Sunday 1 Jan 2017 is still in ISO week 52 of 2016, so the key is 201752.
        QTest::newRow("Sun 1 Jan 2017, still ISO week 52") << QDate(2017, 1, 1) << 201752;
        QTest::newRow("Mon 2 Jan 2017, week 1") << QDate(2017, 1, 2) << 201701;
        // ISO week 1 of 2019 begins on Monday 31 Dec 2018. Monday 11 Mar is 70 days, or 10 weeks,
        // later, so the week of 13 Mar is week 11 and the key is 201911.
        QTest::newRow("Wed 13 Mar 2019") << QDate(2019, 3, 13) << 201911;
        QTest::newRow("Sun 17 Mar 2019, end of week 11") << QDate(2019, 3, 17) << 201911;
        QTest::newRow("Mon 18 Mar 2019") << QDate(2019, 3, 18) << 201912;
    }
    void weekKeyOfDate() {
        Guard([&] {
            QFETCH(QDate, published);
            QFETCH(int, key);
            TTestDatabase test;
            TDatabase& database = test.Database();
            Seed(database);
            WriteOne(database, kInsertEdition, {{"ID", "C1-UK"}, {"PUBLISHED", published}});
            // The key is computed in SQL, the same way as in the edition subquery tested in
            // editionInForce.
            const QList<TRow> rows = Select(
                database,
                QStringLiteral(
                    "SELECT EXTRACT(YEAR FROM PUBLISHED) * 100 + EXTRACT(WEEK FROM PUBLISHED) "
                    "AS WEEK_KEY FROM EDITIONS WHERE CHART = :CHART"),
                {{"CHART", "C1-UK"}});
            QCOMPARE(rows.size(), 1);
            QCOMPARE(rows.first().value("WEEK_KEY").toInt(), key);
        });
    }

    // The period part of the journal statement, both ends included.
    void issuesOfPeriod_data() {
        // The two ends are given as year and issue number, and the select combines each into year
        // * 100 + number.
        QTest::addColumn<int>("fromYear");
        QTest::addColumn<int>("fromNum");
        QTest::addColumn<int>("toYear");
        QTest::addColumn<int>("toNum");
        QTest::addColumn<QStringList>("issues");
        QTest::newRow("week 52 of 2016 to week 1 of 2017")
            << 2016 << 52 << 2017 << 1 << QStringList{"I-2016-52", "I-2017-01"};
        QTest::newRow("end of 2016 only")
            << 2016 << 50 << 2016 << 53 << QStringList{"I-2016-51", "I-2016-52"};
        QTest::newRow("start of 2017 only")
            << 2017 << 1 << 2017 << 2 << QStringList{"I-2017-01", "I-2017-02"};
        QTest::newRow("one week") << 2017 << 1 << 2017 << 1 << QStringList{"I-2017-01"};
        // The period 201601 to 201752 covers all four issues. They were inserted out of order, and
        // they come back in key order.
        QTest::newRow("whole range in order")
            << 2016 << 1 << 2017 << 52
            << QStringList{"I-2016-51", "I-2016-52", "I-2017-01", "I-2017-02"};
        // A start key of 201702 above an end key of 201651 matches nothing.
        QTest::newRow("reversed ends") << 2017 << 2 << 2016 << 51 << QStringList{};
    }
    void issuesOfPeriod() {
        Guard([&] {
            QFETCH(int, fromYear);
            QFETCH(int, fromNum);
            QFETCH(int, toYear);
            QFETCH(int, toNum);
            QFETCH(QStringList, issues);
            TTestDatabase test;
            TDatabase& database = test.Database();
            Seed(database);
            TWrite write(database);
            // Inserted out of key order, so the ORDER BY in the select is what the expected lists
            // depend on.
            const QList<QPair<int, int>> weeks = {{2017, 2}, {2016, 52}, {2017, 1}, {2016, 51}};
            for (const auto& [year, week] : weeks)
                write.Exec(
                    UpsertStatement("ISSUES", PackageFields("ISSUES")),
                    {{"ID", QStringLiteral("I-%1-%2").arg(year).arg(week, 2, 10, QLatin1Char('0'))},
                     {"NUMBER", qint16(week)},
                     {"YEAR", qint16(year)},
                     {"ADMIRALTY", "UK-A"},
                     {"VISIBLE", true},
                     {"UPDNUM", qint64(1)}});
            write.Commit();
            // Both ends are inclusive. For the period from week 50 to week 53 of 2016, the keys
            // 201651 and 201652 fall inside 201650 to 201653.
            const QList<TRow> rows =
                Select(database,
                       QStringLiteral("SELECT ISSUES.ID AS ISSUE_ID, ISSUES.NUMBER as "
                                      "ISSUE_NUMBER, ISSUES.\"YEAR\" as ISSUE_YEAR "
                                      "FROM ISSUES WHERE ((:FROM_YEAR*100+:FROM_NUM) <= "
                                      "(ISSUES.\"YEAR\"*100+NUMBER)) AND "
                                      "((ISSUES.\"YEAR\"*100+NUMBER) <= (:TO_YEAR*100+:TO_NUM)) "
                                      "ORDER BY ISSUES.\"YEAR\"*100+NUMBER"),
                       {{"FROM_YEAR", fromYear},
                        {"FROM_NUM", fromNum},
                        {"TO_YEAR", toYear},
                        {"TO_NUM", toNum}});
            QCOMPARE(Column(rows, QStringLiteral("ISSUE_ID")), issues);
        });
    }

    // The edition in force for a notice: the newest edition whose week key is
    // not after the issue's key, as the journal's subquery picks it.
    void editionInForce_data() {
        // The editions list holds the publishing dates of C1-UK. The expected edition is given by
        // its date, and an invalid QDate means that none applies.
        QTest::addColumn<QList<QDate>>("editions");
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("week");
        QTest::addColumn<QDate>("inForce");
        // 13 Mar 2019 has key 201911, equal to the issue's key, so it applies.
        QTest::newRow("published in the issue's week")
            << QList<QDate>{QDate(2019, 3, 13)} << 2019 << 11 << QDate(2019, 3, 13);
        QTest::newRow("published on the week's Sunday")
            << QList<QDate>{QDate(2018, 5, 2), QDate(2019, 3, 17)} << 2019 << 11
            << QDate(2019, 3, 17);
        QTest::newRow("a week later does not apply")
            << QList<QDate>{QDate(2018, 5, 2), QDate(2019, 3, 20)} << 2019 << 11
            << QDate(2018, 5, 2);
        QTest::newRow("only a later edition")
            << QList<QDate>{QDate(2019, 3, 18)} << 2019 << 11 << QDate();
        QTest::newRow("newest of the earlier ones")
            << QList<QDate>{QDate(2019, 3, 11), QDate(2017, 1, 4), QDate(2018, 5, 2)} << 2019 << 11
            << QDate(2019, 3, 11);
        QTest::newRow("31 Dec 2018 applies to week 1 of 2019")
            << QList<QDate>{QDate(2017, 6, 1), QDate(2018, 12, 31)} << 2019 << 1
            << QDate(2018, 12, 31);
        // The same 31 Dec 2018 edition has key 201801, which is not after 201802, so it already
        // applies to week 2 of 2018.
        QTest::newRow("31 Dec 2018 is keyed into week 1 of 2018")
            << QList<QDate>{QDate(2017, 6, 1), QDate(2018, 12, 31)} << 2018 << 2
            << QDate(2018, 12, 31);
        // With no edition of C1-UK, the LEFT OUTER JOIN still yields the reference row, with a
        // NULL date.
        QTest::newRow("no editions") << QList<QDate>{} << 2019 << 11 << QDate();
    }
    void editionInForce() {
        Guard([&] {
            QFETCH(QList<QDate>, editions);
            QFETCH(int, year);
            QFETCH(int, week);
            QFETCH(QDate, inForce);
            TTestDatabase test;
            TDatabase& database = test.Database();
            Seed(database);
            TWrite write(database);
            for (const QDate& date : editions)
                write.Exec(kInsertEdition, {{"ID", "C1-UK"}, {"PUBLISHED", date}});
            // Another chart's edition of the issue's Monday must not be taken.
            const QDate jan4(year, 1, 4);
            // 4 January always falls in ISO week 1, so stepping back dayOfWeek - 1 days gives week
            // 1's Monday. For week 11 of 2019, 4 Jan is a Friday (5), which gives 31 Dec 2018, and
            // adding 70 days gives Monday 11 Mar 2019.
            const QDate monday = jan4.addDays(1 - jan4.dayOfWeek() + 7 * (week - 1));
            // Its key equals the issue's key and its date is the newest, so only the subquery's
            // CHART condition keeps it out of the result.
            write.Exec(kInsertEdition, {{"ID", "C2-UK"}, {"PUBLISHED", monday}});
            write.Exec(QStringLiteral("INSERT INTO ISSUES (ID, NUMBER, \"YEAR\", ADMIRALTY) VALUES "
                                      "('I1', :N, :Y, 'UK-A')"),
                       {{"N", week}, {"Y", year}});
            write.Exec(
                QStringLiteral("INSERT INTO NOTES (ID, NUMBER, ISSUE) VALUES ('N1', '101', 'I1')"));
            write.Exec(QStringLiteral(
                "INSERT INTO NOTE_REFS (ID, NOTE, CHART) VALUES ('N1-C1-UK-001', 'N1', 'C1-UK')"));
            write.Commit();
            // For each note reference, the inner subquery picks the newest edition of the
            // referenced chart whose week key is not after the issue's year * 100 + number. The
            // outer LEFT JOIN then reads that edition's date.
            const QList<TRow> rows = Select(
                database,
                QStringLiteral(
                    "SELECT NOTE_REFS.ID as NOTE_REF, EDITIONS.PUBLISHED as CHART_PUBLISHED FROM "
                    "(SELECT NOTE_REFS.ID, NOTE_REFS.CHART, "
                    "(SELECT FIRST 1 ID FROM EDITIONS WHERE (CHART = NOTE_REFS.CHART) AND "
                    "((NOTES.ISSUE_YEAR * 100 + NOTES.ISSUE_NUMBER) >= "
                    "(EXTRACT(YEAR FROM PUBLISHED) * 100 + EXTRACT(WEEK FROM PUBLISHED))) ORDER BY "
                    "PUBLISHED DESC) "
                    "as EDITION_ID "
                    "FROM (SELECT NOTES.ID as NOTE_ID, ISSUES.NUMBER as ISSUE_NUMBER, "
                    "ISSUES.\"YEAR\" as ISSUE_YEAR "
                    "FROM NOTES JOIN ISSUES ON NOTES.ISSUE = ISSUES.ID) as NOTES "
                    "JOIN NOTE_REFS ON NOTES.NOTE_ID = NOTE_REFS.NOTE) as NOTE_REFS "
                    "LEFT OUTER JOIN EDITIONS ON EDITIONS.ID = NOTE_REFS.EDITION_ID"));
            // Exactly one note reference exists, so there is exactly one row, whether or not an
            // edition was found.
            QCOMPARE(rows.size(), 1);
            QCOMPARE(rows.first().value("CHART_PUBLISHED").isNull(), !inForce.isValid());
            QCOMPARE(rows.first().value("CHART_PUBLISHED").toDate(), inForce);
        });
    }

    // The number of references to give the new collection before it is deleted.
    void deletingCollectionDeletesItsReferences_data() {
        QTest::addColumn<int>("charts");
        QTest::newRow("empty collection") << 0;
        QTest::newRow("one chart") << 1;
        QTest::newRow("five charts") << 5;
    }
    void deletingCollectionDeletesItsReferences() {
        Guard([&] {
            QFETCH(int, charts);
            TTestDatabase test;
            TDatabase& database = test.Database();
            Seed(database);
            // The new collection gets its ID from the database, and the select on its unique
            // caption reads that ID back.
            WriteOne(database, kInsertCollection,
                     {{"CAPTION", "Doomed"}, {"DESCRIPTION", QVariant()}});
            const QString id =
                Select(database,
                       QStringLiteral("SELECT ID FROM COLLECTIONS WHERE CAPTION = 'Doomed'"))
                    .first()
                    .value("ID")
                    .toString();
            TWrite add(database);
            // Reference IDs come from GET_IDENTIFIER, called through the read transaction while
            // add is still open. The charts C0 and up are not in the catalogue, which references
            // into a collection accept.
            for (int i = 0; i < charts; ++i)
                add.Exec(kAddChartToColl, {{"REF_ID", GetIdentifier(database)},
                                           {"COLLECTION_ID", id},
                                           {"CHART_ID", QStringLiteral("C%1").arg(i)},
                                           {"EDITION_ID", ""},
                                           {"CORRECTED_TO", ""}});
            add.Commit();
            QCOMPARE(ChartsOf(database, id).size(), charts);

            TWrite remove(database);
            // The delete reports one affected row, the collection itself.
            QCOMPARE(remove.Exec(QStringLiteral("DELETE FROM COLLECTIONS WHERE ID = :ID;"),
                                 {{"ID", id}}),
                     qint64(1));
            remove.Commit();
            // None of the collection's references may be left, so deleting a collection takes its
            // references with it.
            QCOMPARE(
                Count(database,
                      QStringLiteral("SELECT COUNT(*) FROM COLLECTION_REFS WHERE COLLECTION = :ID"),
                      {{"ID", id}}),
                0);
            QCOMPARE(ChartsOf(database, "K1"), kAllCharts);
            QCOMPARE(ChartsOf(database, "K2"), kAllCharts);
        });
    }

    // Which references the engine enforces: an edition names an existing
    // chart, a collection reference an existing collection; the others take
    // rows that point at rows the database does not hold.
    void references_data() {
        // refusedBy is the constraint name the error must mention, and it is empty where the
        // statement must go through.
        QTest::addColumn<QString>("statement");
        QTest::addColumn<TParams>("params");
        QTest::addColumn<QString>("refusedBy");
        QTest::newRow("edition of an unknown chart")
            << kInsertEdition << TParams{{"ID", "NO-SUCH"}, {"PUBLISHED", QDate(2020, 1, 1)}}
            << "FK_EDITIONS_CHART";
        QTest::newRow("package edition of an unknown chart")
            << UpsertStatement("EDITIONS", PackageFields("EDITIONS"))
            << TParams{{"ID", "E-1"},
                       {"CHART", "NO-SUCH"},
                       {"PUBLISHED", QDate(2020, 1, 1)},
                       {"UPDNUM", qint64(1)}}
            << "FK_EDITIONS_CHART";
        QTest::newRow("reference into an unknown collection")
            << kAddChartToColl
            << TParams{{"REF_ID", "R-1"},
                       {"COLLECTION_ID", "NO-SUCH"},
                       {"CHART_ID", "C1-UK"},
                       {"EDITION_ID", ""},
                       {"CORRECTED_TO", ""}}
            << "FK_COLLECTION_REFS_COLLECTION";
        // Folio 7B-RU is not held, yet the chart goes in, because CHARTS.FOLIO is not enforced.
        QTest::newRow("server chart in a folio not held")
            << kInsertServerChart
            << TParams{{"ID", "1234-RU"},   {"PREFIX", ""},     {"NUMBER", 1234}, {"SUFFIX", ""},
                       {"CAPTION", "Gulf"}, {"FOLIO", "7B-RU"}, {"SCALE", 50000}, {"LLAT", 59.5},
                       {"LLNG", 24.0},      {"RLAT", 60.0},     {"RLNG", 25.0}}
            << "";
        QTest::newRow("folio of an admiralty not held")
            << UpsertStatement("FOLIOS", PackageFields("FOLIOS"))
            << TParams{{"ID", "F5"},         {"CAPTION", ""},          {"NUMBER", 5},
                       {"SUFFIX", ""},       {"ADMIRALTY", "NO-SUCH"}, {"VISIBLE", true},
                       {"UPDNUM", qint64(1)}}
            << "";
        QTest::newRow("issue of an admiralty not held")
            << UpsertStatement("ISSUES", PackageFields("ISSUES"))
            << TParams{{"ID", "I5"},           {"NUMBER", qint16(5)},
                       {"YEAR", qint16(2020)}, {"ADMIRALTY", "NO-SUCH"},
                       {"VISIBLE", true},      {"UPDNUM", qint64(1)}}
            << "";
        QTest::newRow("note of an issue not held")
            << UpsertStatement("NOTES", PackageFields("NOTES"))
            << TParams{{"ID", "N5"},
                       {"NUMBER", "12"},
                       {"ISSUE", "NO-SUCH"},
                       {"CANCELED", QDate(1899, 12, 30)},
                       {"UPDNUM", qint64(1)}}
            << "";
        QTest::newRow("note link to a chart and note not held")
            << UpsertStatement("NOTE_REFS", PackageFields("NOTE_REFS"))
            << TParams{{"ID", "NR5-001"}, {"NOTE", "NO-SUCH"}, {"CHART", "NO-SUCH"}} << "";
        QTest::newRow("collection file naming a chart, edition and notice not held")
            << kImportChart
            << TParams{{"ID", "K1"},         {"CAPTION", "K1"},      {"DESCRIPTION", QVariant()},
                       {"CHART", "NO-SUCH"}, {"EDITION", "NO-SUCH"}, {"CORRECTED_TO", "NO-SUCH"}}
            << "";
        // C1-UK has the edition added before the statement runs. The delete goes through, and the
        // orphan check afterwards shows that the edition went with the chart.
        QTest::newRow("deleting a chart that has editions")
            << QStringLiteral("DELETE FROM CHARTS WHERE ID = :ID") << TParams{{"ID", "C1-UK"}}
            << "";
    }
    void references() {
        Guard([&] {
            QFETCH(QString, statement);
            QFETCH(TParams, params);
            QFETCH(QString, refusedBy);
            TTestDatabase test;
            TDatabase& database = test.Database();
            Seed(database);
            // Gives C1-UK an edition, so the delete row has an edition in the way and the orphan
            // check has a row to test.
            WriteOne(database, kInsertEdition, {{"ID", "C1-UK"}, {"PUBLISHED", QDate(2019, 1, 1)}});
            QString failure;
            try {
                WriteOne(database, statement, params);
            } catch (const EError& error) {
                failure = error.Message();
            }
            if (refusedBy.isEmpty()) {
                QVERIFY2(failure.isEmpty(), qPrintable(failure));
                // After any accepted statement, no edition may name a missing chart. This covers
                // the deleted chart as well as the rows that add editions.
                QCOMPARE(
                    Count(database,
                          QStringLiteral(
                              "SELECT COUNT(*) FROM EDITIONS E "
                              "WHERE NOT EXISTS (SELECT 1 FROM CHARTS C WHERE C.ID = E.CHART)")),
                    0);
            } else {
                QVERIFY2(failure.contains(refusedBy), qPrintable(failure));
            }
        });
    }

    // Only the seven tables an exchange package fills. The collection tables are not part of a
    // package.
    void columnsInPackageOrder_data() {
        QTest::addColumn<QString>("table");
        for (const char* table :
             {"ADMIRALTIES", "FOLIOS", "CHARTS", "EDITIONS", "ISSUES", "NOTES", "NOTE_REFS"})
            QTest::newRow(table) << QString::fromLatin1(table);
    }
    void columnsInPackageOrder() {
        Guard([&] {
            QFETCH(QString, table);
            TTestDatabase test;
            const QList<TRow> rows = Select(
                test.Database(),
                QStringLiteral("SELECT TRIM(RDB$FIELD_NAME) AS NAME FROM RDB$RELATION_FIELDS "
                               "WHERE RDB$RELATION_NAME = :T ORDER BY RDB$FIELD_POSITION"),
                {{"T", table}});
            // Names and order must both match, so a column added to, moved in or dropped from one
            // of these tables fails here until PackageFields follows it.
            QCOMPARE(Column(rows, QStringLiteral("NAME")), PackageFields(table));
        });
    }

    // The package import's statement replaces a row with the same ID and adds
    // one with a new ID; the second set of values uses the widest values the
    // packages declare.
    void upsertReplacesAndAdds_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QVariantList>("first");
        QTest::addColumn<QVariantList>("second");
        // The ID is 21 characters long, one more than the at most 20 that locally generated
        // identifiers have.
        const QString id21 = QStringLiteral("ABCDEFGHIJKLMNOPQ-UK1");
        // 255 Latin characters plus one Cyrillic character make 256 characters, so the caption
        // columns are tested with a character from outside Latin-1 at their full length.
        const QString caption256 = QString(255, QLatin1Char('c')) + QStringLiteral("\u0416");
        const QString suffix33 = QString(33, QLatin1Char('s'));
        QTest::newRow("ADMIRALTIES")
            << "ADMIRALTIES" << QVariantList{id21, "Old name", false, true, qint64(1)}
            << QVariantList{id21, caption256, true, false, qint64(9000000000)};
        QTest::newRow("FOLIOS") << "FOLIOS"
                                << QVariantList{id21, "Baltic", 7, "A", "UK-A", true, qint64(1)}
                                << QVariantList{id21,  caption256, 8, suffix33, QString(21, 'a'),
                                                false, qint64(2)};
        QTest::newRow("CHARTS") << "CHARTS"
                                << QVariantList{id21,
                                                "",
                                                1234,
                                                "",
                                                "Gulf",
                                                "F1-UK",
                                                50000,
                                                59.5,
                                                24.25,
                                                60.0,
                                                25.125,
                                                false,
                                                QDate(1899, 12, 30),
                                                "",
                                                false,
                                                true,
                                                qint64(1)}
                                << QVariantList{id21,
                                                QString(21, 'p'),
                                                1235,
                                                suffix33,
                                                caption256,
                                                QString(21, 'f'),
                                                25000,
                                                -33.875,
                                                -70.5,
                                                -33.0,
                                                -70.0,
                                                true,
                                                QDate(2021, 4, 30),
                                                QString(4096, QLatin1Char('v')),
                                                true,
                                                false,
                                                qint64(3)};
        QTest::newRow("EDITIONS") << "EDITIONS"
                                  << QVariantList{id21, "C1-UK", QDate(2019, 3, 13), qint64(1)}
                                  << QVariantList{id21, "C2-UK", QDate(2020, 2, 29), qint64(2)};
        QTest::newRow("ISSUES") << "ISSUES" << QVariantList{id21,   qint16(52), qint16(2016),
                                                            "UK-A", true,       qint64(1)}
                                << QVariantList{id21,      qint16(1), qint16(2017),
                                                "RU-UNiO", false,     qint64(2)};
        QTest::newRow("NOTES") << "NOTES"
                               << QVariantList{id21, "101", "I1", QDate(1899, 12, 30), qint64(1)}
                               << QVariantList{id21, QString(49, '9') + "T", QString(21, 'i'),
                                               QDate(2020, 1, 1), qint64(2)};
        QTest::newRow("NOTE_REFS") << "NOTE_REFS" << QVariantList{id21, "N1", "C1-UK"}
                                   << QVariantList{id21, QString(21, 'n'), QString(21, 'c')};
    }
    void upsertReplacesAndAdds() {
        Guard([&] {
            QFETCH(QString, table);
            QFETCH(QVariantList, first);
            QFETCH(QVariantList, second);
            TTestDatabase test;
            TDatabase& database = test.Database();
            Seed(database);
            const QStringList fields = PackageFields(table);
            QCOMPARE(fields.size(), first.size());
            // Builds the parameters from a value list in PackageFields order, putting the given ID
            // in place of the list's own first value.
            auto params = [&](const QVariantList& values, const QString& id) {
                TParams p;
                for (int i = 0; i < fields.size(); ++i)
                    p.insert(fields[i], i == 0 ? QVariant(id) : values[i]);
                return p;
            };
            const QString existing = first.first().toString();
            const QString added = QStringLiteral("NEW-1");
            const QString statement = UpsertStatement(table, fields);
            const QString countAll = QStringLiteral("SELECT COUNT(*) FROM %1").arg(table);

            // The first values go in under the existing ID on their own, and the count is taken
            // after that, so the transaction below starts from a known number of rows.
            WriteOne(database, statement, params(first, existing));
            const int before = Count(database, countAll);
            TWrite write(database);
            // The second values replace the row that has the same ID. The first values under NEW-1
            // add a row. Each statement affects exactly one row, so the table grows by one.
            QCOMPARE(write.Exec(statement, params(second, existing)), qint64(1));
            QCOMPARE(write.Exec(statement, params(first, added)), qint64(1));
            write.Commit();
            QCOMPARE(Count(database, countAll), before + 1);

            // After the transaction, the existing ID must hold the second values and NEW-1 the
            // first.
            const QList<QPair<QString, QVariantList>> expected = {{existing, second},
                                                                  {added, first}};
            for (const auto& [id, values] : expected) {
                const QList<TRow> rows =
                    Select(database, QStringLiteral("SELECT * FROM %1 WHERE ID = :ID").arg(table),
                           {{"ID", id}});
                QCOMPARE(rows.size(), 1);
                // Starts at index 1 because the ID is already matched by the select.
                for (int i = 1; i < fields.size(); ++i) {
                    const QString difference =
                        Difference(fields[i], values[i], rows.first().value(fields[i]));
                    QVERIFY2(difference.isEmpty(),
                             qPrintable(id + QStringLiteral(" ") + difference));
                }
            }
        });
    }

    // Flag columns read as booleans (above 0 is yes); other small integers
    // stay numbers.
    void flagsReadAsBooleans_data() {
        // stored is the integer written to the column, and isFlag says whether it must come back
        // as a Bool.
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("id");
        QTest::addColumn<int>("stored");
        QTest::addColumn<bool>("isFlag");
        QTest::newRow("ADMIRALTIES.VISIBLE 1") << "ADMIRALTIES"
                                               << "VISIBLE"
                                               << "UK-A" << 1 << true;
        QTest::newRow("ADMIRALTIES.PRESETED 0") << "ADMIRALTIES"
                                                << "PRESETED"
                                                << "UK-A" << 0 << true;
        // A stored 2 must read as true, because any value above 0 counts as yes.
        QTest::newRow("FOLIOS.VISIBLE 2") << "FOLIOS"
                                          << "VISIBLE"
                                          << "F1-UK" << 2 << true;
        QTest::newRow("CHARTS.TERMINATED 1") << "CHARTS"
                                             << "TERMINATED"
                                             << "C1-UK" << 1 << true;
        QTest::newRow("CHARTS.VISIBLE 0") << "CHARTS"
                                          << "VISIBLE"
                                          << "C1-UK" << 0 << true;
        QTest::newRow("CHARTS.PRESETED 1") << "CHARTS"
                                           << "PRESETED"
                                           << "C2-UK" << 1 << true;
        QTest::newRow("ISSUES.VISIBLE 0") << "ISSUES"
                                          << "VISIBLE"
                                          << "I1" << 0 << true;
        QTest::newRow("ISSUES.NUMBER is a number") << "ISSUES"
                                                   << "NUMBER"
                                                   << "I1" << 1 << false;
    }
    void flagsReadAsBooleans() {
        Guard([&] {
            QFETCH(QString, table);
            QFETCH(QString, column);
            QFETCH(QString, id);
            QFETCH(int, stored);
            QFETCH(bool, isFlag);
            TTestDatabase test;
            TDatabase& database = test.Database();
            Seed(database);
            // The seed holds no issue, so I1 is added for the ISSUES rows. The other rows update
            // seeded admiralties, folios and charts.
            TWrite write(database);
            write.Exec(QStringLiteral("INSERT INTO ISSUES (ID, NUMBER, \"YEAR\", ADMIRALTY) VALUES "
                                      "('I1', 5, 2020, 'UK-A')"));
            // The update must hit exactly one row, which shows that the id in the data row exists.
            QCOMPARE(write.Exec(
                         QStringLiteral("UPDATE %1 SET %2 = :V WHERE ID = :ID").arg(table, column),
                         {{"V", stored}, {"ID", id}}),
                     qint64(1));
            write.Commit();
            const QList<TRow> rows = Select(
                database, QStringLiteral("SELECT %1 FROM %2 WHERE ID = :ID").arg(column, table),
                {{"ID", id}});
            QCOMPARE(rows.size(), 1);
            const QVariant value = rows.first().value(column);
            // A flag comes back as Bool holding stored > 0. Any other column keeps a non-Bool type
            // that holds the stored number.
            if (isFlag) {
                QCOMPARE(value.typeId(), int(QMetaType::Bool));
                QCOMPARE(value.toBool(), stored > 0);
            } else {
                QVERIFY(value.typeId() != QMetaType::Bool);
                QCOMPARE(value.toInt(), stored);
            }
        });
    }

    // The catalogue server import inserts charts without flags; they take part
    // in the search for new editions (TERMINATED = 0) and are offered to the
    // collection editor (VISIBLE > 0).
    void chartInsertedWithoutFlagsIsCurrentAndVisible() {
        Guard([&] {
            TTestDatabase test;
            TDatabase& database = test.Database();
            // No Seed here, so this chart is the only row in CHARTS, and its folio 7B-RU is not
            // held.
            WriteOne(database, kInsertServerChart,
                     {{"ID", "1234-RU"},
                      {"PREFIX", ""},
                      {"NUMBER", 1234},
                      {"SUFFIX", ""},
                      {"CAPTION", "Gulf"},
                      {"FOLIO", "7B-RU"},
                      {"SCALE", 50000},
                      {"LLAT", 59.5},
                      {"LLNG", 24.0},
                      {"RLAT", 60.0},
                      {"RLNG", 25.0}});
            // One row matching all three conditions shows that the omitted flags default to 0 for
            // TERMINATED and PRESETED and to a value above 0 for VISIBLE.
            QCOMPARE(Count(database,
                           QStringLiteral(
                               "SELECT COUNT(*) FROM CHARTS WHERE TERMINATED = 0 AND VISIBLE > 0 "
                               "AND PRESETED = 0")),
                     1);
        });
    }
};

VENDRA_REGISTER_TEST(TSchemaTest)

#include "tst_schema.moc"
