#include "TJournalWindowFixture.h"
#include "TScriptedDialogs.h"
#include "TTestRegistry.h"

#include "TMainWindowParts.h"
#include "app/TfrmMain.h"
#include "collection/ui/TPeriodPickerDlg.h"
#include "journal/TCorrectedTo.h"
#include "journal/TJournal.h"
#include "journal/ui/TfmNoteSelect.h"
#include "widgets/grid/TDataGrid.h"

#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QMap>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QTest>

namespace {

const QString kOldMessage = QStringLiteral(
    "You have old publication of the chart on the board. You can't correct this item!");
const QString kNewMessage = QStringLiteral(
    "You have new publication of the chart on the board. You can't correct this item!");

// Collection "A", journal weeks 1/2015 to 52/2017:
// - C100 (folio 2) carries its edition of June 2015; notices 1020 and 980 of
//   2016 and 15 of 2017 apply to it, notice 500 of 2015 to the older edition
//   of 2010 (a row with a newer edition on board);
// - C200 (folio 1) carries its edition of 2010 while notice 30 of 2016
//   applies to the edition of 2014 (an older edition on board);
// - C300 (folio 1) has no edition at all and is corrected to its notice 40.
void SeedMarking(TJournalWindowFixture& fixture) {
    TJournalFixture& journal = fixture.Journal;
    const QString f1 = journal.AddFolio(1);
    const QString f2 = journal.AddFolio(2);
    const QString c100 = journal.AddChart(100, f2);
    const QString c200 = journal.AddChart(200, f1);
    const QString c300 = journal.AddChart(300, f1);
    journal.AddEdition(c100, QDate(2010, 3, 1));
    const QString e100 = journal.AddEdition(c100, QDate(2015, 6, 3));
    const QString e200 = journal.AddEdition(c200, QDate(2010, 3, 1));
    journal.AddEdition(c200, QDate(2014, 1, 8));
    journal.AddNotices({"2015/10:500", "2016/10:1020", "2016/40:980", "2017/2:15"}, {c100});
    journal.AddNotice(2016, 5, "30", {c200});
    const QString n40 = journal.AddNotice(2016, 6, "40", {c300});
    journal.Import();
    journal.OnBoard("A", c100, e100);
    journal.OnBoard("A", c200, e200);
    journal.OnBoard("A", c300, QString(), n40);
}

std::unique_ptr<TfrmMain> OpenWindow(TJournalWindowFixture& fixture) {
    auto w = fixture.Connected();
    w->show();
    if (!QTest::qWaitForWindowExposed(w.get()))
        qWarning("the window was not exposed");
    w->Period().From().SetTimePoint(1, 2015);
    w->Period().To().SetTimePoint(52, 2017);
    OpenCollection(*w);
    return w;
}

// Right-clicks the journal row of chart and NtM year, as the user does to
// reach "Corrected to...": the row becomes current and the pop-up menu
// shows; the menu is closed again.
bool SelectRow(TfrmMain& w, const QString& chart, int year) {
    TMemTable& table = w.Journal().Table();
    for (int r = 0; r < table.RecordCount(); ++r) {
        if (table.RecordValue(r, table.FieldIndex("CHART_ID")).toString() != chart ||
            table.RecordValue(r, table.FieldIndex("ISSUE_YEAR")).toInt() != year)
            continue;
        TDataGrid& grid = w.Grid();
        int column = 0;
        while (column < grid.model()->columnCount() && grid.isColumnHidden(column))
            ++column;
        const QModelIndex index = grid.model()->index(grid.RowOf(r), column);
        grid.scrollTo(index);
        emit grid.customContextMenuRequested(grid.visualRect(index).center());
        const bool shown = Menu(w, "PopupMenu")->isVisible();
        Menu(w, "PopupMenu")->hide();
        return shown && table.RecNo() == r;
    }
    return false;
}

// The notice a chart of collection "A" is corrected to, as "number/year".
QString CorrectedTo(TfrmMain& w, const QString& chart) {
    const QVariant value = Scalar(
        w.Database(),
        QStringLiteral("SELECT NOTES.NUMBER || '/' || ISSUES.\"YEAR\" FROM COLLECTION_REFS "
                       "LEFT JOIN NOTES ON NOTES.ID = COLLECTION_REFS.CORRECTED_TO "
                       "LEFT JOIN ISSUES ON ISSUES.ID = NOTES.ISSUE "
                       "WHERE COLLECTION_REFS.COLLECTION = 'A' AND COLLECTION_REFS.CHART = '%1'")
            .arg(chart));
    return value.isNull() ? QStringLiteral("<null>") : value.toString();
}

// rows with those of the given chart and year replaced.
QStringList Replaced(QStringList rows, const QMap<QString, QString>& changes) {
    for (QString& row : rows) {
        const QString key = row.section(QLatin1Char('|'), 0, 1);
        if (changes.contains(key))
            row = key + QLatin1Char('|') + changes.value(key);
    }
    return rows;
}

// The dialog's notices as "number/year", in its order.
QStringList Choices(TfmNoteSelect* dialog) {
    QStringList choices;
    TMemTable& notes = dialog->Notes();
    for (int r = 0; r < notes.RecordCount(); ++r)
        choices << notes.RecordValue(r, notes.FieldIndex("NOTE_NUMBER")).toString() +
                       QLatin1Char('/') +
                       notes.RecordValue(r, notes.FieldIndex("ISSUE_YEAR")).toString();
    return choices;
}

// Counts the paints of a widget that happen while a condition holds.
class TPaintCounter : public QObject {
  public:
    TPaintCounter(QWidget* widget, std::function<bool()> counting)
        : FCounting(std::move(counting)) {
        widget->installEventFilter(this);
    }
    int Count = 0;

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && FCounting())
            ++Count;
        return false;
    }

  private:
    std::function<bool()> FCounting;
};

