// The package loader window driven through its slots: the summary of a
// loaded package, the status texts while a file loads and while a package is
// imported, and what the user sees when the dialog is cancelled, the file is
// damaged or cannot be opened, or the import fails.

#include "TScriptedDialogs.h"
#include "TTestDatabase.h"
#include "TTestFiles.h"
#include "TTestRegistry.h"

#include "diag/TExceptionInfo.h"
#include "exchange/TJEPackage.h"
#include "exchange/ui/TfmImporter.h"
#include "platform/sql/TDatabase.h"
#include "platform/sql/TQuery.h"
#include "platform/sql/TTransaction.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <sys/stat.h>

namespace {

using TWeekYear = QPair<int, int>;

// What a test package holds. Every admiralty row gets one caption, every
// issue belongs to the first admiralty, and the notes are spread over the
// issues.
struct TContent {
    // SQL texts the package carries as pre-filters. The window counts them in the summary and
    // shows each in FilterDetails, and a failing one makes the import fail.
    QStringList PreFilters;
    QStringList PostFilters;
    // One admiralty row per caption, in this order; Fill gives the i-th caption the ID ADMi.
    QStringList Captions;
    // Each pair is (week, year) of one issue; Fill stores the first as NUMBER and the second as
    // YEAR, all under ADM0.
    QList<TWeekYear> Issues;
    // Number of note rows; Fill gives note i the issue i modulo the issue count, or ISS0 when
    // there are no issues.
    int Notes = 0;

    // Counts table rows only, filters excluded, which is what the tests compare with the package's
    // TotalRecordCount and the import's progress total. Example: 1 caption, 9 issues and 240 notes
    // give 250.
    int Rows() const { return int(Captions.size() + Issues.size()) + Notes; }
};

// A package of rows rows in the three tables admiralties, issues and notes.
TContent ContentOfRows(int rows) {
    TContent content;
    // Any positive count gets exactly one admiralty; for zero the package stays empty, because the
    // loop and the note count both see Rows() already at 0.
    if (rows > 0)
        content.Captions << QStringLiteral("Admiralty of %1 rows").arg(rows);
    // Adds at most nine issues, weeks 1 to 9 of 2016, stopping once the total reaches rows.
    // Example: rows = 5 gives the caption plus weeks 1 to 4 and no notes.
    for (int week = 1; week <= 9 && content.Rows() < rows; ++week)
        content.Issues << TWeekYear(week, 2016);
    // The rest becomes notes, so Rows() equals rows afterwards for any rows of zero or more.
    // Example: rows = 250 gives 1 + 9 + 240.
    content.Notes = rows - content.Rows();
    return content;
}

// Replaces whatever the package held with content: it opens the tables, sets both filter lists,
// then writes admiralties, issues and notes in that order. Issues and notes only name IDs created
// earlier in this function.
void Fill(TJEPackage& package, const TContent& content) {
    package.Clear();
    // Each table in TableOrder is opened before rows are appended; tables that are already active
    // are left as they are.
    for (int kind : TJEPackage::TableOrder())
        if (!package.Table(kind).Active())
            package.Table(kind).Open();
    package.PreFilters() = content.PreFilters;
    package.PostFilters() = content.PostFilters;
    // IDs run ADM0, ADM1, ...; UPDNUM counts from 1, and every row is visible and not preset.
    TMemDataSet& admiralties = package.Admiralties();
    for (int i = 0; i < content.Captions.size(); ++i) {
        admiralties.Append();
        admiralties.SetValue("ID", QStringLiteral("ADM%1").arg(i));
        admiralties.SetValue("CAPTION", content.Captions.at(i));
        admiralties.SetValue("PRESETED", false);
        admiralties.SetValue("VISIBLE", true);
        admiralties.SetValue("UPDNUM", i + 1);
        admiralties.Post();
    }
    TMemDataSet& issues = package.Issues();
    // Every issue names ADM0, which exists whenever ContentOfRows made the content, since it adds
    // the caption before any issue.
    for (int i = 0; i < content.Issues.size(); ++i) {
        issues.Append();
        issues.SetValue("ID", QStringLiteral("ISS%1").arg(i));
        issues.SetValue("NUMBER", content.Issues.at(i).first);
        issues.SetValue("YEAR", content.Issues.at(i).second);
        issues.SetValue("ADMIRALTY", QStringLiteral("ADM0"));
        issues.SetValue("VISIBLE", true);
        issues.SetValue("UPDNUM", 100 + i);
        issues.Post();
    }
    TMemDataSet& notes = package.Notes();
    // Notes are numbered "1", "2", ... as text and spread round-robin. With 9 issues, index 9
    // (NUMBER "10") goes back to ISS0.
    for (int i = 0; i < content.Notes; ++i) {
        notes.Append();
        notes.SetValue("ID", QStringLiteral("NOTE%1").arg(i));
        notes.SetValue("NUMBER", QString::number(i + 1));
        // The empty-issues guard avoids a modulo by zero. ContentOfRows adds notes only after all
        // nine issues, so the guard matters only for content built by hand.
        notes.SetValue("ISSUE", QStringLiteral("ISS%1").arg(
                                    content.Issues.isEmpty() ? 0 : i % content.Issues.size()));
        // CANCELED is stored as a null value for every note.
        notes.SetValue("CANCELED", QVariant());
        notes.SetValue("UPDNUM", 1000 + i);
        notes.Post();
    }
}

// Builds a package from content in a fresh TJEPackage and saves it under name in dir, returning
// the full path; the file goes away with dir.
QString WritePackage(const QTemporaryDir& dir, const QString& name, const TContent& content) {
    TJEPackage package;
    Fill(package, content);
    const QString file = dir.filePath(name);
    package.SaveToFile(file);
    return file;
}

// The four summary lines as the window shows them, each ended by a line end.
QString SummaryText(const QStringList& lines) {
    // Every line, the last included, ends with '\n'; an empty list gives an empty string.
    QString text;
    for (const QString& line : lines)
        text += line + QLatin1Char('\n');
    return text;
}

// The summary shown for a package with no filters and no rows; the damage tests use it to check
// that a failed load resets the view.
QString EmptySummary() {
    return SummaryText({QStringLiteral("Pre-filter count: 0"),
                        QStringLiteral("Post-filter count: 0"), QStringLiteral("Admiralties: "),
                        QStringLiteral("Issues: ")});
}

// The messages of an exception chain, outermost first.
QStringList Chain(std::exception_ptr exc) {
    return TExceptionInfo::Messages(exc);
}

// Runs action and returns the message chain of whatever it throws, or an empty list when it
// returns normally. catch (...) takes any exception, and the failure is swallowed so the test can
// still inspect the window afterwards.
template <typename Action> QStringList FailureOf(Action action) {
    try {
        action();
    } catch (...) {
        return Chain(std::current_exception());
    }
    return {};
}

// Records every text the status line takes while the package reports, read
// after the window's own handler ran; a repeated text is recorded once.
class TStatusRecorder {
  public:
    // FLast starts at the status already showing, so that text is not recorded; only changes after
    // construction count.
    explicit TStatusRecorder(TfmImporter& window)
        : FWindow(window), FLast(window.StatusLine->text()) {
        // The six handlers present now are wrapped in place, so the window must already have set
        // its handlers. The recorder must also outlive every event the package raises while
        // wrapped.
        TJEPackage& package = window.Package();
        Wrap(package.OnStreamLoad);
        Wrap(package.OnImportToDb);
        Wrap(package.OnStreamLoadSuccess);
        Wrap(package.OnStreamLoadFail);
        Wrap(package.OnImportToDbSuccess);
        Wrap(package.OnImportToDbFailed);
    }

