/*
 * Tests TMemTable, an in-memory dataset whose fields are defined before Open, whose cursor moves
 * with First, Next, SetRecNo and the like, and whose edits go through Append, Insert or Edit, then
 * SetValue, then Post or Cancel. Most cases build rows on a fixed seven-field layout and check the
 * IDs in visible order. Other slots cover typed conversion, stable sorting, the filter expression
 * language, change signals, and the TMemTableModel grid. The last ones load from a query on a test
 * database, either by copying its columns or by appending by column name.
 */
#include "TTestDatabase.h"
#include "TTestRegistry.h"

#include "base/EError.h"
#include "base/TException.h"
#include "platform/memtable/TMemTable.h"
#include "platform/memtable/TMemTableModel.h"
#include "platform/os/TCancellation.h"
#include "platform/sql/TDatabase.h"
#include "platform/sql/TQuery.h"
#include "platform/sql/TTransaction.h"

#include <QAbstractItemModelTester>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

// Lets TFieldDataType be used as a QTest data column.
Q_DECLARE_METATYPE(TFieldDataType)

// The in-memory table: cursor and editing, typed values, sorting, filter
// expressions, filling from the database, notifications and its grid model.
class TMemTableTest : public QObject {
    Q_OBJECT

    static void Define(TMemTable& table) {
        // The field order is fixed, because Add and the scripts set values by index: 0 ID, 1 NAME,
        // 2 N, 3 M, 4 X, 5 D, 6 FLAG.
        table.AddFieldDef("ID", ftString, 10);
        table.AddFieldDef("NAME", ftString, 20);
        table.AddFieldDef("N", ftInteger);
        table.AddFieldDef("M", ftInteger);
        table.AddFieldDef("X", ftFloat);
        table.AddFieldDef("D", ftDate);
        table.AddFieldDef("FLAG", ftBoolean);
    }

    // Only the first values.size() fields are set, so a short list leaves the trailing fields
    // null.
    static void Add(TMemTable& table, const QVariantList& values) {
        table.Append();
        for (int i = 0; i < values.size(); ++i)
            table.SetValue(i, values.at(i));
        table.Post();
    }

    // RecordValue reads by row index without moving the cursor. While a filter is on, RecordCount
    // and the row indexes cover only the visible records, so the IDs show the filtered view.
    static QString Ids(const TMemTable& table) {
        QStringList ids;
        const int id = table.FieldIndex("ID");
        for (int r = 0; r < table.RecordCount(); ++r)
            ids << table.RecordValue(r, id).toString();
        return ids.join(QLatin1Char(','));
    }

    // Five records whose values cover nulls, texts with quotes and letter
    // case, equal and different pairs of N and M, dates and floats.
    static void FillFilterRows(TMemTable& table) {
        const QVariant null;
        Add(table, {"r1", "Alpha", 1, 1, 1.5, QDate(2020, 1, 1), true});
        Add(table, {"r2", "beta", 2, 5, null, QDate(2021, 6, 15), false});
        Add(table, {"r3", "O'Hara", null, 3, 2.0, null, null});
        Add(table, {"r4", null, 4, 4, -1.0, QDate(2019, 12, 31), true});
        Add(table, {"r5", "Gamma", 10, 2, 10.25, QDate(2020, 1, 1), false});
    }

    // Runs one write statement in its own committed transaction.
    static void Exec(TDatabase& db, const QString& sql, const QVariantMap& params = {}) {
        // Each call starts and commits the write transaction, so the rows are committed before a
        // query in the read transaction selects them.
        db.WriteTransaction().StartTransaction();
        TQuery query(db, db.WriteTransaction(), sql);
        for (auto it = params.cbegin(); it != params.cend(); ++it)
            query.SetParam(it.key(), it.value());
        query.ExecQuery();
        db.WriteTransaction().Commit();
    }

    // Row C1 fills most columns, including Cyrillic texts and a value above the 32-bit range. Row
    // C2 gives only ID, NUMBER and CAPTION, so its other columns are null or take their declared
    // defaults.
    static void FillCharts(TDatabase& db) {
        Exec(db,
             "INSERT INTO CHARTS (ID, PREFIX, NUMBER, SUFFIX, CAPTION, FOLIO, SCALE, LLAT, "
             "TERMINATED, TERMINATION_DATE, PREVIOUS, PRESETED, VISIBLE, UPDNUM) VALUES "
             "(:ID, :PREFIX, :NUMBER, 'A', :CAPTION, 'F1', 50000, 59.5, 1, :TD, :PREVIOUS, 0, 1, "
             ":UPDNUM)",
             {{"ID", "C1"},
              {"PREFIX", "RU"},
              {"NUMBER", 5011},
              {"CAPTION", "Финский залив"},
              {"TD", QDate(2021, 3, 4)},
              {"PREVIOUS", "Издание 2019 года"},
              {"UPDNUM", qint64(9000000000LL)}});
        Exec(db, "INSERT INTO CHARTS (ID, NUMBER, CAPTION) VALUES ('C2', 12, 'Second')");
    }

