/*
 * Tests for the journal's period: the static date-to-week rule, the period picker's per-box change
 * handlers, its Execute, and the main window's tbPeriod command that runs the picker and reloads
 * the journal. Text formats two time points so each check compares one string. Pick builds a
 * TModalScript step that fills the picker's four spin boxes and closes it with a button. Execute
 * and the command both open the picker modally, so each test arms a TModalScript before the call
 * and the step runs once the dialog appears. In periodCommand the collection must be open before
 * the period is changed and the command triggered.
 */
#include "TJournalWindowFixture.h"
#include "TTestRegistry.h"

#include "TMainWindowParts.h"
#include "app/TfrmMain.h"
#include "collection/ui/TPeriodPickerDlg.h"
#include "collection/ui/TfmSelectCollection.h"
#include "journal/ui/TJournalCommands.h"
#include "widgets/grid/TDataGrid.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

namespace {

// The period as "from week/year - to week/year".
QString Text(const TTimePoint& from, const TTimePoint& to) {
    // For 10/2016 and 20/2017 this gives "10/2016-20/2017"; periodCommand turns the single hyphen
    // into " to " to rebuild the status text.
    return QStringLiteral("%1/%2-%3/%4")
        .arg(from.Week())
        .arg(from.Year())
        .arg(to.Week())
        .arg(to.Year());
}

// Empties a spin box's text as a user would.
void ClearBox(QSpinBox* box) {
    // The spin box edits through its child line edit, so selecting all and pressing Delete leaves
    // an empty text, which is not an integer. A failed QVERIFY here returns from ClearBox only,
    // but QTest still records the failure for the running test.
    QLineEdit* edit = box->findChild<QLineEdit*>();
    QVERIFY(edit);
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QCOMPARE(edit->text(), QString());
}

// Sets the four boxes ("" leaves a box alone, "clear" empties it) and
// presses a button of the dialog ("OK", "Cancel" or "Escape").
TModalScript::Step Pick(const QStringList& boxes, const QString& button) {
    // The lambda captures boxes and button by value, so it stays usable after Pick returns and
    // runs later.
    return [boxes, button](QDialog* dialog) {
        auto* picker = qobject_cast<TPeriodPickerDlg*>(dialog);
        QVERIFY(picker);
        // The boxes list is read in this order (from week, from year, to week, to year) and must
        // hold at least four entries, since at() is used.
        const QList<QSpinBox*> edits = {picker->FromWeekEdit, picker->FromYearEdit,
                                        picker->ToWeekEdit, picker->ToYearEdit};
        for (int i = 0; i < edits.size(); ++i) {
            if (boxes.at(i) == QStringLiteral("clear"))
                ClearBox(edits.at(i));
            else if (!boxes.at(i).isEmpty())
                edits.at(i)->setValue(boxes.at(i).toInt());
        }
        // Escape is sent as a key; any other name is looked up as a QPushButton's objectName, so
        // "OK" and "Cancel" must be the buttons' object names.
        if (button == QStringLiteral("Escape"))
            QTest::keyClick(picker, Qt::Key_Escape);
        else
            QTest::mouseClick(picker->findChild<QPushButton*>(button), Qt::LeftButton);
    };
}

} // namespace

// The journal's period: the date-to-week rule, the period dialog and the
// toolbar command that runs it.
class TPeriodTest : public QObject {
    Q_OBJECT

  private slots:
    // The ISO week number paired with the calendar year, never the ISO
    // week-numbering year.
    void getYearAndWeekNum_data() {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<int>("week");
        QTest::addColumn<int>("year");
        // 1 January 2016 falls in ISO week 53 of 2015, yet the year returned stays 2016, the
        // calendar year.
        QTest::newRow("1 January 2016, ISO week 53 of 2015") << QDate(2016, 1, 1) << 53 << 2016;
        // 30 December 2019 is ISO week 1 of 2020; the expected year is still 2019.
        QTest::newRow("30 December 2019, ISO week 1 of 2020") << QDate(2019, 12, 30) << 1 << 2019;
        QTest::newRow("a mid-year Wednesday") << QDate(2015, 6, 3) << 23 << 2015;
        QTest::newRow("31 December 2020, week 53") << QDate(2020, 12, 31) << 53 << 2020;
    }
    void getYearAndWeekNum() {
        QFETCH(QDate, date);
        QFETCH(int, week);
        QFETCH(int, year);
        // The outputs start at 0, a week and year no row expects, so a call that leaves them
        // untouched fails.
        TWeek gotWeek = 0;
        TYear gotYear = 0;
        TfrmMain::GetYearAndWeekNum(date, gotWeek, gotYear);
        QCOMPARE(int(gotWeek), week);
        QCOMPARE(int(gotYear), year);
    }