    // Status texts in the order they appeared, consecutive repeats dropped.
    QStringList Texts;
    QList<bool> ImportEnabled; // btnImport's state at each recorded text

  private:
    // Runs after the window's own handler, so it reads the text that handler just set. Only the
    // last recorded text is compared, so a text that returns after another is recorded again.
    // Example: A, A, B, A records A, B, A.
    void Note() {
        const QString text = FWindow.StatusLine->text();
        if (text == FLast)
            return;
        Texts << text;
        ImportEnabled << FWindow.btnImport->isEnabled();
        FLast = text;
    }
    void Wrap(TJEPackage::TOnProcess& handler) {
        // The old handler is captured by value as inner before the assignment overwrites handler,
        // then called ahead of Note.
        handler = [this, inner = handler](TJEPackage* sender, qint32 num, qint32 count) {
            inner(sender, num, count);
            Note();
        };
    }
    // The same wrapping for the handlers that receive only the sender.
    void Wrap(TJEPackage::TNotifyEvent& handler) {
        handler = [this, inner = handler](TJEPackage* sender) {
            inner(sender);
            Note();
        };
    }

    // Held by reference, so the window must outlive the recorder.
    TfmImporter& FWindow;
    QString FLast;
};

qint64 CountRows(TDatabase& db, const QString& table) {
    // table is pasted into the SQL text, so callers pass only fixed table names.
    TQuery query(db, db.ReadTransaction(), QStringLiteral("SELECT COUNT(*) FROM %1").arg(table));
    const qint64 count = query.ExecScalar().toLongLong();
    // Commits the read transaction after each count, so every call ends with it closed.
    db.ReadTransaction().Commit();
    return count;
}

// Loads a file through the window as the user does.
void LoadThroughWindow(TfmImporter& window, TScriptedDialogs& dialogs, const QString& file) {
    // The scripted dialogs answer the next file dialog with this name. With nothing queued the
    // dialog counts as cancelled, which cancelChangesNothing relies on.
    dialogs.FileNames.enqueue(file);
    window.btnLoadFromFileClick();
}

// Damages applied to the bytes of a valid package file.
QByteArray Damage(QByteArray bytes, const QString& how) {
    // Each damage starts from the bytes of a valid package. The cases below read a little-endian
    // 32-bit part count at offset 0 and the first part's 32-bit size at offset 4.
    if (how == QLatin1String("empty"))
        return {};
    if (how == QLatin1String("half"))
        return bytes.left(bytes.size() / 2);
    if (how == QLatin1String("three bytes"))
        return bytes.left(3);
    if (how == QLatin1String("one part more announced")) {
        // Announces one part more than the file holds, so the file ends before the last announced
        // part.
        qToLittleEndian<qint32>(qFromLittleEndian<qint32>(bytes.constData()) + 1, bytes.data());
        return bytes;
    }
    if (how == QLatin1String("part size beyond the end")) {
        // Gives the first part a size far larger than any test file, so its end lies beyond the
        // file's end.
        qToLittleEndian<qint32>(0x7FFFFFF0, bytes.data() + 4);
        return bytes;
    }
    if (how == QLatin1String("part size below 4")) {
        // A size of 2 is smaller than the 4 bytes that the table case below counts inside a part's
        // size.
        qToLittleEndian<qint32>(2, bytes.data() + 4);
        return bytes;
    }
    if (how == QLatin1String("table bytes overwritten")) {
        // The first part is a table (the package has no pre-filter): its
        // payload starts after the count, the size and the type.
        const qint32 size = qFromLittleEndian<qint32>(bytes.constData() + 4);
        // The payload runs from offset 12 for size - 4 bytes, because the size also covers the
        // 4-byte type. Example: size 100 fills bytes 12 to 107 with 0xFF. The count, size and type
        // stay intact, so only the table data itself is damaged.
        for (qint32 i = 12; i < 12 + size - 4; ++i)
            bytes[i] = char(0xFF);
        return bytes;
    }
    // Aborts the whole run on a name no branch knows, so a mistyped data row cannot pass as
    // another damage.
    qFatal("unknown damage %s", qPrintable(how));
}

} // namespace