// Confirms, and notes how many paints had been counted when it answered.
class TConfirmAndNote : public TScriptedDialogs {
  public:
    explicit TConfirmAndNote(const TPaintCounter& paints) : FPaints(paints) {}
    int PaintsAtAnswer = -1;
    int MessageDlg(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons,
                   const QString& caption, TMsgDlgBtn defaultButton) override {
        PaintsAtAnswer = FPaints.Count;
        return TScriptedDialogs::MessageDlg(text, type, buttons, caption, defaultButton);
    }

  private:
    const TPaintCounter& FPaints;
};

// Collection "A" of charts C1..C<count>, each carrying its edition of 2014
// with notices of 2015, 2016 and 2017 (so three journal rows), the newest
// numbered 3000 + the chart's number.
void SeedManyCharts(TJournalWindowFixture& fixture, int count) {
    TJournalFixture& journal = fixture.Journal;
    QStringList folios;
    for (int f = 1; f <= 4; ++f)
        folios << journal.AddFolio(f);
    QStringList editions;
    for (int c = 1; c <= count; ++c) {
        const QString chart = journal.AddChart(c, folios.at(c % 4));
        editions << journal.AddEdition(chart, QDate(2014, 1, 8));
        journal.AddNotices({QStringLiteral("2015/%1:%2").arg(1 + c % 50).arg(1000 + c),
                            QStringLiteral("2016/%1:%2").arg(1 + c % 50).arg(2000 + c),
                            QStringLiteral("2016/51:%1").arg(2500 + c),
                            QStringLiteral("2017/%1:%2").arg(1 + c % 50).arg(3000 + c)},
                           {chart});
    }
    journal.Import();
    for (int c = 1; c <= count; ++c)
        journal.OnBoard("A", QStringLiteral("C%1").arg(c), editions.at(c - 1));
}

