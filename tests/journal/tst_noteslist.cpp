/*
 * Data-driven checks of three TNotesList text functions that feed one another. SortNotesList
 * orders "number/second" entries by their number read as an integer, keeps equal numbers in their
 * order, and ends each entry with "; ". DeriveCorrectedTo takes the last entry of such a list and
 * puts the given year in place of its second number. ParseNoteRef splits the last entry of a list,
 * or a corrected-to text, into prefix, number and second number.
 */
#include "TTestRegistry.h"

#include "journal/TNotesList.h"

#include <QTest>

// The text rules of a notices list: number order, the corrected-to text of a
// list's last entry, and reading the last entry back.
class TNotesListTest : public QObject {
    Q_OBJECT

  private slots:
    void sortNotesList_data() {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("sorted");
        // The sort is stable: 45/3 stays before 45/2. The output always ends with "; ".
        QTest::newRow("equal numbers keep their order") << "120/7; 45/3; 45/2"
                                                        << "45/3; 45/2; 120/7; ";
        QTest::newRow("a prefix does not count") << "(T)88/4; 12/1"
                                                 << "12/1; (T)88/4; ";
        // Numeric order puts 9, 10, 100; text order would have put 100 first.
        QTest::newRow("numbers compare as numbers") << "100/1; 9/2; 10/3"
                                                    << "9/2; 10/3; 100/1; ";
        QTest::newRow("already in order, ends with a separator") << "12/5; 3/5; "
                                                                 << "3/5; 12/5; ";
        QTest::newRow("single entry") << "7/3"
                                      << "7/3; ";
        // Blanks alone also separate entries.
        QTest::newRow("entries separated by blanks only") << "3/1 2/1"
                                                          << "2/1; 3/1; ";
        // A Cyrillic letter before the number is skipped like the "(T)" prefix.
        QTest::newRow("a Cyrillic letter before the number")
            << QStringLiteral("Т12/3; 5/3") << QStringLiteral("5/3; Т12/3; ");
        // When no entry has digits the result is empty.
        QTest::newRow("numbers without digits") << "(T)/4; P/5"
                                                << "";
        QTest::newRow("empty") << ""
                               << "";
        // Entries without a slash give an empty result.
        QTest::newRow("no slash") << "12; 13"
                                  << "";
        // The caption is everything from where the match starts: an entry
        // without digits cannot match, and its separator goes to the next.
        QTest::newRow("entry without digits before another") << "(T)/5; 12/7"
                                                             << "; 12/7; ";
    }
    void sortNotesList() {
        QFETCH(QString, list);
        QFETCH(QString, sorted);
        QCOMPARE(TNotesList::SortNotesList(list), sorted);
    }

    // A long notice number without digits gives the expression many ways to
    // fail; the entries after it must still be found (its separator goes to
    // the next entry's caption, as above).
    void sortNotesListLongText_data() {
        QTest::addColumn<int>("letters");
        QTest::newRow("20 letters") << 20;
        QTest::newRow("40 letters") << 40;
        QTest::newRow("48 letters") << 48;
    }
    void sortNotesListLongText() {
        QFETCH(int, letters);
        // A word of only letters, so the first entry has no digits.
        const QString word = QString(letters, QLatin1Char('x'));
        const QString list = QStringLiteral("%1/5; 30/6; 20/7").arg(word);
        // The failed entry's "; " joins the caption of 30/6, so sorting 20 before 30 gives "20/7;
        // " followed by "; 30/6; ".
        QCOMPARE(TNotesList::SortNotesList(list), QStringLiteral("20/7; ; 30/6; "));
    }

    void deriveCorrectedTo_data() {
        QTest::addColumn<QString>("list");
        QTest::addColumn<int>("year");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("text");
        // The blank after the first separator stays in the last entry's caption, so the text
        // starts with a blank; the single-entry rows have none.
        QTest::newRow("two entries keep the blank after the separator")
            << "3/5; 12/5; " << 2016 << true << " 12/2016";
        QTest::newRow("one entry") << "12/5; " << 2016 << true << "12/2016";
        QTest::newRow("one entry without separator") << "12/5" << 2015 << true << "12/2015";
        // The last entry, 120/7, gives " 120/2015".
        QTest::newRow("three entries, last one counts")
            << "45/3; 45/2; 120/7; " << 2015 << true << " 120/2015";
        // The prefix stays in the text: (T)88/4 with 2017 gives " (T)88/2017".
        QTest::newRow("prefix kept") << "12/1; (T)88/4; " << 2017 << true << " (T)88/2017";
        // An empty or blank-only list has no last entry and returns false.
        QTest::newRow("empty list") << "" << 2016 << false << "";
        QTest::newRow("blanks only") << "   " << 2016 << false << "";
    }
    void deriveCorrectedTo() {
        QFETCH(QString, list);
        QFETCH(int, year);
        QFETCH(bool, ok);
        QFETCH(QString, text);
        QString result;
        QCOMPARE(TNotesList::DeriveCorrectedTo(list, year, result), ok);
        // On failure the result is not compared, so its content is left open.
        if (ok)
            QCOMPARE(result, text);
    }

    void parseNoteRef_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<qint64>("number");
        QTest::addColumn<qint64>("second");
        QTest::newRow("prefixed entry") << "(T)88/4" << true << "(T)" << qint64(88) << qint64(4);
        // Only the last entry is read; 12/1 is ignored.
        QTest::newRow("last entry wins")
            << "12/1; (T)88/4; " << true << "(T)" << qint64(88) << qint64(4);
        QTest::newRow("last of a sorted list")
            << "45/3; 45/2; 120/7; " << true << "" << qint64(120) << qint64(7);
        // DeriveCorrectedTo's output with its leading blank reads back, the year as the second
        // number.
        QTest::newRow("corrected-to text with a blank")
            << " 12/2016" << true << "" << qint64(12) << qint64(2016);
        QTest::newRow("lower-case prefix") << "(t)7/1" << true << "(t)" << qint64(7) << qint64(1);
        // Only a parenthesised prefix is reported; the letter "A" is dropped, yet parsing
        // succeeds.
        QTest::newRow("a letter without parentheses is no prefix")
            << "A12/3" << true << "" << qint64(12) << qint64(3);
        QTest::newRow("empty") << "" << false << "" << qint64(0) << qint64(0);
        QTest::newRow("the hook's error text") << "Error" << false << "" << qint64(0) << qint64(0);
        QTest::newRow("nothing after the slash") << "12/" << false << "" << qint64(0) << qint64(0);
        // Text after the last entry makes the whole parse fail.
        QTest::newRow("text after the last entry")
            << "(T)88/4; x" << false << "" << qint64(0) << qint64(0);
    }
    void parseNoteRef() {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(QString, prefix);
        QFETCH(qint64, number);
        QFETCH(qint64, second);
        // Sentinel values show that ParseNoteRef wrote each output on success; on failure the
        // outputs are not checked.
        QString gotPrefix = QStringLiteral("unset");
        qint64 gotNumber = -1, gotSecond = -1;
        QCOMPARE(TNotesList::ParseNoteRef(text, gotPrefix, gotNumber, gotSecond), ok);
        if (!ok)
            return;
        QCOMPARE(gotPrefix, prefix);
        QCOMPARE(gotNumber, number);
        QCOMPARE(gotSecond, second);
    }
};

VENDRA_REGISTER_TEST(TNotesListTest)
#include "tst_noteslist.moc"