    // Each box's change handler stores an integer text into its time point;
    // any other text keeps the value; values are cut to the storage width.
    void changeHandlers_data() {
        QTest::addColumn<int>("box"); // 0 from week, 1 from year, 2 to week, 3 to year
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("period");
        QTest::newRow("from week") << 0 << "12"
                                   << "12/2016-20/2017";
        QTest::newRow("from year") << 1 << "2014"
                                   << "10/2014-20/2017";
        QTest::newRow("to week") << 2 << "3"
                                 << "10/2016-3/2017";
        QTest::newRow("to year") << 3 << "2019"
                                 << "10/2016-20/2019";
        QTest::newRow("empty") << 0 << ""
                               << "10/2016-20/2017";
        QTest::newRow("a lone minus") << 3 << "-"
                                      << "10/2016-20/2017";
        QTest::newRow("a lone plus") << 2 << "+"
                                     << "10/2016-20/2017";
        // 60 is stored as given; the handler does not check it against the weeks of a year.
        QTest::newRow("week outside any calendar") << 0 << "60"
                                                   << "60/2016-20/2017";
        // The week is kept in a byte: 300 - 256 = 44.
        QTest::newRow("week beyond its byte") << 2 << "300"
                                              << "10/2016-44/2017";
        // The year is kept in a 16-bit word: 70000 - 65536 = 4464.
        QTest::newRow("year beyond its word") << 1 << "70000"
                                              << "10/4464-20/2017";
    }
    void changeHandlers() {
        QFETCH(int, box);
        QFETCH(QString, text);
        QFETCH(QString, period);
        // The dialog is never shown here; its handlers are called directly with the text.
        TPeriodPickerDlg dialog(nullptr);
        dialog.From().SetTimePoint(10, 2016);
        dialog.To().SetTimePoint(20, 2017);
        switch (box) {
        case 0:
            dialog.FromWeekEditChange(text);
            break;
        case 1:
            dialog.FromYearEditChange(text);
            break;
        case 2:
            dialog.ToWeekEditChange(text);
            break;
        default:
            dialog.ToYearEditChange(text);
            break;
        }
        QCOMPARE(Text(dialog.From(), dialog.To()), period);
    }

    // Execute fills the boxes from the time points, the boxes write back
    // while they are edited, and the result is true only for OK.
    void execute_data() {
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QString>("period");
        QTest::newRow("OK unchanged")
            << QStringList{"", "", "", ""} << "OK" << true << "10/2016-20/2017";
        QTest::newRow("OK edited")
            << QStringList{"3", "2015", "7", ""} << "OK" << true << "3/2015-7/2017";
        QTest::newRow("a cleared box keeps its value")
            << QStringList{"clear", "", "", "clear"} << "OK" << true << "10/2016-20/2017";
        // The picker does not require From to precede To; the period is taken as entered.
        QTest::newRow("From after To")
            << QStringList{"10", "2016", "5", "2016"} << "OK" << true << "10/2016-5/2016";
        // Cancel returns false, but the week typed before it has already been written back, giving
        // 3/2016.
        QTest::newRow("Cancel") << QStringList{"3", "", "", ""} << "Cancel" << false
                                << "3/2016-20/2017";
        QTest::newRow("Escape") << QStringList{"", "", "", ""} << "Escape" << false
                                << "10/2016-20/2017";
    }
    void execute() {
        QFETCH(QStringList, boxes);
        QFETCH(QString, button);
        QFETCH(bool, result);
        QFETCH(QString, period);
        TPeriodPickerDlg dialog(nullptr);
        dialog.From().SetTimePoint(10, 2016);
        dialog.To().SetTimePoint(20, 2017);
        // The boxes' texts are recorded before Pick edits them, proving that Execute filled them
        // from the time points.
        QStringList filled;
        TModalScript script({[&](QDialog* shown) {
            auto* picker = qobject_cast<TPeriodPickerDlg*>(shown);
            QVERIFY(picker);
            QCOMPARE(picker->windowTitle(), QStringLiteral("Select period of notes..."));
            for (QSpinBox* box : {picker->FromWeekEdit, picker->FromYearEdit, picker->ToWeekEdit,
                                  picker->ToYearEdit})
                filled << box->text();
            Pick(boxes, button)(shown);
        }});
        // Execute blocks in its modal loop; the scripted step inside it edits the boxes and closes
        // the dialog.
        QCOMPARE(dialog.Execute(), result);
        QCOMPARE(script.Unexpected, QStringList());
        QCOMPARE(filled, QStringList({"10", "2016", "20", "2017"}));
        QCOMPARE(Text(dialog.From(), dialog.To()), period);
    }