// The companion's path on a connection: the journal loaded, its charts
// counted and marked; the seconds it took.
double CompanionPath(TDatabase& database, const TPeriod& period, int& charts) {
    QElapsedTimer timer;
    timer.start();
    TJournal journal;
    journal.Refresh(database, QStringLiteral("A"), TJournalFixture::kAdmiralty, period,
                    TOrderBy::obChart);
    const QStringList found = TCorrectedTo::ChartsToCorrect(journal.Table());
    TCorrectedTo::AutoCorrect(database, QStringLiteral("A"), found, &journal.Table());
    charts = int(found.size());
    return timer.nsecsElapsed() / 1e9;
}

} // namespace

// Marking charts corrected to a notice from the main window: the pop-up
// command with its notice dialog, and the toolbar command that marks every
// chart to its newest notice.
class TCorrectedToWindowTest : public QObject {
    Q_OBJECT

  private slots:
    // A row whose edition on board is not the edition of its notices is
    // refused with a message; no dialog, no change.
    void refusal_data() {
        QTest::addColumn<QString>("chart");
        QTest::addColumn<int>("year");
        QTest::addColumn<QString>("message");
        QTest::newRow("older edition on board") << "C200" << 2016 << kOldMessage;
        QTest::newRow("newer edition on board") << "C100" << 2015 << kNewMessage;
    }
    void refusal() {
        QFETCH(QString, chart);
        QFETCH(int, year);
        QFETCH(QString, message);
        TJournalWindowFixture fixture;
        SeedMarking(fixture);
        auto w = OpenWindow(fixture);
        const QStringList before = JournalRows(*w);
        QVERIFY(SelectRow(*w, chart, year));
        TScriptedDialogs dialogs;
        TModalScript script;
        Action(*w, "ppCorrectedTo")->trigger();
        QCOMPARE(script.Seen, QStringList());
        QCOMPARE(dialogs.Messages.size(), 1);
        QCOMPARE(dialogs.Messages.first().Text, message);
        QCOMPARE(JournalRows(*w), before);
        QCOMPARE(CorrectedTo(*w, chart), QStringLiteral("<null>"));
    }

    // The dialog lists the notices of the edition on board, newest first and
    // preselected; OK marks the chart in the database and in the journal
    // rows of that chart and edition, Cancel changes nothing. A reload shows
    // what was stored.
    void noteDialog_data() {
        QTest::addColumn<int>("choice"); // -1: Cancel
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("row2016");
        QTest::addColumn<QString>("row2017");
        QTest::newRow("the preselected notice") << 0 << "15/2017"
                                                << "15/2017|green"
                                                << "15/2017|green";
        QTest::newRow("the last notice") << 2 << "980/2016"
                                         << "980/2016|white"
                                         << "980/2016|white";
        QTest::newRow("Cancel") << -1 << "<null>"
                                << "|white"
                                << "|white";
    }
    void noteDialog() {
        QFETCH(int, choice);
        QFETCH(QString, stored);
        QFETCH(QString, row2016);
        QFETCH(QString, row2017);
        TJournalWindowFixture fixture;
        SeedMarking(fixture);
        auto w = OpenWindow(fixture);
        const QStringList before = JournalRows(*w);
        QCOMPARE(before.filter("C100|").size(), 3);
        QVERIFY(SelectRow(*w, "C100", 2017));
        TScriptedDialogs dialogs;
        TModalScript script({[&](QDialog* shown) {
            auto* dialog = qobject_cast<TfmNoteSelect*>(shown);
            QVERIFY(dialog);
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Select corrected to note..."));
            QCOMPARE(Choices(dialog), QStringList({"15/2017", "1020/2016", "980/2016"}));
            QCOMPARE(dialog->Notes().RecNo(), 0);
            QCOMPARE(dialog->DBGrid1->currentIndex().row(), 0);
            QCOMPARE(dialog->Note(), QStringLiteral("15/2017"));
            if (choice < 0) {
                QTest::mouseClick(dialog->Cancel, Qt::LeftButton);
                return;
            }
            dialog->DBGrid1->selectRow(choice);
            QCOMPARE(dialog->Note(), Choices(dialog).at(choice));
            QTest::mouseClick(dialog->Ok, Qt::LeftButton);
        }});
        Action(*w, "ppCorrectedTo")->trigger();
        QCOMPARE(script.Unexpected, QStringList());
        QCOMPARE(script.Left(), 0);
        QCOMPARE(dialogs.Messages.size(), 0);
        QCOMPARE(CorrectedTo(*w, "C100"), stored);
        QVERIFY(!w->Database().WriteTransaction().InTransaction());
        const QStringList after =
            Replaced(before, {{"C100|2016", row2016}, {"C100|2017", row2017}});
        QCOMPARE(JournalRows(*w), after);
        QCOMPARE(w->Journal().Table().AsString("CHART_ID"),
                 QStringLiteral("C100")); // the row stays current
        QCOMPARE(w->Journal().Table().Value("ISSUE_YEAR").toInt(), 2017);
        w->RefreshJournal();
        QCOMPARE(JournalRows(*w), after);
    }