  private slots:
    void editsAndMovesTheCursor_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("ids");
        QTest::addColumn<int>("recNo");
        QTest::addColumn<bool>("eof");
        // A:x append and post x; I:x insert x before the cursor and post;
        // E:x edit the current record's ID and post; Ec:x and Ic:x change or
        // insert and cancel; An:x append without posting (the next move
        // posts); F, L, N, P first, last, next, prior; G:n go to record n;
        // D delete the current record.
        QTest::newRow("append") << "A:a A:b A:c"
                                << "a,b,c" << 2 << false;
        // recNo is the cursor after the script, -1 when the table is empty. eof is the end flag
        // after the last step.
        QTest::newRow("insert at the first") << "A:a A:b F I:x"
                                             << "x,a,b" << 0 << false;
        QTest::newRow("insert in the middle") << "A:a A:b A:c G:1 I:x"
                                              << "a,x,b,c" << 1 << false;
        // Each insert into an empty or single-row table goes before the cursor at row 0, so the
        // IDs end in reverse: c,b,a.
        QTest::newRow("insert into empty, repeatedly") << "I:a I:b I:c"
                                                       << "c,b,a" << 0 << false;
        QTest::newRow("delete in the middle") << "A:a A:b A:c G:1 D"
                                              << "a,c" << 1 << false;
        // Deleting the last record leaves the cursor on the new last row, 1, with Eof set.
        // Deleting the only record gives RecNo -1.
        QTest::newRow("delete the last") << "A:a A:b A:c L D"
                                         << "a,b" << 1 << true;
        QTest::newRow("delete the only one") << "A:a D"
                                             << "" << -1 << true;
        QTest::newRow("edit") << "A:a A:b G:0 E:z"
                              << "z,b" << 0 << false;
        QTest::newRow("edit cancelled") << "A:a A:b G:0 Ec:z"
                                        << "a,b" << 0 << false;
        QTest::newRow("insert cancelled") << "A:a Ic:x"
                                          << "a" << 0 << false;
        // An:c leaves c being appended. F posts it before moving, so c is kept and the cursor goes
        // to row 0.
        QTest::newRow("moving posts") << "A:a A:b F An:c F"
                                      << "a,b,c" << 0 << false;
        // Edit on an empty table has no record to edit and appends one instead.
        QTest::newRow("edit of an empty table appends") << "E:a"
                                                        << "a" << 0 << false;
        // Next on the last row sets Eof but leaves the cursor at 1. Prior then goes back to row 0
        // and clears Eof.
        QTest::newRow("next stops at the end") << "A:a A:b F N N N"
                                               << "a,b" << 1 << true;
        QTest::newRow("prior after the end") << "A:a A:b F N N P"
                                             << "a,b" << 0 << false;
    }
    void editsAndMovesTheCursor() {
        QFETCH(QString, script);
        QFETCH(QString, ids);
        QFETCH(int, recNo);
        QFETCH(bool, eof);
        TMemTable table;
        Define(table);
        table.Open();
        // The op is the part before the first colon. section(':', 1) takes everything after it, so
        // an argument may itself hold colons.
        for (const QString& step : script.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const QString op = step.section(QLatin1Char(':'), 0, 0);
            const QString arg = step.section(QLatin1Char(':'), 1);
            if (op == "A" || op == "I" || op == "Ic" || op == "An") {
                op.startsWith('A') ? table.Append() : table.Insert();
                table.SetValue("ID", arg);
                if (op == "Ic")
                    table.Cancel();
                else if (op != "An")
                    table.Post();
            } else if (op == "E" || op == "Ec") {
                table.Edit();
                table.SetValue("ID", arg);
                op == "Ec" ? table.Cancel() : table.Post();
            } else if (op == "F") {
                table.First();
            } else if (op == "L") {
                table.Last();
            } else if (op == "N") {
                table.Next();
            } else if (op == "P") {
                table.Prior();
            } else if (op == "G") {
                table.SetRecNo(arg.toInt());
            } else if (op == "D") {
                table.Delete();
            } else {
                QFAIL(qPrintable("unknown step " + step));
            }
        }
        QCOMPARE(Ids(table), ids);
        QCOMPARE(table.RecNo(), recNo);
        QCOMPARE(table.Eof(), eof);
        // Every script ends outside edit state: either posted, cancelled, or posted by a later
        // move.
        QVERIFY(!table.Editing());
    }

    void refusesWhatItCannotDo_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("message");
        // Each row names the exact message expected. All of them must carry the class name
        // EDatabaseError.
        QTest::newRow("open without fields") << "open-empty"
                                             << "Cannot open a dataset without field definitions";
        QTest::newRow("define while open") << "define-open"
                                           << "Cannot perform this operation on an open dataset";
        // Field names are compared without regard to case, so 'id' clashes with ID, and the
        // message quotes the name as given.
        QTest::newRow("same name twice") << "duplicate"
                                         << "Duplicate field name 'id'";
        QTest::newRow("value of a closed table")
            << "set-closed"
            << "Cannot perform this operation on a closed dataset";
        QTest::newRow("unknown field") << "unknown"
                                       << "Field 'NOPE' not found";
        QTest::newRow("delete from empty") << "delete-empty"
                                           << "Cannot perform this operation on an empty dataset";
        QTest::newRow("sort on unknown field") << "sort-unknown"
                                               << "Field 'NOPE' not found";
    }
    void refusesWhatItCannotDo() {
        QFETCH(QString, operation);
        QFETCH(QString, message);
        TMemTable table;
        try {
            // The steps run in order, and only the step named by the row may raise; an earlier
            // failure would report a different message. Reaching QFAIL means nothing was raised.
            if (operation == "open-empty") {
                table.Open();
            } else {
                Define(table);
                if (operation == "duplicate")
                    table.AddFieldDef("id", ftInteger);
                if (operation == "set-closed")
                    table.SetValue("ID", "a");
                table.Open();
                if (operation == "define-open")
                    table.AddFieldDef("MORE", ftInteger);
                if (operation == "unknown")
                    table.Value("NOPE");
                if (operation == "delete-empty")
                    table.Delete();
                if (operation == "sort-unknown")
                    table.SortOnFields({"ID", "NOPE"});
            }
            QFAIL("no failure");
        } catch (const EError& e) {
            QCOMPARE(e.Message(), message);
            QCOMPARE(e.ClassName(), QStringLiteral("EDatabaseError"));
        }
    }

    void storesTypedValues_data() {
        QTest::addColumn<TFieldDataType>("type");
        QTest::addColumn<int>("size");
        QTest::addColumn<QVariant>("input");
        QTest::addColumn<QVariant>("stored");
        const QString thousand(1000, QLatin1Char('w'));
        // Each row gives the field type, its size, the value set and the value read back, which
        // must match in type as well as in value.
        QTest::newRow("text cut to size")
            << ftString << 5 << QVariant("abcdefgh") << QVariant("abcde");
        QTest::newRow("text within size") << ftString << 5 << QVariant("abc") << QVariant("abc");
        QTest::newRow("wide text cut") << ftWideString << 3 << QVariant("Ωmega") << QVariant("Ωme");
        // A fixed char with size 0 keeps one character.
        QTest::newRow("fixed char keeps one")
            << ftFixedChar << 0 << QVariant("xyz") << QVariant("x");
        QTest::newRow("size 0 is unlimited")
            << ftString << 0 << QVariant(thousand) << QVariant(thousand);
        QTest::newRow("number as text") << ftString << 10 << QVariant(2.5) << QVariant("2.5");
        QTest::newRow("memo is 1251, size a hint")
            << ftMemo << 2 << QVariant("Жук и пчела")
            << QVariant(QByteArray("\xC6\xF3\xEA \xE8 \xEF\xF7\xE5\xEB\xE0"));
        // Smallint keeps 16 bits with sign, so 70000 becomes 70000 - 65536 = 4464. Word is
        // unsigned, so -1 becomes 65535.
        QTest::newRow("smallint wraps")
            << ftSmallint << 0 << QVariant(70000) << QVariant(70000 - 65536);
        QTest::newRow("word wraps") << ftWord << 0 << QVariant(-1) << QVariant(65535);
        QTest::newRow("integer from text") << ftInteger << 0 << QVariant("42") << QVariant(42);
        // Float to integer rounds half to even: 2.5 gives 2.
        QTest::newRow("integer from float, ties to even")
            << ftInteger << 0 << QVariant(2.5) << QVariant(2);
        // -9007199254740993 is -(2^53 + 1), which no double can hold, so the value must stay an
        // integer throughout.
        QTest::newRow("largeint") << ftLargeint << 0 << QVariant(qint64(-9007199254740993LL))
                                  << QVariant(qint64(-9007199254740993LL));
        QTest::newRow("boolean from text") << ftBoolean << 0 << QVariant("True") << QVariant(true);
        QTest::newRow("boolean from zero") << ftBoolean << 0 << QVariant(0) << QVariant(false);
        QTest::newRow("float from text") << ftFloat << 0 << QVariant("1.25") << QVariant(1.25);
        // Currency keeps four decimals: 1.23456 becomes 1.2346.
        QTest::newRow("currency, four decimals")
            << ftCurrency << 0 << QVariant(1.23456) << QVariant(1.2346);
        // A single is stored as a float and read back widened, so it equals double(0.1f) and not
        // 0.1.
        QTest::newRow("single") << ftSingle << 0 << QVariant(0.1) << QVariant(double(0.1f));
        QTest::newRow("extended from double")
            << ftExtended << 0 << QVariant(1.1) << QVariant::fromValue(TExtended::FromDouble(1.1));
        QTest::newRow("date from date-time")
            << ftDate << 0 << QVariant(QDateTime(QDate(2024, 2, 29), QTime(13, 0)))
            << QVariant(QDate(2024, 2, 29));
        QTest::newRow("date from text")
            << ftDate << 0 << QVariant("2024-02-29") << QVariant(QDate(2024, 2, 29));
        // The day count 2.75 loses its fraction and lands on 1900-01-01, two days after day 0,
        // 1899-12-30.
        QTest::newRow("date from day count")
            << ftDate << 0 << QVariant(2.75) << QVariant(QDate(1900, 1, 1));
        // Text that cannot be read as a date is stored as null rather than raising.
        QTest::newRow("unreadable date is null") << ftDate << 0 << QVariant("soon") << QVariant();
        QTest::newRow("date-time from date") << ftDateTime << 0 << QVariant(QDate(2001, 9, 9))
                                             << QVariant(QDateTime(QDate(2001, 9, 9), QTime(0, 0)));
        QTest::newRow("time from text")
            << ftTime << 0 << QVariant("12:34:56") << QVariant(QTime(12, 34, 56));
        QTest::newRow("blob from text")
            << ftBlob << 0 << QVariant("abc") << QVariant(QByteArray("abc"));
        QTest::newRow("null") << ftInteger << 0 << QVariant() << QVariant();
    }
    void storesTypedValues() {
        QFETCH(TFieldDataType, type);
        QFETCH(int, size);
        QFETCH(QVariant, input);
        QFETCH(QVariant, stored);
        TMemTable table;
        table.AddFieldDef("V", type, size);
        table.Open();
        table.Append();
        table.SetValue("V", input);
        table.Post();
        const QVariant value = table.Value("V");
        QCOMPARE(value.isValid(), stored.isValid());
        QCOMPARE(value.typeId(), stored.typeId());
        QCOMPARE(value, stored);
    }

    void readsValuesThroughAccessors() {
        TMemTable table;
        table.AddFieldDef("MEMO", ftMemo);
        table.AddFieldDef("D", ftDateTime);
        table.AddFieldDef("X", ftFloat);
        table.AddFieldDef("T", ftString, 10);
        table.Open();
        table.Append();
        table.SetValue("MEMO", "Пролив");
        table.SetValue("D", QDateTime(QDate(1899, 12, 31), QTime(18, 0)));
        table.SetValue("X", -3.5);
        table.Post();
        QCOMPARE(table.AsString("MEMO"), QStringLiteral("Пролив"));
        // 1899-12-31 18:00 is one day and 0.75 of a day after day 0, so AsFloat gives 1.75.
        // AsInteger of -3.5 rounds half to even, to -4.
        QCOMPARE(table.AsFloat("D"), 1.75);
        QCOMPARE(table.AsInteger("X"), -4); // ties to even
        QCOMPARE(table.AsBoolean("X"), true);
        // A null string field reads as an empty text, 0 and an invalid date-time, and IsNull
        // reports it.
        QCOMPARE(table.AsString("T"), QString());
        QVERIFY(table.IsNull("T"));
        QCOMPARE(table.AsLargeInt("T"), 0);
        QVERIFY(!table.AsDateTime("T").isValid());
    }

    void sorts_data() {
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<bool>("caseInsensitive");
        QTest::addColumn<bool>("descending");
        QTest::addColumn<QString>("ids");
        // Sorting is stable, and a null sorts first when rising and last when falling. With any
        // case, "A" (s2) and "a" (s3) tie and keep their order, then "b" s1 before s6, then "C".
        // With exact case, capitals come first: A, C, a, b, b. Falling order still keeps equal
        // rows in their original order: s1 before s6, s2 before s3.
        QTest::newRow("text, any case")
            << QStringList{"NAME"} << true << false << "s4,s2,s3,s1,s6,s5";
        QTest::newRow("text, exact case")
            << QStringList{"NAME"} << false << false << "s4,s2,s5,s3,s1,s6";
        QTest::newRow("text, descending")
            << QStringList{"NAME"} << true << true << "s5,s1,s6,s2,s3,s4";
        QTest::newRow("text then number")
            << QStringList{"NAME", "N"} << true << false << "s4,s2,s3,s6,s1,s5";
        QTest::newRow("number then text")
            << QStringList{"N", "NAME"} << true << false << "s2,s6,s5,s3,s1,s4";
        // One string holding several names separated by ';' sorts like the list, and the names are
        // matched without regard to case.
        QTest::newRow("as one list text")
            << QStringList{"n;name"} << true << false << "s2,s6,s5,s3,s1,s4";
        QTest::newRow("number then text, descending")
            << QStringList{"N", "NAME"} << true << true << "s4,s1,s3,s5,s6,s2";
        // The null X (s3) comes before -1e300 when rising. When falling by date, the two rows
        // dated 2020-05-05 keep s3 before s4, and the null dates go last.
        QTest::newRow("float with null")
            << QStringList{"X"} << true << false << "s3,s6,s5,s1,s2,s4";
        QTest::newRow("date") << QStringList{"D"} << true << true << "s2,s1,s3,s4,s5,s6";
    }
    void sorts() {
        QFETCH(QStringList, fields);
        QFETCH(bool, caseInsensitive);
        QFETCH(bool, descending);
        QFETCH(QString, ids);
        TMemTable table;
        Define(table);
        table.Open();
        const QVariant null;
        Add(table, {"s1", "b", 2, 0, 1.0, QDate(2022, 1, 1)});
        Add(table, {"s2", "A", 1, 0, 2.0, QDate(2023, 1, 1)});
        Add(table, {"s3", "a", 2, 0, null, QDate(2020, 5, 5)});
        Add(table, {"s4", null, 3, 0, 1e300, QDate(2020, 5, 5)});
        Add(table, {"s5", "C", 1, 0, -1.0, null});
        Add(table, {"s6", "b", 1, 0, -1e300, null});
        // The cursor starts on the last row, and sorting must put it back at row 0.
        table.Last();
        table.SortOnFields(fields, caseInsensitive, descending);
        QCOMPARE(Ids(table), ids);
        QCOMPARE(table.RecNo(), 0);
        // SortFields holds each name separately, after splitting on ';'.
        QCOMPARE(table.SortFields().size(), fields.join(';').split(';').size());
    }

    void filters_data() {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QString>("ids");
        QTest::newRow("in list") << "ID in ('r1','r3')"
                                 << "r1,r3";
        QTest::newRow("in list, spaced, one missing") << "ID IN ( 'r1' , 'zz' )"
                                                      << "r1";
        QTest::newRow("in list of numbers") << "N in (1, 4, 10)"
                                            << "r1,r4,r5";
        // In the rows N is 1, 2, null, 4 and 10, and M is 1, 5, 3, 4 and 2. A null N counts as not
        // in the list, so r3 passes.
        QTest::newRow("not in keeps nulls") << "N not in (1, 4)"
                                            << "r2,r3,r5";
        QTest::newRow("quote inside text") << "NAME = 'O''Hara'"
                                           << "r3";
        QTest::newRow("field >= field") << "N >= M"
                                        << "r1,r4,r5";
        QTest::newRow("field > field") << "N > M"
                                       << "r5";
        // A comparison with null is plainly false, not unknown: r3 fails N <> M and passes not (N
        // <> M).
        QTest::newRow("field <> field, null is false") << "N <> M"
                                                       << "r2,r5";
        QTest::newRow("not turns a null comparison true") << "not (N <> M)"
                                                          << "r1,r3,r4";
        QTest::newRow("or") << "N = 1 or N = 10"
                            << "r1,r5";
        // Read as ID = 'r1' or (N > 3 and M < 3): r4 has M 4 and fails, while r5 with N 10 and M 2
        // passes.
        QTest::newRow("and binds tighter than or") << "ID = 'r1' or N > 3 and M < 3"
                                                   << "r1,r5";
        QTest::newRow("parentheses and not") << "(ID = 'r1' or ID = 'r2') and not FLAG"
                                             << "r2";
        // A boolean field alone is a condition. r3's FLAG is null and its N is null, so it passes
        // neither.
        QTest::newRow("boolean field alone") << "N > 1 and FLAG"
                                             << "r4";
        QTest::newRow("boolean literal") << "FLAG = false"
                                         << "r2,r5";
        QTest::newRow("is null") << "NAME is null"
                                 << "r4";
        QTest::newRow("is not null") << "NAME is not null and N is null"
                                     << "r3";
        // Comparing with null is false for every row; only "is null" finds the nulls.
        QTest::newRow("equal to null is false") << "NAME = null"
                                                << "";
        // r2's null X passes neither X < 2 nor X >= 2.0.
        QTest::newRow("float below") << "X < 2"
                                     << "r1,r4";
        QTest::newRow("float from") << "X >= 2.0"
                                    << "r3,r5";
        QTest::newRow("negative number") << "x >= -1.0 and x < 0"
                                         << "r4";
        QTest::newRow("date equal") << "D = '2020-01-01'"
                                    << "r1,r5";
        QTest::newRow("date before") << "D < '2020-01-01'"
                                     << "r4";
        // A date text given day first, as dd.mm.yyyy, is also read.
        QTest::newRow("date, day first") << "D >= '15.06.2021'"
                                         << "r2";
        // Text comparison is exact: capitals sort before 'a', so only "beta" is greater.
        QTest::newRow("text compared exactly") << "NAME > 'a'"
                                               << "r2";
        // Text compared with a number field is read as a number.
        QTest::newRow("number given as text") << "N = '2'"
                                              << "r2";
        QTest::newRow("any case, bracketed name") << "[NAME] = 'Gamma' AND n = 10"
                                                  << "r5";
        // A blank expression filters nothing out.
        QTest::newRow("blank") << "  "
                               << "r1,r2,r3,r4,r5";
        // containing ignores letter case and never matches a null.
        QTest::newRow("containing, any letter case") << "NAME containing 'A'"
                                                     << "r1,r2,r3,r5";
        QTest::newRow("containing inside a text") << "NAME CONTAINING 'amm'"
                                                  << "r5";
        QTest::newRow("containing a quote") << "NAME containing 'o''h'"
                                            << "r3";
        QTest::newRow("containing the whole text") << "[NAME] containing 'beta'"
                                                   << "r2";
        QTest::newRow("containing nothing matched") << "NAME containing 'kiel'"
                                                    << "";
        QTest::newRow("containing the empty text skips nulls") << "NAME containing ''"
                                                               << "r1,r2,r3,r5";
        // A whole number is searched as its digits, so only 10 contains '0'. Dates never match
        // containing.
        QTest::newRow("whole number as its digits") << "N containing '0'"
                                                    << "r5";
        QTest::newRow("date never contains") << "D containing '2020'"
                                             << "";
        // r4's null NAME fails containing, so "not" turns it true. Every other name holds an 'a'
        // in some case.
        QTest::newRow("not containing keeps nulls") << "not (NAME containing 'a')"
                                                    << "r4";
    }
    void filters() {
        QFETCH(QString, expression);
        QFETCH(QString, ids);
        TMemTable table;
        Define(table);
        table.Open();
        FillFilterRows(table);
        table.SetFilter(expression);
        table.SetFiltered(true);
        QCOMPARE(Ids(table), ids);
        table.SetFiltered(false);
        QCOMPARE(table.RecordCount(), 5);
    }

    // The filter is applied again as records are added and edited. r6 with N 7 shows, r7 with N 0
    // is hidden, and r2 disappears once its N becomes -5.
    void filterFollowsEditing() {
        TMemTable table;
        Define(table);
        table.Open();
        FillFilterRows(table);
        table.SetFilter("N >= 2");
        table.SetFiltered(true);
        QCOMPARE(Ids(table), QStringLiteral("r2,r4,r5"));
        Add(table, {"r6", "new", 7});
        Add(table, {"r7", "hidden", 0});
        table.First();
        table.Edit();
        table.SetValue("N", -5); // r2 leaves the view
        table.Post();
        QCOMPARE(Ids(table), QStringLiteral("r4,r5,r6"));
        table.SetRecNo(1);
        table.Insert();
        table.SetValue("ID", "r8");
        table.SetValue("N", 3);
        table.Post();
        // The insert goes before visible row 1 (r5), and the cursor stays on the new row at 1.
        QCOMPARE(Ids(table), QStringLiteral("r4,r8,r5,r6"));
        QCOMPARE(table.RecNo(), 1);
        table.Delete();
        QCOMPARE(Ids(table), QStringLiteral("r4,r5,r6"));
        table.SetFiltered(false);
        // The deleted r8 is gone from the full set as well.
        QCOMPARE(Ids(table), QStringLiteral("r1,r2,r3,r4,r5,r6,r7"));
    }

    void malformedFilterRaises_data() {
        QTest::addColumn<QString>("expression");
        QTest::newRow("missing value") << "ID = ";
        QTest::newRow("empty list") << "ID in ()";
        QTest::newRow("unclosed list") << "ID in ('a'";
        QTest::newRow("list without comma") << "ID in ('a' 'b')";
        QTest::newRow("unclosed parenthesis") << "(ID = 'a'";
        QTest::newRow("unclosed quote") << "ID = 'a";
        QTest::newRow("two values") << "ID = 'a' 'b'";
        QTest::newRow("starts with and") << "and ID = 'a'";
        QTest::newRow("ends with or") << "ID = 'a' or";
        QTest::newRow("double equals") << "ID == 'a'";
        QTest::newRow("bang alone") << "ID ! 'a'";
        QTest::newRow("is without null") << "ID is 'a'";
        QTest::newRow("containing without a value") << "NAME containing";
        QTest::newRow("lone not") << "not";
        QTest::newRow("stray character") << "ID = #";
        QTest::newRow("unclosed bracket") << "[ID = 'a'";
        // A thousand nested parentheses must be refused with the same error as any other malformed
        // expression.
        QTest::newRow("too deep") << QString(1000, QLatin1Char('(')) + "ID = 'a'" +
                                         QString(1000, QLatin1Char(')'));
    }
    // A refused expression must leave the previous filter and its view in place. The message must
    // quote the refused text.
    void malformedFilterRaises() {
        QFETCH(QString, expression);
        TMemTable table;
        Define(table);
        table.Open();
        FillFilterRows(table);
        table.SetFilter("N = 1");
        table.SetFiltered(true);
        try {
            table.SetFilter(expression);
            QFAIL("no failure");
        } catch (const EError& e) {
            QCOMPARE(e.ClassName(), QStringLiteral("EDatabaseError"));
            QVERIFY2(e.Message().contains(expression), qPrintable(e.Message()));
        }
        QCOMPARE(table.Filter(), QStringLiteral("N = 1"));
        QCOMPARE(Ids(table), QStringLiteral("r1"));
    }

    // The field name is checked only when the filter is applied. When that fails, Filtered stays
    // false and all rows stay visible.
    void filterOnUnknownFieldRaisesWhenApplied() {
        TMemTable table;
        Define(table);
        table.Open();
        FillFilterRows(table);
        table.SetFilter("NOPE = 1"); // not applied yet
        try {
            table.SetFiltered(true);
            QFAIL("no failure");
        } catch (const EError& e) {
            QCOMPARE(e.Message(), QStringLiteral("Field 'NOPE' not found"));
        }
        QVERIFY(!table.Filtered());
        QCOMPARE(table.RecordCount(), 5);
    }

    void notifies_data() {
        QTest::addColumn<QString>("operation");
        // Signals are listed in the order they are emitted. "|" marks the point between the inner
        // and the outer EnableControls.
        QTest::addColumn<QString>("emitted"); // name(argument) in order
        QTest::newRow("append") << "append"
                                << "RowInserted(3) CursorMoved(3)";
        QTest::newRow("insert") << "insert"
                                << "RowInserted(1) CursorMoved(1)";
        QTest::newRow("edit") << "edit"
                              << "RowChanged(1)";
        QTest::newRow("delete") << "delete"
                                << "RowRemoved(1)";
        QTest::newRow("sort") << "sort"
                              << "Reset()";
        QTest::newRow("filter") << "filter"
                                << "Reset()";
        QTest::newRow("empty") << "empty"
                               << "Reset()";
        QTest::newRow("close") << "close"
                               << "Reset()";
        QTest::newRow("move") << "move"
                              << "CursorMoved(2)";
        QTest::newRow("while disabled, then enabled") << "disabled"
                                                      << "Reset()";
        QTest::newRow("nested disabling") << "nested"
                                          << "| Reset()";
    }
    void notifies() {
        QFETCH(QString, operation);
        QFETCH(QString, emitted);
        TMemTable table;
        Define(table);
        table.Open();
        for (const char* id : {"a", "b", "c"})
            Add(table, {id, "x", 1});
        // The cursor starts on row 1 (b), so the expected arguments are counted from there: append
        // adds row 3, insert goes in at 1, and Next moves to 2.
        table.SetRecNo(1);
        QStringList seen;
        connect(&table, &TMemTable::Reset, this, [&] { seen << "Reset()"; });
        connect(&table, &TMemTable::RowInserted, this,
                [&](int r) { seen << QStringLiteral("RowInserted(%1)").arg(r); });
        connect(&table, &TMemTable::RowRemoved, this,
                [&](int r) { seen << QStringLiteral("RowRemoved(%1)").arg(r); });
        connect(&table, &TMemTable::RowChanged, this,
                [&](int r) { seen << QStringLiteral("RowChanged(%1)").arg(r); });
        connect(&table, &TMemTable::CursorMoved, this,
                [&](int r) { seen << QStringLiteral("CursorMoved(%1)").arg(r); });
        if (operation == "append")
            Add(table, {"d"});
        if (operation == "insert") {
            table.Insert();
            table.SetValue("ID", "x");
            table.Post();
        }
        if (operation == "edit") {
            // SetValue on a browsed record starts editing it without a call to Edit. Posting then
            // emits only RowChanged, because the cursor does not move.
            table.SetValue("NAME", "changed");
            table.Post();
        }
        // After Delete the cursor stays at row 1, so only RowRemoved is emitted.
        if (operation == "delete")
            table.Delete();
        if (operation == "sort")
            table.SortOnFields({"ID"});
        if (operation == "filter") {
            table.SetFilter("ID = 'a'");
            table.SetFiltered(true);
        }
        if (operation == "empty")
            table.EmptyTable();
        if (operation == "close")
            table.Close();
        if (operation == "move")
            table.Next();
        // While controls are disabled, no signal is emitted for the add, delete and sort. Only the
        // outermost EnableControls emits one Reset.
        if (operation == "disabled" || operation == "nested") {
            table.DisableControls();
            if (operation == "nested")
                table.DisableControls();
            Add(table, {"d"});
            table.Delete();
            table.SortOnFields({"ID"}, true, true);
            table.EnableControls();
            if (operation == "nested") {
                QVERIFY(table.ControlsDisabled());
                seen << "|";
                table.EnableControls();
            }
            QVERIFY(!table.ControlsDisabled());
        }
        QCOMPARE(seen.join(QLatin1Char(' ')), emitted);
    }

    void modelFollowsTheTable() {
        TMemTable table;
        Define(table);
        TMemTableModel model(&table);
        // The tester checks the model's consistency at every change signal and fails the test
        // through QtTest.
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Before Open the model has no rows, but its columns already follow the field definitions.
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(model.columnCount(), 7);
        QCOMPARE(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("N"));
        table.Open();
        FillFilterRows(table);
        QCOMPARE(model.rowCount(), 5);
        QCOMPARE(model.data(model.index(0, 5)), QVariant(QDate(2020, 1, 1)));
        QCOMPARE(model.data(model.index(1, 1), Qt::EditRole), QVariant("beta"));
        // Row 2 is r3, whose N is null, so the cell's data is an invalid QVariant.
        QVERIFY(!model.data(model.index(2, 2)).isValid()); // null
        table.SetRecNo(2);
        table.Insert();
        table.SetValue("ID", "new");
        table.Post();
        QCOMPARE(model.rowCount(), 6);
        QCOMPARE(model.data(model.index(2, 0)).toString(), QStringLiteral("new"));
        table.SetRecNo(0);
        // Deleting r1 moves the cursor onto r2, now row 0. SetValue then edits that record.
        table.Delete();
        table.SetValue("NAME", "renamed");
        table.Post();
        QCOMPARE(model.data(model.index(0, 1)).toString(), QStringLiteral("renamed"));
        table.SortOnFields({"ID"}, true, true);
        // Falling order by ID puts r5 first. The new row sorts last, since 'n' comes before 'r'.
        QCOMPARE(model.data(model.index(0, 0)).toString(), QStringLiteral("r5"));
        table.SetFilter("FLAG");
        table.SetFiltered(true);
        // Only r4 has FLAG true: r1 is deleted and the new row's FLAG is null.
        QCOMPARE(model.rowCount(), 1);
        table.Close();
        QCOMPARE(model.rowCount(), 0);
    }

    // In Copy mode the query's columns replace the table's own definitions, so OLD disappears and
    // the table is opened with the data. The filter set before loading is kept and takes effect
    // once Filtered is switched on.
    void copiesAQueryWithItsColumns() {
        TTestDatabase fixture;
        TDatabase& db = fixture.Database();
        FillCharts(db);
        TQuery query(db, db.ReadTransaction(), "SELECT * FROM CHARTS ORDER BY ID");
        query.ExecQuery();
        TMemTable table;
        table.AddFieldDef("OLD", ftInteger);
        table.SetFilter("SCALE > 0");
        table.LoadFromQuery(query, TMemTable::TLoadMode::Copy);
        // The columns arrive with the types and sizes that the package's
        // CHARTS table declares, in its order.
        const QStringList expected = {"ID 1 21",
                                      "PREFIX 1 21",
                                      "NUMBER 3 0",
                                      "SUFFIX 1 33",
                                      "CAPTION 1 256",
                                      "FOLIO 1 21",
                                      "SCALE 3 0",
                                      "LLAT 6 0",
                                      "LLNG 6 0",
                                      "RLAT 6 0",
                                      "RLNG 6 0",
                                      "TERMINATED 5 0",
                                      "TERMINATION_DATE 9 0",
                                      "PREVIOUS 16 0",
                                      "PRESETED 5 0",
                                      "VISIBLE 5 0",
                                      "UPDNUM 25 0"};
        QStringList defs;
        for (int i = 0; i < table.FieldDefCount(); ++i) {
            const TMemFieldDef& def = table.FieldDef(i);
            // FieldNo counts from 1. Size enters the comparison only for string fields; other
            // types show 0.
            QCOMPARE(def.FieldNo, i + 1);
            defs << QStringLiteral("%1 %2 %3")
                        .arg(def.Name)
                        .arg(int(def.DataType))
                        .arg(def.DataType == ftString ? def.Size : 0);
        }
        QCOMPARE(defs, expected);
        QVERIFY(table.Active());
        QCOMPARE(table.RecordCount(), 2);
        table.First();
        QCOMPARE(table.AsString("CAPTION"), QStringLiteral("Финский залив"));
        QCOMPARE(table.AsString("PREVIOUS"), QStringLiteral("Издание 2019 года"));
        QCOMPARE(table.Value("TERMINATED"), QVariant(true));
        QCOMPARE(table.Value("TERMINATION_DATE"), QVariant(QDate(2021, 3, 4)));
        QCOMPARE(table.Value("UPDNUM"), QVariant(qint64(9000000000LL)));
        QCOMPARE(table.Value("LLAT"), QVariant(59.5));
        table.Next();
        QVERIFY(table.IsNull("PREVIOUS"));
        QCOMPARE(table.Value("PRESETED"), QVariant(false)); // the column's default
        // C2 has no SCALE and fails SCALE > 0, so only C1 stays visible.
        table.SetFiltered(true);
        QCOMPARE(table.RecordCount(), 1);
    }

    // Append matches query columns to table fields by name, through the aliases. UNUSED has no
    // field and is skipped, and the existing row "old" is kept.
    void appendsAQueryByColumnNames() {
        TTestDatabase fixture;
        TDatabase& db = fixture.Database();
        FillCharts(db);
        TQuery query(db, db.ReadTransaction(),
                     "SELECT ID, NUMBER AS N, CAPTION AS NAME, 'extra' AS UNUSED, UPDNUM AS X "
                     "FROM CHARTS ORDER BY ID");
        query.ExecQuery();
        TMemTable table;
        Define(table);
        table.Open();
        Add(table, {"old", "kept"});
        QStringList hooked;
        table.SetAssignFieldValue(
            [&](const TMemFieldDef& field, TQuery& q, int column, const QVariant& value) {
                hooked << QStringLiteral("%1<-%2").arg(field.Name, q.FieldDef(column).Name);
                return field.Name == "NAME" ? QVariant(value.toString().toUpper()) : value;
            });
        table.LoadFromQuery(query, TMemTable::TLoadMode::Append);
        QCOMPARE(Ids(table), QStringLiteral("old,C1,C2"));
        QCOMPARE(table.FieldDefCount(), 7);
        // UPDNUM's 9000000000 goes into the float field X as 9e9. M gets no column and stays null.
        QCOMPARE(table.RecordValue(1, table.FieldIndex("N")), QVariant(5011));
        QCOMPARE(table.RecordValue(1, table.FieldIndex("NAME")), QVariant("ФИНСКИЙ ЗАЛИВ"));
        QCOMPARE(table.RecordValue(1, table.FieldIndex("X")), QVariant(9e9));
        QVERIFY(!table.RecordValue(1, table.FieldIndex("M")).isValid());
        QCOMPARE(table.RecordValue(2, table.FieldIndex("NAME")), QVariant("SECOND"));
        // The hook runs once per matched column, in query column order, with UNUSED skipped: 4 per
        // row, 8 for the two rows.
        QCOMPARE(hooked.mid(0, 4), QStringList({"ID<-ID", "N<-N", "NAME<-NAME", "X<-X"}));
        QCOMPARE(hooked.size(), 8);
    }

    // Filling stops before the next record once the process is asked to
    // stop, keeping the records read.
    void fillingStopsWhenInterrupted() {
        TTestDatabase fixture;
        TDatabase& db = fixture.Database();
        FillCharts(db);
        TQuery query(db, db.ReadTransaction(), "SELECT ID FROM CHARTS ORDER BY ID");
        query.ExecQuery();
        TMemTable table;
        // The hook asks for cancellation while the first record is being filled. The load then
        // raises TException "Interrupted." before the second record and keeps C1.
        table.SetAssignFieldValue([](const TMemFieldDef&, TQuery&, int, const QVariant& value) {
            TCancellation::Request();
            return value;
        });
        QString failure;
        try {
            table.LoadFromQuery(query, TMemTable::TLoadMode::Copy);
        } catch (const TException& e) {
            failure = e.Message();
        }
        // The flag is cleared before the comparisons, so a failed comparison cannot leave it set
        // for later tests.
        TCancellation::Clear();
        QCOMPARE(failure, QStringLiteral("Interrupted."));
        QCOMPARE(Ids(table), QStringLiteral("C1"));
    }

    void sortsAndFilters100000RecordsQuickly() {
        TMemTable table;
        Define(table);
        table.Open();
        // Disabling controls while filling keeps signals out of the 100000 appends.
        table.DisableControls();
        for (int i = 0; i < 100000; ++i) {
            table.Append();
            table.SetValue(0, QStringLiteral("ID%1").arg(i));
            table.SetValue(1, QStringLiteral("Name %1").arg((i * 7919) % 1000));
            table.SetValue(2, (i * 31) % 5000);
            table.SetValue(3, i % 97);
            table.SetValue(4, double(i % 1013) / 7.0);
            table.SetValue(5, QDate(2000, 1, 1).addDays(i % 3000));
            table.Post();
        }
        table.EnableControls();
        QElapsedTimer timer;
        timer.start();
        table.SortOnFields({"NAME", "N", "D"}, true, false);
        const qint64 sortMs = timer.elapsed();
        table.SetFilter("N >= M and NAME in ('Name 1','Name 2','Name 3','Name 500') or X < 1");
        table.SetFiltered(true);
        const qint64 totalMs = timer.elapsed();
        qInfo("100000 records: sort %lld ms, sort and filter %lld ms", sortMs, totalMs);
        // The 2000 ms limit covers the sort together with the filter.
        QVERIFY2(totalMs < 2000, qPrintable(QStringLiteral("%1 ms").arg(totalMs)));
        // The result is right as well as fast.
        int expected = 0;
        // Recounts with the same formulas used to fill the table. "and" binds tighter than "or",
        // as in the filter.
        for (int i = 0; i < 100000; ++i) {
            const int name = (i * 7919) % 1000;
            const bool listed = name == 1 || name == 2 || name == 3 || name == 500;
            if ((((i * 31) % 5000) >= i % 97 && listed) || double(i % 1013) / 7.0 < 1)
                ++expected;
        }
        QCOMPARE(table.RecordCount(), expected);
        QString previous;
        int previousN = -1;
        for (int r = 0; r < table.RecordCount(); ++r) {
            const QString name = table.RecordValue(r, 1).toString();
            const int n = table.RecordValue(r, 2).toInt();
            // Names must rise without regard to case, or stay equal while N does not fall.
            // previous starts empty, which compares below any name.
            QVERIFY(previous.compare(name, Qt::CaseInsensitive) < 0 ||
                    (previous == name && previousN <= n));
            previous = name;
            previousN = n;
        }
    }
};

VENDRA_REGISTER_TEST(TMemTableTest)
#include "tst_memtable.moc"