// Drives TfmImporter directly through its click slots with scripted dialogs. Each test writes its
// packages into a temporary folder and, where it imports, uses a fresh test database.
class TImporterTest : public QObject {
    Q_OBJECT

  private slots:
    // A new window has only loading enabled, no status text and no database. SetDataBase hands the
    // database to the window's package as well.
    void startsEmpty() {
        TScriptedDialogs dialogs;
        TfmImporter window(nullptr);
        QCOMPARE(window.windowTitle(), QStringLiteral("JEP file loader..."));
        QVERIFY(!window.btnImport->isEnabled());
        QVERIFY(window.btnLoadFromFile->isEnabled());
        QCOMPARE(window.StatusLine->text(), QString());
        QCOMPARE(window.DataBase(), nullptr);
        TTestDatabase db;
        window.SetDataBase(&db.Database());
        QCOMPARE(window.DataBase(), &db.Database());
        QCOMPARE(window.Package().DataBase(), &db.Database());
    }

    // The summary: filter counts, admiralty captions in table order, and the
    // issues sorted by year and then week (numerically), each item followed
    // by "; ".
    void summary_data() {
        // Columns: the package's filters, captions and (week, year) issues, and the four summary
        // lines expected.
        QTest::addColumn<QStringList>("preFilters");
        QTest::addColumn<QStringList>("postFilters");
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<QList<TWeekYear>>("issues");
        QTest::addColumn<QStringList>("lines");

        // Issues given out of order come back as 52/2015, 1/2016, 2/2016, because the year decides
        // first.
        QTest::newRow("one pre-filter, A and B, three issues over a year end")
            << QStringList{QStringLiteral("DELETE FROM NOTE_REFS WHERE 1 = 0")} << QStringList()
            << QStringList{QStringLiteral("A"), QStringLiteral("B")}
            << QList<TWeekYear>{{2, 2016}, {1, 2016}, {52, 2015}}
            << QStringList{QStringLiteral("Pre-filter count: 1"),
                           QStringLiteral("Post-filter count: 0"),
                           QStringLiteral("Admiralties: A; B; "),
                           QStringLiteral("Issues: 52/2015; 1/2016; 2/2016; ")};
        QTest::newRow("empty package")
            << QStringList() << QStringList() << QStringList() << QList<TWeekYear>()
            << QStringList{QStringLiteral("Pre-filter count: 0"),
                           QStringLiteral("Post-filter count: 0"), QStringLiteral("Admiralties: "),
                           QStringLiteral("Issues: ")};
        // Weeks compare as numbers: 9/2016 comes before 10/2016, which a text sort of the week
        // would reverse.
        QTest::newRow("captions keep table order, weeks sort as numbers")
            << QStringList{QStringLiteral("SELECT 1 FROM RDB$DATABASE"),
                           QStringLiteral("SELECT 2 FROM RDB$DATABASE")}
            << QStringList{QStringLiteral("SELECT 3 FROM RDB$DATABASE"),
                           QStringLiteral("SELECT 4 FROM RDB$DATABASE"),
                           QStringLiteral("SELECT 5 FROM RDB$DATABASE")}
            << QStringList{QStringLiteral("Zulu"), QStringLiteral("Alpha"), QStringLiteral("Mike")}
            << QList<TWeekYear>{{10, 2016}, {9, 2016}, {1, 2017}, {53, 2015}, {2, 2016}}
            << QStringList{QStringLiteral("Pre-filter count: 2"),
                           QStringLiteral("Post-filter count: 3"),
                           QStringLiteral("Admiralties: Zulu; Alpha; Mike; "),
                           QStringLiteral("Issues: 53/2015; 2/2016; 9/2016; 10/2016; 1/2017; ")};
        QTest::newRow("post-filter only, admiralties without issues")
            << QStringList() << QStringList{QStringLiteral("SELECT 1 FROM RDB$DATABASE")}
            << QStringList{QStringLiteral("Hydrographic Office")} << QList<TWeekYear>()
            << QStringList{QStringLiteral("Pre-filter count: 0"),
                           QStringLiteral("Post-filter count: 1"),
                           QStringLiteral("Admiralties: Hydrographic Office; "),
                           QStringLiteral("Issues: ")};
    }
    void summary() {
        QFETCH(QStringList, preFilters);
        QFETCH(QStringList, postFilters);
        QFETCH(QStringList, captions);
        QFETCH(QList<TWeekYear>, issues);
        QFETCH(QStringList, lines);
        QTemporaryDir dir;
        TContent content;
        content.PreFilters = preFilters;
        content.PostFilters = postFilters;
        content.Captions = captions;
        content.Issues = issues;
        const QString file = WritePackage(dir, QStringLiteral("summary.jep"), content);
        TScriptedDialogs dialogs;
        TfmImporter window(nullptr);

        LoadThroughWindow(window, dialogs, file);

        // The whole summary is compared as one text, line ends included.
        QCOMPARE(window.Information->toPlainText(), SummaryText(lines));
        // Exactly one file dialog was shown, with this title.
        QCOMPARE(dialogs.FileDialogTitles, QStringList{QStringLiteral("Select JEP file...")});
        // The issues table stays sorted by year and week.
        TMemDataSet& table = window.Package().Issues();
        QCOMPARE(table.RecordCount(), int(issues.size()));
        // The key is YEAR * 100 + NUMBER and must strictly increase from 0. Example: 53/2015 gives
        // 201553 and 2/2016 gives 201602. This ordering holds because every week used is below
        // 100.
        int previousKey = 0;
        for (table.First(); !table.Eof(); table.Next()) {
            const int key = table.AsInteger(QStringLiteral("YEAR")) * 100 +
                            table.AsInteger(QStringLiteral("NUMBER"));
            QVERIFY2(key > previousKey, qPrintable(QString::number(key)));
            previousKey = key;
        }
    }