    // OK with no notice listed (no edition on board, none applicable)
    // writes nothing and says so.
    void emptyNoteList() {
        TJournalWindowFixture fixture;
        SeedMarking(fixture);
        auto w = OpenWindow(fixture);
        const QStringList before = JournalRows(*w);
        QVERIFY(SelectRow(*w, "C300", 2016));
        TScriptedDialogs dialogs;
        TModalScript script({[](QDialog* shown) {
            auto* dialog = qobject_cast<TfmNoteSelect*>(shown);
            QVERIFY(dialog);
            QCOMPARE(dialog->Notes().RecordCount(), 0);
            QTest::mouseClick(dialog->Ok, Qt::LeftButton);
        }});
        Action(*w, "ppCorrectedTo")->trigger();
        QCOMPARE(script.Unexpected, QStringList());
        QCOMPARE(script.Left(), 0);
        QCOMPARE(dialogs.Messages.size(), 1);
        QCOMPARE(dialogs.Messages.first().Type, TMsgDlgType::mtInformation);
        QCOMPARE(CorrectedTo(*w, "C300"), QStringLiteral("40/2016"));
        QCOMPARE(JournalRows(*w), before);
        QVERIFY(before.contains("C300|2016|40/2016|grey"));
    }

    // Auto-correct counts each chart whose edition on board is the edition
    // of its notices once, asks, and on OK marks each to its newest loaded
    // notice by year, then number (3/2017 over 4000/2016; 2/2018 outside the
    // period over 7/2016). C600 carries an older edition and is left alone.
    void autoCorrect_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("stored"); // C400, C500, C600
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("OK") << int(mrOk) << QStringList{"3/2017", "2/2018", "<null>"}
                            << QStringList{"C400|2015|3/2017|green", "C400|2016|3/2017|green",
                                           "C400|2017|3/2017|green", "C500|2016|2/2018|green",
                                           "C600|2016||yellow"};
        QTest::newRow("Cancel") << int(mrCancel) << QStringList{"<null>", "<null>", "<null>"}
                                << QStringList{"C400|2015||white", "C400|2016||white",
                                               "C400|2017||white", "C500|2016||white",
                                               "C600|2016||yellow"};
    }
    void autoCorrect() {
        QFETCH(int, answer);
        QFETCH(QStringList, stored);
        QFETCH(QStringList, rows);
        TJournalWindowFixture fixture;
        TJournalFixture& journal = fixture.Journal;
        const QString folio = journal.AddFolio(1);
        const QString c400 = journal.AddChart(400, folio);
        const QString c500 = journal.AddChart(500, folio);
        const QString c600 = journal.AddChart(600, folio);
        const QString e400 = journal.AddEdition(c400, QDate(2014, 1, 8));
        const QString e500 = journal.AddEdition(c500, QDate(2014, 1, 8));
        const QString e600 = journal.AddEdition(c600, QDate(2010, 3, 1));
        journal.AddEdition(c600, QDate(2014, 1, 8));
        journal.AddNotices({"2015/5:12", "2016/30:4000", "2017/1:3"}, {c400});
        journal.AddNotices({"2016/8:7", "2018/3:2"}, {c500});
        journal.AddNotice(2016, 9, "8", {c600});
        journal.Import();
        journal.OnBoard("A", c400, e400);
        journal.OnBoard("A", c500, e500);
        journal.OnBoard("A", c600, e600);
        auto w = OpenWindow(fixture);
        QVERIFY(SelectRow(*w, "C500", 2016));
        TScriptedDialogs dialogs;
        dialogs.Answers.enqueue(answer);
        TModalScript script;
        Action(*w, "tbAutoCorr")->trigger();
        QCOMPARE(script.Seen, QStringList());
        QCOMPARE(dialogs.Messages.size(), 1);
        QCOMPARE(dialogs.Messages.first().Text,
                 QStringLiteral("There are 2 charts will be corrected. Confirm?"));
        QCOMPARE(dialogs.Messages.first().Type, TMsgDlgType::mtConfirmation);
        QCOMPARE(dialogs.Messages.first().Buttons, TMsgDlgButtons(mbOK | mbCancel));
        QCOMPARE(dialogs.Messages.first().DefaultButton, mbCancel); // a stray Enter changes nothing
        QCOMPARE(QStringList(
                     {CorrectedTo(*w, "C400"), CorrectedTo(*w, "C500"), CorrectedTo(*w, "C600")}),
                 stored);
        QVERIFY(!w->Database().WriteTransaction().InTransaction());
        QCOMPARE(JournalRows(*w), rows);
        QCOMPARE(w->Journal().Table().AsString("CHART_ID"),
                 QStringLiteral("C500")); // the row stays current
        QVERIFY(!w->Grid().IsBusy());
        w->RefreshJournal();
        QCOMPARE(JournalRows(*w), rows);
    }

    // Marking many charts: the grid shows the notice again once the
    // question is answered, hears of the new rows once, at the end, and the
    // command takes about as long as the companion's path (journal load
    // included) on the same data; the figures are printed.
    void autoCorrectOfManyCharts() {
        constexpr int kCharts = 150;
        TJournalWindowFixture fixture;
        SeedManyCharts(fixture, kCharts);
        auto w = OpenWindow(fixture);
        TDataGrid& grid = w->Grid();
        QCOMPARE(w->Journal().Table().RecordCount(), 3 * kCharts);
        int resets = 0;
        connect(grid.model(), &QAbstractItemModel::modelAboutToBeReset, this,
                [&resets] { ++resets; });
        TPaintCounter paints(grid.viewport(), [&grid] {
            return grid.IsBusy() && grid.BusyCaption() == QStringLiteral("PROCESSING...");
        });
        TConfirmAndNote dialogs(paints);
        QElapsedTimer timer;
        timer.start();
        Action(*w, "tbAutoCorr")->trigger();
        QCoreApplication::processEvents();
        const double window = timer.nsecsElapsed() / 1e9;

        QCOMPARE(dialogs.Messages.size(), 1);
        QCOMPARE(dialogs.Messages.first().Text,
                 QStringLiteral("There are %1 charts will be corrected. Confirm?").arg(kCharts));
        QVERIFY2(paints.Count > dialogs.PaintsAtAnswer,
                 qPrintable(QStringLiteral("%1 paints, %2 before the answer")
                                .arg(paints.Count)
                                .arg(dialogs.PaintsAtAnswer)));
        QCOMPARE(resets, 1);
        QVERIFY(!grid.IsBusy());
        QVERIFY(!w->Database().WriteTransaction().InTransaction());
        QCOMPARE(Scalar(w->Database(),
                        QStringLiteral("SELECT COUNT(*) FROM COLLECTION_REFS R JOIN NOTES N ON "
                                       "N.ID = R.CORRECTED_TO WHERE R.COLLECTION = 'A' AND "
                                       "N.NUMBER = 3000 + (SELECT NUMBER FROM CHARTS C WHERE "
                                       "C.ID = R.CHART)"))
                     .toInt(),
                 kCharts);
        const QStringList rows = JournalRows(*w);
        QCOMPARE(rows.filter(QStringLiteral("|green")).size(), rows.size());
        QCOMPARE(rows.first(), QStringLiteral("C1|2015|3001/2017|green"));

        int charts = 0;
        const double companion = CompanionPath(w->Database(), w->Period(), charts);
        QCOMPARE(charts, kCharts);
        qInfo("Set all charts corrected, %d charts, %d rows: window %.3f s, companion path "
              "%.3f s",
              kCharts, int(rows.size()), window, companion);
        QVERIFY2(
            window <= 3 * companion + 1.0,
            qPrintable(QStringLiteral("window %1 s, companion %2 s").arg(window).arg(companion)));
    }

    // At the window's default size every shown title of the journal fits
    // its column whole, with the room of the sort marker.
    void journalTitlesAreReadable() {
        TJournalWindowFixture fixture;
        SeedMarking(fixture);
        auto w = OpenWindow(fixture);
        QHeaderView* header = w->Grid().horizontalHeader();
        const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
        QStringList shown;
        for (int section = 0; section < header->count(); ++section) {
            if (header->isSectionHidden(section))
                continue;
            const QString title = header->model()->headerData(section, Qt::Horizontal).toString();
            shown << title;
            QVERIFY2(
                header->sectionSize(section) >=
                    header->fontMetrics().horizontalAdvance(title) + 2 * margin,
                qPrintable(QStringLiteral("%1: %2").arg(title).arg(header->sectionSize(section))));
        }
        QCOMPARE(shown.size(), 6);
    }

    // Sorting by folio is kept when the period changes and the journal
    // reloads; sorting by chart number brings the chart order back.
    void sortByFolioSurvivesPeriodChange() {
        TJournalWindowFixture fixture;
        SeedMarking(fixture);
        auto w = OpenWindow(fixture);
        auto charts = [&w] {
            QStringList order;
            for (const QString& row : JournalRows(*w))
                order << row.section(QLatin1Char('|'), 0, 1);
            return order;
        };
        QCOMPARE(charts(),
                 QStringList({"C100|2015", "C100|2016", "C100|2017", "C200|2016", "C300|2016"}));
        QVERIFY(Action(*w, "tbOrderByChart")->isChecked());
        Action(*w, "tbOrderByFolio")->trigger();
        QCOMPARE(charts(),
                 QStringList({"C200|2016", "C300|2016", "C100|2015", "C100|2016", "C100|2017"}));
        QVERIFY(Action(*w, "tbOrderByFolio")->isChecked());
        QVERIFY(!Action(*w, "tbOrderByChart")->isChecked());

        TModalScript script({[](QDialog* shown) {
            auto* picker = qobject_cast<TPeriodPickerDlg*>(shown);
            QVERIFY(picker);
            picker->FromYearEdit->setValue(2016);
            picker->ToYearEdit->setValue(2016);
            QTest::mouseClick(picker->findChild<QPushButton*>("OK"), Qt::LeftButton);
        }});
        Action(*w, "tbPeriod")->trigger();
        QCOMPARE(script.Unexpected, QStringList());
        QCOMPARE(StatusPanel(*w, 2)->text(), QStringLiteral("Period from 1/2016 to 52/2016"));
        QCOMPARE(charts(), QStringList({"C200|2016", "C300|2016", "C100|2016"}));
        QVERIFY(Action(*w, "tbOrderByFolio")->isChecked());
        QVERIFY(!Action(*w, "tbOrderByChart")->isChecked());

        Action(*w, "tbOrderByChart")->trigger();
        QCOMPARE(charts(), QStringList({"C100|2016", "C200|2016", "C300|2016"}));
        QVERIFY(Action(*w, "tbOrderByChart")->isChecked());
        QVERIFY(!Action(*w, "tbOrderByFolio")->isChecked());
    }
};

VENDRA_REGISTER_TEST(TCorrectedToWindowTest)
#include "tst_correctedto.moc"
