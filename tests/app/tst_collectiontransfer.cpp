// The Collection menu's import and export commands: the chooser and file
// dialogs they show, the file they write, what they store, their messages,
// and that they leave the window as it was.

#include "TJournalWindowFixture.h"
#include "TScriptedDialogs.h"
#include "TTestRegistry.h"

#include "TMainWindowParts.h"
#include "app/TfrmMain.h"
#include "collection/TCollection.h"
#include "collection/ui/TCollectionCommands.h"
#include "collection/ui/TfmSelectCollection.h"
#include "diag/TExceptionInfo.h"

#include <QDir>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

// "Collection A" carries C100 with its edition; "Collection B" carries
// C100 without an edition and C101 corrected to a notice.
void SeedCollections(TJournalWindowFixture& fixture) {
    TJournalFixture& journal = fixture.Journal;
    const QString folio = journal.AddFolio(1);
    const QString chart = journal.AddChart(100, folio);
    const QString other = journal.AddChart(101, folio);
    const QString edition = journal.AddEdition(chart, QDate(2015, 6, 3));
    journal.Import();
    journal.OnBoard("A", chart, edition);
    journal.OnBoard("B", chart, "");
    journal.OnBoard("B", other, "", "N7");
}

// What a collection file holds, as "id|caption" and "id/number/edition/
// correctedto" lines.
QStringList FileContent(const QString& fileName) {
    // Loading fills the id, caption and charts; for collection "B" the lines read "B|Collection
    // B", "C100/100//", "C101/101//N7", with empty edition and corrected-to fields leaving
    // adjacent slashes.
    TCollection collection(nullptr);
    collection.LoadFromFile(fileName);
    QStringList lines{collection.Id() + QLatin1Char('|') + collection.Caption()};
    for (const auto& chart : collection.Charts())
        lines << QStringList{chart->Id, chart->Number, chart->Edition, chart->CorrectedTo}.join(
            QLatin1Char('/'));
    return lines;
}

// Each reference of a collection as "chart/edition/correctedto", with NULL columns shown as "-" so
// they differ from empty text. Rows are ordered by chart, which keeps comparisons stable; for the
// seeded "B" the result is {"C100/-/-", "C101/-/N7"}.
QStringList Refs(TDatabase& db, const QString& collection) {
    TQuery query(
        db, db.ReadTransaction(),
        QStringLiteral("SELECT CHART, COALESCE(EDITION, '-'), COALESCE(CORRECTED_TO, '-') FROM "
                       "COLLECTION_REFS WHERE COLLECTION = '%1' ORDER BY CHART")
            .arg(collection));
    QStringList refs;
    for (query.ExecQuery(); !query.Eof(); query.Next())
        refs << QStringList{query.Value(0).toString(), query.Value(1).toString(),
                            query.Value(2).toString()}
                    .join('/');
    return refs;
}

// The texts of the messages shown, each a plain message with an OK button
// (anything else is marked).
QStringList Texts(const TScriptedDialogs& dialogs) {
    QStringList texts;
    for (const auto& shown : dialogs.Messages) {
        const bool plain =
            shown.Type == TMsgDlgType::mtCustom && shown.Buttons == TMsgDlgButtons(mbOK);
        // The prefix makes a confirmation or an error dialog fail the comparison while still
        // showing its text.
        texts << (plain ? shown.Text : QStringLiteral("<not a plain message> ") + shown.Text);
    }
    return texts;
}

// The chooser step: picks the row and presses OK, or presses Cancel when
// row is negative.
TModalScript::Step Choose(int row) {
    // The step runs when a modal dialog opens; a failed QVERIFY or QCOMPARE returns only from this
    // lambda, so no button is pressed after it.
    return [row](QDialog* dialog) {
        auto* chooser = qobject_cast<TfmSelectCollection*>(dialog);
        QVERIFY(chooser);
        QCOMPARE(chooser->windowTitle(), QStringLiteral("Select collection..."));
        if (row < 0) {
            QTest::mouseClick(chooser->CancelBtn, Qt::LeftButton);
            return;
        }
        // Row 0 is "Collection A" and row 1 is "Collection B", as the proposed file names checked
        // in exportCollection show.
        chooser->Selection->setCurrentRow(row);
        QTest::mouseClick(chooser->OKBtn, Qt::LeftButton);
    };
}

// Connected, no collection open, nothing loaded into the journal.
void VerifyUntouched(TfrmMain& w) {
    QVERIFY(w.Collection().isEmpty());
    QVERIFY(!w.IsCollectionOpen());
    QVERIFY(!w.IsJournalOpen());
    QCOMPARE(w.windowTitle(), QStringLiteral("Vendra"));
}

} // namespace

// Qt Test runs each private slot as a case; a slot with a matching "_data" slot runs once for each
// row added there.
class TCollectionTransferCommandsTest : public QObject {
    Q_OBJECT