    // The SQL of every filter is shown before the import runs it: each under
    // its caption, an empty line between two; the view is hidden and empty
    // for a package without filters, and after a file that failed to load.
    void filterDetails_data() {
        QTest::addColumn<QStringList>("preFilters");
        QTest::addColumn<QStringList>("postFilters");
        QTest::addColumn<QString>("details");

        QTest::newRow("a pre-filter that empties every collection")
            << QStringList{QStringLiteral("DELETE FROM COLLECTION_REFS")} << QStringList()
            << QStringLiteral("Pre-filter 1:\nDELETE FROM COLLECTION_REFS");
        QTest::newRow("two pre-filters and a post-filter of two lines")
            << QStringList{QStringLiteral("DELETE FROM COLLECTION_REFS"),
                           QStringLiteral("DELETE FROM COLLECTIONS")}
            << QStringList{QStringLiteral("UPDATE CHARTS SET VISIBLE = 0\n WHERE SCALE > 0")}
            << QStringLiteral("Pre-filter 1:\nDELETE FROM COLLECTION_REFS\n\n"
                              "Pre-filter 2:\nDELETE FROM COLLECTIONS\n\n"
                              "Post-filter 1:\nUPDATE CHARTS SET VISIBLE = 0\n WHERE SCALE > 0");
        // Without filters the expected text is empty, so the view is also expected to be hidden.
        QTest::newRow("no filters") << QStringList() << QStringList() << QString();
    }
    void filterDetails() {
        QFETCH(QStringList, preFilters);
        QFETCH(QStringList, postFilters);
        QFETCH(QString, details);
        QTemporaryDir dir;
        // Five rows: one admiralty and four issues, no notes.
        TContent content = ContentOfRows(5);
        content.PreFilters = preFilters;
        content.PostFilters = postFilters;
        const QString file = WritePackage(dir, QStringLiteral("filters.jep"), content);
        const QString bad = dir.filePath(QStringLiteral("bad.jep"));
        // The second file holds the first half of the valid one, so loading it fails right after a
        // successful load.
        QVERIFY(WriteFile(bad, Damage(ReadAll(file), QStringLiteral("half"))));
        TScriptedDialogs dialogs;
        TfmImporter window(nullptr);
        QCOMPARE(window.findChild<QPlainTextEdit*>(QStringLiteral("FilterDetails")),
                 window.FilterDetails);
        QVERIFY(window.FilterDetails->isReadOnly());
        QVERIFY(window.FilterDetails->isHidden());

        LoadThroughWindow(window, dialogs, file);

        QVERIFY(window.btnImport->isEnabled());
        QCOMPARE(window.FilterDetails->toPlainText(), details);
        QCOMPARE(window.FilterDetails->isHidden(), details.isEmpty());
        // The failure is swallowed; only the view's state afterwards is checked.
        FailureOf([&] { LoadThroughWindow(window, dialogs, bad); });
        QCOMPARE(window.FilterDetails->toPlainText(), QString());
        QVERIFY(window.FilterDetails->isHidden());
    }