    // The toolbar command: Cancel leaves the period and the journal as they
    // are (the journal is not reloaded); OK copies the period back, reloads
    // and shows the period in the status bar. A period whose From lies after
    // its To is accepted and gives an empty journal.
    void periodCommand_data() {
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QStringList>("rows");
        // The status text before the command, which Cancel must leave as it is.
        const QString before = "Period from 1/2016 to 52/2016";
        // Without a reload the in-memory mark set below survives and C200 stays hidden.
        QTest::newRow("Cancel") << QStringList{"5", "2017", "", ""} << "Cancel" << before
                                << QStringList{"C100|2016|marked in memory|white"};
        // A reload drops the mark and brings in C200, whose week-45 notice now lies inside the
        // period that was moved to week 52.
        QTest::newRow("OK unchanged reloads")
            << QStringList{"", "", "", ""} << "OK" << before
            << QStringList{"C100|2016||white", "C200|2016||white"};
        QTest::newRow("OK with another year")
            << QStringList{"", "2017", "", "2017"} << "OK"
            << "Period from 1/2017 to 52/2017" << QStringList{"C100|2017||white"};
        // The cleared from-year box keeps 2016; the To week of 40 again leaves out C200's week-45
        // notice.
        QTest::newRow("a cleared box keeps its value")
            << QStringList{"", "clear", "40", ""} << "OK"
            << "Period from 1/2016 to 40/2016" << QStringList{"C100|2016||white"};
        QTest::newRow("From after To") << QStringList{"10", "", "5", ""} << "OK"
                                       << "Period from 10/2016 to 5/2016" << QStringList();
    }
    void periodCommand() {
        QFETCH(QStringList, boxes);
        QFETCH(QString, button);
        QFETCH(QString, status);
        QFETCH(QStringList, rows);
        TJournalWindowFixture fixture;
        TJournalFixture& journal = fixture.Journal;
        const QString folio = journal.AddFolio(1);
        const QString c100 = journal.AddChart(100, folio);
        const QString c200 = journal.AddChart(200, folio);
        const QString e100 = journal.AddEdition(c100, QDate(2015, 6, 3));
        const QString e200 = journal.AddEdition(c200, QDate(2015, 6, 3));
        journal.AddNotice(2016, 10, "1020", {c100});
        journal.AddNotice(2017, 2, "15", {c100});
        journal.AddNotice(2016, 45, "1100", {c200});
        journal.Import();
        journal.OnBoard("A", c100, e100);
        journal.OnBoard("A", c200, e200);
        auto w = fixture.Connected();
        // Weeks 1 to 40 of 2016 take in only C100's week-10 notice.
        w->Period().From().SetTimePoint(1, 2016);
        w->Period().To().SetTimePoint(40, 2016);
        {
            // The collection chooser is accepted with its OK button so that the journal opens.
            TModalScript open({[](QDialog* dialog) {
                QTest::mouseClick(qobject_cast<TfmSelectCollection*>(dialog)->OKBtn,
                                  Qt::LeftButton);
            }});
            Action(*w, "mmOpenCollection")->trigger();
        }
        QCOMPARE(JournalRows(*w), QStringList({"C100|2016||white"}));
        // The period's end is moved without a reload, and the journal rows
        // are marked in memory: a reload shows C200 and drops the mark.
        w->Period().To().SetWeek(52);
        // Marks C100 in the loaded rows only; the Cancel row proves that no reload took place.
        Commands<TJournalCommands>(*w).SetCorrectedToInView(QStringLiteral("C100"),
                                                            QStringLiteral("marked in memory"));
        w->UpdateView();

        TModalScript script({[&](QDialog* dialog) {
            auto* picker = qobject_cast<TPeriodPickerDlg*>(dialog);
            QVERIFY(picker);
            // The picker is filled from the window's period, including the week 52 that was set
            // without a reload.
            QCOMPARE(picker->FromWeekEdit->value(), 1);
            QCOMPARE(picker->ToWeekEdit->value(), 52);
            Pick(boxes, button)(dialog);
        }});
        Action(*w, "tbPeriod")->trigger();
        QCOMPARE(script.Unexpected, QStringList());
        // Zero means the scripted step was used, so the picker appeared.
        QCOMPARE(script.Left(), 0);
        QCOMPARE(StatusPanel(*w, 2)->text(), status);
        // The status panel must match the period the window now holds, not just the expected text.
        QCOMPARE(QStringLiteral("Period from ") +
                     Text(w->Period().From(), w->Period().To()).replace('-', " to "),
                 status);
        QCOMPARE(JournalRows(*w), rows);
        // The grid's model must show the same number of rows as the journal.
        QCOMPARE(w->Grid().model()->rowCount(), rows.size());
        // After either button the journal stays open, the grid usable and the command enabled
        // again.
        QVERIFY(w->IsJournalOpen());
        QVERIFY(w->Grid().isEnabled());
        QVERIFY(Action(*w, "tbPeriod")->isEnabled());
    }
};

// Registers the test class with the test runner.
VENDRA_REGISTER_TEST(TPeriodTest)
#include "tst_period.moc"