  private slots:
    // Export: chooser, save dialog proposing the caption, the file (".xml"
    // added when missing, an existing file replaced without a question) and
    // the message naming the collection. Cancelling either dialog does
    // nothing.
    void exportCollection_data() {
        QTest::addColumn<int>("row");         // -1: chooser cancelled
        QTest::addColumn<QString>("answer");  // file dialog answer; empty: cancelled
        QTest::addColumn<QString>("written"); // file expected; empty: none
        QTest::addColumn<QStringList>("content");
        QTest::addColumn<QStringList>("messages");

        // The expected content of collection B's file, shared by two rows.
        const QStringList b = {"B|Collection B", "C100/100//", "C101/101//N7"};
        QTest::newRow("name without extension")
            << 1 << "fleet"
            << "fleet.xml" << b << QStringList{"Collection \"Collection B\" successful exported!"};
        // The listing must hold "fleet.Xml" alone, so a mixed-case ".Xml" counts as the extension
        // and nothing is appended.
        QTest::newRow("name ending in .Xml")
            << 0 << "fleet.Xml"
            << "fleet.Xml" << QStringList{"A|Collection A", "C100/100/E100-20150603/"}
            << QStringList{"Collection \"Collection A\" successful exported!"};
        // "old.xml" is made beforehand with 5000 'x' bytes; reading it back as collection B proves
        // it was overwritten, and the single success message proves no question was asked.
        QTest::newRow("existing file replaced without a question")
            << 1 << "old.xml"
            << "old.xml" << b << QStringList{"Collection \"Collection B\" successful exported!"};
        // The answer is queued but the file dialog never opens, so no file dialog title is
        // recorded.
        QTest::newRow("chooser cancelled") << -1 << "fleet"
                                           << "" << QStringList() << QStringList();
        QTest::newRow("file dialog cancelled") << 1 << ""
                                               << "" << QStringList() << QStringList();
    }
    void exportCollection() {
        QFETCH(int, row);
        QFETCH(QString, answer);
        QFETCH(QString, written);
        QFETCH(QStringList, content);
        QFETCH(QStringList, messages);
        TJournalWindowFixture fixture;
        SeedCollections(fixture);
        auto w = fixture.Connected();
        // The directory and every file in it are removed when the test returns.
        QTemporaryDir dir;
        QFile old(dir.filePath(QStringLiteral("old.xml")));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(5000, 'x'));
        old.close();
        TScriptedDialogs dialogs;
        if (!answer.isEmpty())
            dialogs.FileNames.enqueue(dir.filePath(answer));
        // One step for the chooser; the checks below require it to have run and no other modal
        // dialog to have appeared.
        TModalScript script({Choose(row)});

        // Triggering returns only after the command's dialogs are answered, so every check below
        // sees the finished command.
        Action(*w, "mmExpCollection")->trigger();