    // Loading shows "Loading from file part N of COUNT" for every part,
    // counting from 0, then the success text, and enables the import.
    void loadStatus_data() {
        QTest::addColumn<int>("preFilters");
        QTest::addColumn<int>("postFilters");

        // The part count is 7 plus both filter counts: 1 + 1 gives nine.
        QTest::newRow("nine parts") << 1 << 1;
        QTest::newRow("seven parts, tables only") << 0 << 0;
        QTest::newRow("twelve parts") << 3 << 2;
    }
    void loadStatus() {
        QFETCH(int, preFilters);
        QFETCH(int, postFilters);
        QTemporaryDir dir;
        // Twenty rows: 1 admiralty, 9 issues and 10 notes.
        TContent content = ContentOfRows(20);
        for (int i = 0; i < preFilters; ++i)
            content.PreFilters << QStringLiteral("SELECT %1 FROM RDB$DATABASE").arg(i);
        for (int i = 0; i < postFilters; ++i)
            content.PostFilters << QStringLiteral("SELECT %1 FROM RDB$DATABASE").arg(i);
        const QString file = WritePackage(dir, QStringLiteral("parts.jep"), content);
        const int parts = 7 + preFilters + postFilters;
        // The file's leading little-endian count must equal the expected parts before the window's
        // texts are checked against it.
        QCOMPARE(qFromLittleEndian<qint32>(ReadAll(file).constData()), parts);
        TScriptedDialogs dialogs;
        TfmImporter window(nullptr);
        // Built after the window, so the window's handlers get wrapped, and before the load, so
        // every load text is recorded.
        TStatusRecorder recorder(window);

        LoadThroughWindow(window, dialogs, file);

        QStringList expected;
        // Parts are numbered 0 to parts - 1 against a total of parts; with nine parts the last one
        // reads "part 8 of 9".
        for (int part = 0; part < parts; ++part)
            expected << QStringLiteral("Loading from file part %1 of %2").arg(part).arg(parts);
        expected << QStringLiteral("JEP file loaded successful!");
        QCOMPARE(recorder.Texts, expected);
        QCOMPARE(recorder.Texts.first(),
                 QStringLiteral("Loading from file part 0 of %1").arg(parts));
        QCOMPARE(window.StatusLine->text(), QStringLiteral("JEP file loaded successful!"));
        // The import waits for the whole file.
        QVERIFY(!recorder.ImportEnabled.first());
        QVERIFY(recorder.ImportEnabled.last());
        QVERIFY(window.btnImport->isEnabled());
        // The loaded package holds exactly the rows written, filters not counted.
        QCOMPARE(window.Package().TotalRecordCount(), content.Rows());
        QCOMPARE(window.Package().PreFilters().size(), preFilters);
        QCOMPARE(window.Package().PostFilters().size(), postFilters);
    }

