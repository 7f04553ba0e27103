/*
 * Each row of rowState_data fills a TJournalStates::TRowValues with a notices list, a corrected-to
 * text, the row's issue year and two edition dates. rowState then requires StateOf to give the
 * listed state, NameOf to give the listed name and ColorOf to give the listed red, green and blue
 * values. The rows fall into three groups: both dates equal, the dates differing, and no on-board
 * date at all.
 */
#include "TTestRegistry.h"

#include "journal/TJournalState.h"

#include <QTest>

// Registering TJournalState as a metatype lets it be a QTest column and be fetched with QFETCH.
Q_DECLARE_METATYPE(TJournalState)

namespace {

// The two edition dates the rows pass as on-board and published; equal dates stand for the same
// edition on board as the notices'.
const QDate kOld(2010, 3, 1);
const QDate kNew(2016, 1, 13);

} // namespace

// The colour of a journal row: green when the chart is corrected at least to
// the row's last notice, then the edition on board against the edition of the
// notices (older: yellow, newer: red), and grey without an edition on board.
class TJournalStateTest : public QObject {
    Q_OBJECT

  private slots:
    void rowState_data() {
        QTest::addColumn<QString>("notes");
        QTest::addColumn<QString>("correctedTo");
        QTest::addColumn<int>("issueYear");
        QTest::addColumn<QDate>("onBoard");
        QTest::addColumn<QDate>("published");
        QTest::addColumn<TJournalState>("state");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QList<int>>("rgb");

        // Expected colours as red, green and blue components, in the order rowState builds from
        // ColorOf.
        const QList<int> white{255, 255, 255}, green{99, 222, 119}, yellow{253, 255, 195},
            red{251, 184, 184}, grey{215, 215, 215};
        // Same edition on board as the notices'.
        QTest::newRow("corrected to 45/2016, last notice 44 of 2016")
            << "12/3; 44/7; "
            << "45/2016" << 2016 << kOld << kOld << TJournalState::Green << "green" << green;
        // Equality counts as corrected: last notice 45 against corrected-to 45, both of 2016.
        QTest::newRow("corrected to exactly the last notice")
            << "12/3; 45/7; "
            << "45/2016" << 2016 << kOld << kOld << TJournalState::Green << "green" << green;
        // Notice 46 lies past corrected-to 45 of the same year, so the row is not corrected and,
        // with the same edition, stays white.
        QTest::newRow("corrected to 45/2016, last notice 46 of 2016")
            << "46/7; "
            << "45/2016" << 2016 << kOld << kOld << TJournalState::White << "white" << white;
        // A corrected-to year later than the row's issue year gives green although 900 is greater
        // than 45.
        QTest::newRow("corrected to 45/2016, row of 2015")
            << "120/50; 900/52; "
            << "45/2016" << 2015 << kOld << kOld << TJournalState::Green << "green" << green;
        // The reverse of the case above: corrected-to of 2015 on a row of 2016 stays white
        // although 900 is greater than 3.
        QTest::newRow("corrected to a notice of an earlier year")
            << "3/2; "
            << "900/2015" << 2016 << kOld << kOld << TJournalState::White << "white" << white;
        // The "(T)" prefix is ignored: 88 against 90 gives green.
        QTest::newRow("prefixed last notice compares by its number")
            << "12/1; (T)88/4; "
            << "(T)90/2016" << 2016 << kOld << kOld << TJournalState::Green << "green" << green;
        // An empty corrected-to text on the same edition gives white.
        QTest::newRow("never corrected")
            << "44/7; "
            << "" << 2016 << kOld << kOld << TJournalState::White << "white" << white;
        // An empty notices list gives white even when a corrected-to text is present.
        QTest::newRow("notices without digits")
            << ""
            << "45/2016" << 2016 << kOld << kOld << TJournalState::White << "white" << white;
        // Another edition on board.
        QTest::newRow("older edition on board, even when corrected")
            << "44/7; "
            << "99/2099" << 2016 << kOld << kNew << TJournalState::Yellow << "yellow" << yellow;
        // A differing edition outranks correction: corrected to exactly 44/2016, yet red.
        QTest::newRow("newer edition on board")
            << "44/7; "
            << "44/2016" << 2016 << kNew << kOld << TJournalState::Red << "red" << red;
        // One day's difference between the dates is enough for red.
        QTest::newRow("newer on board a day later")
            << "44/7; "
            << "" << 2016 << kOld.addDays(1) << kOld << TJournalState::Red << "red" << red;
        // A null published date with a valid on-board date gives red.
        QTest::newRow("notices older than every edition")
            << "44/7; "
            << " 44/2016" << 2016 << kOld << QDate() << TJournalState::Red << "red" << red;
        // No edition on board.
        QTest::newRow("no edition on board, notices of an edition")
            << "44/7; "
            << "" << 2016 << QDate() << kOld << TJournalState::Grey << "grey" << grey;
        // Without an on-board date the row is grey, whether corrected or not.
        QTest::newRow("no edition on board, corrected")
            << "44/7; "
            << "45/2016" << 2016 << QDate() << kOld << TJournalState::Grey << "grey" << grey;
        // Grey also when both dates are null.
        QTest::newRow("no edition on board and none that old")
            << "44/7; "
            << "45/2016" << 2016 << QDate() << QDate() << TJournalState::Grey << "grey" << grey;
    }
    void rowState() {
        QFETCH(QString, notes);
        QFETCH(QString, correctedTo);
        QFETCH(int, issueYear);
        QFETCH(QDate, onBoard);
        QFETCH(QDate, published);
        QFETCH(TJournalState, state);
        QFETCH(QString, name);
        QFETCH(QList<int>, rgb);
        // Only these five fields are set; the other fields of TRowValues keep their defaults.
        TJournalStates::TRowValues row;
        row.NotesList = notes;
        row.CorrectedTo = correctedTo;
        row.IssueYear = issueYear;
        row.OnBoard = onBoard;
        row.ChartPublished = published;
        const TJournalState got = TJournalStates::StateOf(row);
        // The name is compared before the enum value, so a failure reports readable names.
        QCOMPARE(TJournalStates::NameOf(got), name);
        QCOMPARE(got, state);
        const TRgb colour = TJournalStates::ColorOf(got);
        // The braces keep the initializer's commas from splitting the QCOMPARE macro's arguments.
        QCOMPARE((QList<int>{colour.Red, colour.Green, colour.Blue}), rgb);
    }
};

VENDRA_REGISTER_TEST(TJournalStateTest)
#include "tst_journalstate.moc"