        QCOMPARE(script.Unexpected, QStringList());
        QCOMPARE(script.Left(), 0);
        if (row < 0) {
            QCOMPARE(dialogs.FileDialogTitles, QStringList());
        } else {
            QCOMPARE(dialogs.FileDialogFilters, QStringList{"Chart collection|*.xml"});
            QCOMPARE(dialogs.ProposedFileNames,
                     QStringList{row == 0 ? "Collection A" : "Collection B"});
        }
        // "old.xml" is always present. When it is also the written file, removeDuplicates keeps a
        // single entry; e.g. "fleet" gives {"fleet.xml", "old.xml"}. Sorting matches the
        // QDir::Name order of the listing.
        QStringList files{"old.xml"};
        if (!written.isEmpty()) {
            QCOMPARE(FileContent(dir.filePath(written)), content);
            files << written;
        }
        files.removeDuplicates();
        files.sort();
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files, QDir::Name), files);
        QCOMPARE(Texts(dialogs), messages);
        VerifyUntouched(*w);
    }

    // Export of a collection deleted after the chooser listed it fails and
    // writes nothing.
    void exportOfVanishedCollection() {
        TJournalWindowFixture fixture;
        SeedCollections(fixture);
        auto w = fixture.Connected();
        QTemporaryDir dir;
        TScriptedDialogs dialogs;
        dialogs.FileNames.enqueue(dir.filePath(QStringLiteral("fleet")));
        // The step chooses A and, once OK is pressed, deletes A through a second fixture on the
        // window's database, before the command reads the collection.
        TModalScript script({[&](QDialog* dialog) {
            Choose(0)(dialog);
            TJournalFixture(w->Database())
                .Execute(QStringLiteral("DELETE FROM COLLECTIONS WHERE ID = 'A'"));
        }});
        QString failure;
        try {
            // The handler is called directly so that its exception reaches this catch.
            Commands<TCollectionCommands>(*w).mmExpCollectionClick();
        } catch (...) {
            failure = TExceptionInfo(std::current_exception()).Message();
        }
        QCOMPARE(failure, QStringLiteral("Loading collection from db failed!"));
        // Nothing is written, not even an empty file.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList());
        QCOMPARE(Texts(dialogs), QStringList());
    }

    // Import: the open dialog with its title and filter, the file merged
    // into the stored collection, the message; the window and its journal
    // are not touched. Cancelling does nothing.
    void importCollection_data() {
        QTest::addColumn<bool>("choose");
        QTest::addColumn<QStringList>("refsOfB");
        QTest::addColumn<QStringList>("messages");

        // The file's C100 replaces the stored edition and corrected-to value, C102 is added, and
        // C101, which the file does not name, keeps N7.
        QTest::newRow("merged into the stored collection")
            << true << QStringList{"C100/E100-20150603/N9", "C101/-/N7", "C102/-/-"}
            << QStringList{"Collection successful imported!"};
        // Cancelling leaves B exactly as seeded.
        QTest::newRow("cancelled")
            << false << QStringList{"C100/-/-", "C101/-/N7"} << QStringList();
    }
    void importCollection() {
        QFETCH(bool, choose);
        QFETCH(QStringList, refsOfB);
        QFETCH(QStringList, messages);
        TJournalWindowFixture fixture;
        SeedCollections(fixture);
        auto w = fixture.Connected();
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("in.xml"));
        // The input file is written by TCollection itself, so it has the structure the import
        // reads.
        TCollection incoming(nullptr);
        incoming.SetId(QStringLiteral("B"));
        incoming.SetCaption(QStringLiteral("Collection B"));
        incoming.Charts().push_back(
            std::make_unique<TChartInfo>("C100", "100", "E100-20150603", "N9"));
        incoming.Charts().push_back(std::make_unique<TChartInfo>("C102", "102", "", ""));
        incoming.SaveToFile(file);
        TScriptedDialogs dialogs;
        if (choose)
            dialogs.FileNames.enqueue(file);
        // An empty script records any modal dialog in Seen; import must show no chooser.
        TModalScript script;

        Action(*w, "mmImpCollection")->trigger();

        QCOMPARE(script.Seen, QStringList());
        // The title and filter are checked in both rows, because the open dialog is shown even
        // when it is cancelled.
        QCOMPARE(dialogs.FileDialogTitles, QStringList{"Select collection file..."});
        QCOMPARE(dialogs.FileDialogFilters, QStringList{"Chart collection|*.xml"});
        QCOMPARE(Refs(w->Database(), QStringLiteral("B")), refsOfB);
        // Collection A must be unchanged: only the collection named in the file ("B") receives the
        // refs.
        QCOMPARE(Refs(w->Database(), QStringLiteral("A")), QStringList{"C100/E100-20150603/-"});
        QCOMPARE(Texts(dialogs), messages);
        VerifyUntouched(*w);
    }

    // A refused file or a busy write transaction: the chain the top level
    // shows and logs, no message of success, nothing stored.
    void importFailure_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("busy");
        QTest::addColumn<QStringList>("chain");

        // The chart node lacks its attributes, so the chain holds the outer message and then the
        // cause, which names node 1.
        QTest::newRow("wrong structure")
            << QByteArray("<collection><identifier>B</identifier><caption/><charts><chart "
                          "id=\"C9\"/></charts>"
                          "</collection>")
            << false
            << QStringList{"XML structure are wrong!",
                           "Chart node 1 has no \"correctedto\" attribute."};
        // The file is well formed; only the busy write transaction makes the import fail, through
        // two wrapping messages.
        QTest::newRow("write transaction busy")
            << QByteArray("<collection><identifier>B</identifier><caption/><charts><chart "
                          "id=\"C9\" number=\"\" "
                          "correctedto=\"\" edition=\"\"/></charts></collection>")
            << true
            << QStringList{"Chart collection import failed!", "Chart collection import failed!",
                           "Updating data transaction already in used! Pls, try later!"};
    }
    void importFailure() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, busy);
        QFETCH(QStringList, chain);
        TJournalWindowFixture fixture;
        SeedCollections(fixture);
        auto w = fixture.Connected();
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("in.xml"));
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        out.close();
        TScriptedDialogs dialogs;
        dialogs.FileNames.enqueue(file);
        // Opening the window's own write transaction first makes the import find it in use.
        if (busy)
            w->Database().WriteTransaction().StartTransaction();

        QStringList failure;
        try {
            Commands<TCollectionCommands>(*w).mmImpCollectionClick();
        } catch (...) {
            // Walks the chain from outer to inner: a TException gives its cause through Previous,
            // and any other exception ends the walk after its message.
            for (std::exception_ptr exc = std::current_exception(); exc;) {
                const TExceptionInfo info(exc);
                failure << info.Message();
                exc = info.IsTException() ? info.Previous() : nullptr;
            }
        }

        // The rollback comes before the comparisons, because a failing QCOMPARE returns from the
        // slot and would leave the transaction open.
        if (busy)
            w->Database().WriteTransaction().Rollback();
        QCOMPARE(failure, chain);
        QCOMPARE(Texts(dialogs), QStringList());
        // Both failures leave B as seeded, so nothing was stored.
        QCOMPARE(Refs(w->Database(), QStringLiteral("B")), QStringList({"C100/-/-", "C101/-/N7"}));
        VerifyUntouched(*w);
    }
};

VENDRA_REGISTER_TEST(TCollectionTransferCommandsTest)
#include "tst_collectiontransfer.moc"