    // Importing shows the progress at every hundredth row, then the outcome;
    // the rows are in the database and the import can run again.
    void importStatus_data() {
        QTest::addColumn<int>("rows");

        QTest::newRow("250 rows") << 250;
        QTest::newRow("99 rows") << 99;
        QTest::newRow("100 rows") << 100;
        QTest::newRow("301 rows") << 301;
        QTest::newRow("no rows") << 0;
    }
    void importStatus() {
        QFETCH(int, rows);
        QTemporaryDir dir;
        const TContent content = ContentOfRows(rows);
        QCOMPARE(content.Rows(), rows);
        const QString file = WritePackage(dir, QStringLiteral("rows.jep"), content);
        TTestDatabase db;
        TScriptedDialogs dialogs;
        TfmImporter window(nullptr);
        window.SetDataBase(&db.Database());
        LoadThroughWindow(window, dialogs, file);
        // Read before the import, which must leave the summary unchanged.
        const QString information = window.Information->toPlainText();
        // Made after the load, so only the import's texts are recorded.
        TStatusRecorder recorder(window);

        window.btnImportClick();

        QStringList expected;
        // One progress text per full hundred rows: 250 gives 100/250 and 200/250, 100 gives
        // 100/100, and 99 or 0 give none. The success text always ends the list.
        for (int done = 100; done <= rows; done += 100)
            expected << QStringLiteral("Import records: %1/%2").arg(done).arg(rows);
        expected << QStringLiteral("Package successful loaded to database!");
        QCOMPARE(recorder.Texts, expected);
        QVERIFY(window.btnImport->isEnabled());
        QCOMPARE(CountRows(db.Database(), QStringLiteral("ADMIRALTIES")),
                 qint64(content.Captions.size()));
        QCOMPARE(CountRows(db.Database(), QStringLiteral("ISSUES")), qint64(content.Issues.size()));
        QCOMPARE(CountRows(db.Database(), QStringLiteral("NOTES")), qint64(content.Notes));
        QCOMPARE(window.Information->toPlainText(), information);
        // The same package imports again over its own rows.
        window.btnImportClick();
        QCOMPARE(window.StatusLine->text(),
                 QStringLiteral("Package successful loaded to database!"));
        // The second import succeeds and leaves the NOTES count as it was, so the rows are not
        // duplicated.
        QCOMPARE(CountRows(db.Database(), QStringLiteral("NOTES")), qint64(content.Notes));
    }

    // Cancelling the file dialog changes nothing, the status line included.
    void cancelChangesNothing_data() {
        QTest::addColumn<bool>("loadedBefore");

        QTest::newRow("fresh window") << false;
        QTest::newRow("package loaded") << true;
    }
    void cancelChangesNothing() {
        QFETCH(bool, loadedBefore);
        QTemporaryDir dir;
        // Twelve rows (1 admiralty, 9 issues, 2 notes) plus one pre-filter, so a loaded package
        // differs visibly from a fresh window.
        TContent content = ContentOfRows(12);
        content.PreFilters << QStringLiteral("SELECT 1 FROM RDB$DATABASE");
        const QString file = WritePackage(dir, QStringLiteral("before.jep"), content);
        TScriptedDialogs dialogs;
        TfmImporter window(nullptr);
        if (loadedBefore)
            LoadThroughWindow(window, dialogs, file);
        const QString status = window.StatusLine->text();
        const QString information = window.Information->toPlainText();
        const bool importEnabled = window.btnImport->isEnabled();
        const int rows = window.Package().TotalRecordCount();
        TStatusRecorder recorder(window);
        // Cleared so only the dialog of the cancelled click is counted.
        dialogs.FileDialogTitles.clear();

        window.btnLoadFromFileClick(); // no file name queued: the dialog is cancelled

        QCOMPARE(dialogs.FileDialogTitles, QStringList{QStringLiteral("Select JEP file...")});
        QCOMPARE(recorder.Texts, QStringList());
        QCOMPARE(window.StatusLine->text(), status);
        QCOMPARE(window.Information->toPlainText(), information);
        QCOMPARE(window.btnImport->isEnabled(), importEnabled);
        QCOMPARE(window.Package().TotalRecordCount(), rows);
        QCOMPARE(window.Package().PreFilters().size(), loadedBefore ? 1 : 0);
        // Cancelling shows no message.
        QCOMPARE(dialogs.Messages.size(), 0);
    }

    // A damaged file: the package reached its reader, so the status line
    // shows the failure and the summary is that of an empty package; the
    // error names the file and the import is disabled.
    void damagedFile_data() {
        QTest::addColumn<QString>("damage");

        // Each damage name serves both as the row name and as the argument passed to Damage.
        for (const char* damage :
             {"empty", "three bytes", "half", "one part more announced", "part size beyond the end",
              "part size below 4", "table bytes overwritten"})
            QTest::newRow(damage) << QString::fromLatin1(damage);
    }
    void damagedFile() {
        QFETCH(QString, damage);
        QTemporaryDir dir;
        // Forty rows: 1 admiralty, 9 issues and 30 notes.
        const QString good = WritePackage(dir, QStringLiteral("good.jep"), ContentOfRows(40));
        const QString bad = dir.filePath(QStringLiteral("damaged file.jep"));
        QVERIFY(WriteFile(bad, Damage(ReadAll(good), damage)));
        TScriptedDialogs dialogs;
        TfmImporter window(nullptr);
        // A valid load first, so the empty summary and the disabled import can only come from the
        // failed load.
        LoadThroughWindow(window, dialogs, good);
        QVERIFY(window.btnImport->isEnabled());
        QVERIFY(window.Information->toPlainText() != EmptySummary());
        TStatusRecorder recorder(window);

        const QStringList chain = FailureOf([&] { LoadThroughWindow(window, dialogs, bad); });

        // At least the outer load message and one cause below it; the whole chain is printed if
        // not.
        QVERIFY2(chain.size() >= 2, qPrintable(chain.join(QLatin1Char('|'))));
        // The outer message names the damaged file's full path.
        QCOMPARE(chain.first(), QStringLiteral("Loading data from file [%1] are failed!").arg(bad));
        QCOMPARE(window.StatusLine->text(), QStringLiteral("JEP file load failed!"));
        QCOMPARE(recorder.Texts.last(), QStringLiteral("JEP file load failed!"));
        QVERIFY(!recorder.Texts.contains(QStringLiteral("JEP file loaded successful!")));
        QCOMPARE(window.Information->toPlainText(), EmptySummary());
        QVERIFY(!window.btnImport->isEnabled());
        QCOMPARE(window.Package().TotalRecordCount(), 0);
    }

    // A file that cannot be opened: the same error, the status line and the
    // summary keep what they showed, and the import is disabled.
    void unopenableFile_data() {
        QTest::addColumn<QString>("path"); // %T: the test's folder
        QTest::addColumn<bool>("loadedBefore");

        QTest::newRow("missing file after a load") << QStringLiteral("%T/no such file.jep") << true;
        QTest::newRow("missing folder, fresh window")
            << QStringLiteral("%T/absent/package.jep") << false;
        QTest::newRow("a folder after a load") << QStringLiteral("%T/folder.jep") << true;
        QTest::newRow("a named pipe with no writer after a load")
            << QStringLiteral("%T/pipe.jep") << true;
        QTest::newRow("a device giving bytes without end, fresh window")
            << QStringLiteral("/dev/zero") << false;
    }
    void unopenableFile() {
        QFETCH(QString, path);
        QFETCH(bool, loadedBefore);
        QTemporaryDir dir;
        // A folder and a named pipe in the test's folder provide the paths that are not regular
        // files; mkfifo returns 0 on success.
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder.jep")));
        QCOMPARE(
            ::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("pipe.jep"))).constData(), 0600),
            0);
        // Puts the temporary folder's path in place of %T; "/dev/zero" has no %T and stays as it
        // is.
        path.replace(QStringLiteral("%T"), dir.path());
        const QString good = WritePackage(dir, QStringLiteral("good.jep"), ContentOfRows(40));
        TScriptedDialogs dialogs;
        TfmImporter window(nullptr);
        if (loadedBefore)
            LoadThroughWindow(window, dialogs, good);
        const QString status = window.StatusLine->text();
        const QString information = window.Information->toPlainText();
        TStatusRecorder recorder(window);

        const QStringList chain = FailureOf([&] { LoadThroughWindow(window, dialogs, path); });

        QVERIFY2(chain.size() >= 2, qPrintable(chain.join(QLatin1Char('|'))));
        QCOMPARE(chain.first(),
                 QStringLiteral("Loading data from file [%1] are failed!").arg(path));
        // The second message in the chain also names the path.
        QVERIFY2(chain.at(1).contains(path), qPrintable(chain.at(1)));
        // The package never raised an event, so no status text was recorded.
        QCOMPARE(recorder.Texts, QStringList());
        QCOMPARE(window.StatusLine->text(), status);
        QCOMPARE(window.Information->toPlainText(), information);
        // Import is disabled and the package is empty even when a good package was loaded before.
        QVERIFY(!window.btnImport->isEnabled());
        QCOMPARE(window.Package().TotalRecordCount(), 0);
    }

    // A failing import: the status line reports the restored database when
    // the transaction had started, the error is raised with the package's
    // failure as its cause, nothing stays in the database, and the import
    // stays enabled.
    void failingImport_data() {
        // how picks the failure, transactionStarted says whether the status reports a restore, and
        // cause is a message expected below the outermost one.
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("transactionStarted");
        QTest::addColumn<QString>("cause"); // a message further down the chain

        QTest::newRow("post-filter on a missing table")
            << QStringLiteral("post-filter") << true
            << QStringLiteral("Execution of package filter script are failed!");
        QTest::newRow("pre-filter on a missing table")
            << QStringLiteral("pre-filter") << true
            << QStringLiteral("Execution of package filter script are failed!");
        QTest::newRow("edition of a missing chart")
            << QStringLiteral("edition") << true
            << QStringLiteral("Import table [EDITIONS] are failed!");
        QTest::newRow("no database") << QStringLiteral("no database") << false
                                     << QStringLiteral("Database connection is not setted!");
        QTest::newRow("closed database") << QStringLiteral("closed database") << false
                                         << QStringLiteral("Database connection closed!");
        QTest::newRow("another write transaction open")
            << QStringLiteral("busy") << false
            << QStringLiteral("Other update transaction are opened!");
    }
    void failingImport() {
        QFETCH(QString, how);
        QFETCH(bool, transactionStarted);
        QFETCH(QString, cause);
        QTemporaryDir dir;
        TContent content = ContentOfRows(150);
        if (how == QLatin1String("post-filter"))
            content.PostFilters << QStringLiteral("DELETE FROM NO_SUCH_TABLE");
        if (how == QLatin1String("pre-filter"))
            content.PreFilters << QStringLiteral("DELETE FROM NO_SUCH_TABLE");
        TJEPackage source;
        Fill(source, content);
        // An edition whose CHART names no chart in the test database.
        if (how == QLatin1String("edition")) {
            source.Editions().Append();
            source.Editions().SetValue("ID", QStringLiteral("E1"));
            source.Editions().SetValue("CHART", QStringLiteral("NO-SUCH-CHART"));
            source.Editions().SetValue("PUBLISHED", QDate(2016, 3, 1));
            source.Editions().SetValue("UPDNUM", 7);
            source.Editions().Post();
        }
        const QString file = dir.filePath(QStringLiteral("failing.jep"));
        source.SaveToFile(file);
        TTestDatabase db;
        TScriptedDialogs dialogs;
        TfmImporter window(nullptr);
        // The "no database" case leaves the window without one.
        if (how != QLatin1String("no database"))
            window.SetDataBase(&db.Database());
        LoadThroughWindow(window, dialogs, file);
        const QString loadedStatus = window.StatusLine->text();
        const QString information = window.Information->toPlainText();
        // The closed and busy states are set up after the load, so only the import meets them.
        if (how == QLatin1String("closed database"))
            db.Database().Close();
        if (how == QLatin1String("busy"))
            db.Database().WriteTransaction().StartTransaction();

        const QStringList chain = FailureOf([&] { window.btnImportClick(); });

        QVERIFY2(chain.size() >= 2, qPrintable(chain.join(QLatin1Char('|'))));
        QCOMPARE(chain.first(), QStringLiteral("Import to database failed!"));
        // cause may sit anywhere below the outermost message.
        QVERIFY2(chain.mid(1).contains(cause), qPrintable(chain.join(QLatin1Char('|'))));
        // Without a started transaction the status line keeps the text the load left.
        QCOMPARE(window.StatusLine->text(),
                 transactionStarted
                     ? QStringLiteral("Package load failed, database state restored!")
                     : loadedStatus);
        QVERIFY(window.btnImport->isEnabled());
        QCOMPARE(window.Information->toPlainText(), information);
        // The package keeps all its rows after a failed import, the edition included.
        QCOMPARE(window.Package().TotalRecordCount(), source.TotalRecordCount());
        TDatabase& check = db.Database();
        // The busy case's open write transaction is rolled back and a closed database reopened, so
        // the counts below can run.
        if (how == QLatin1String("busy"))
            check.WriteTransaction().Rollback();
        if (!check.Connected())
            check.Open();
        // Every table, EDITIONS included, must be empty: nothing from the failed import remains.
        for (const QString& table : {QStringLiteral("ADMIRALTIES"), QStringLiteral("ISSUES"),
                                     QStringLiteral("NOTES"), QStringLiteral("EDITIONS")})
            QCOMPARE(CountRows(check, table), qint64(0));
    }

    // After a failed import the same package imports once the cause is gone.
    void importAgainAfterFailure() {
        QTemporaryDir dir;
        const TContent content = ContentOfRows(120);
        const QString file = WritePackage(dir, QStringLiteral("again.jep"), content);
        TTestDatabase db;
        TScriptedDialogs dialogs;
        TfmImporter window(nullptr);
        LoadThroughWindow(window, dialogs, file);
        // No database is set yet, so this import fails. value(0) gives an empty string when
        // nothing was thrown, so the compare fails rather than reading past an empty list.
        QCOMPARE(FailureOf([&] { window.btnImportClick(); }).value(0),
                 QStringLiteral("Import to database failed!"));
        QVERIFY(window.btnImport->isEnabled());

        // Setting the database removes the cause; the package already loaded is imported without
        // loading it again.
        window.SetDataBase(&db.Database());
        window.btnImportClick();

        QCOMPARE(window.StatusLine->text(),
                 QStringLiteral("Package successful loaded to database!"));
        QCOMPARE(CountRows(db.Database(), QStringLiteral("NOTES")), qint64(content.Notes));
    }
};

VENDRA_REGISTER_TEST(TImporterTest)

#include "tst_importer.moc"
