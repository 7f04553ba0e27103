// The main window's warning of the weeks of the journal's period that the
// current admiralty has no loaded issue for: shown on its warning colour
// while the period has such weeks, gone when the period is complete.

#include "TJournalWindowFixture.h"
#include "TTestRegistry.h"

#include "TMainWindowParts.h"
#include "app/TAdmiraltyMenuItem.h"
#include "app/TfrmMain.h"

#include <QLabel>
#include <QTest>

namespace {

// The warning as the user sees it: its text while shown, else "".
QString Warning(const TfrmMain& w) {
    const QLabel* label = FindPart<QLabel>(w, QStringLiteral("StatusMissing"));
    return label->isVisibleTo(&w) ? label->text() : QString();
}

} // namespace

class TMissingStatusTest : public QObject {
    Q_OBJECT

  private slots:
    // Issues of weeks 50 and 52 of 2015 and 1, 2, 5 of 2016 (week 53 of 2015
    // exists); the period chosen, the warning that follows.
    void followsThePeriod_data() {
        QTest::addColumn<QList<int>>("period"); // from week, year, to week, year
        QTest::addColumn<QString>("warning");

        QTest::newRow("complete period") << QList<int>{1, 2016, 2, 2016} << QString();
        QTest::newRow("a gap in the middle")
            << QList<int>{1, 2016, 5, 2016} << QStringLiteral("Not loaded: 3, 4/2016");
        QTest::newRow("across the year end")
            << QList<int>{50, 2015, 2, 2016} << QStringLiteral("Not loaded: 51, 53/2015");
        QTest::newRow("before the first loaded week") << QList<int>{1, 2015, 50, 2015} << QString();
        QTest::newRow("a single missing week")
            << QList<int>{4, 2016, 4, 2016} << QStringLiteral("Not loaded: 4/2016");
    }
    void followsThePeriod() {
        QFETCH(QList<int>, period);
        QFETCH(QString, warning);
        TJournalWindowFixture fixture;
        TJournalFixture& journal = fixture.Journal;
        const QString chart = journal.AddChart(100, journal.AddFolio(1));
        const QString edition = journal.AddEdition(chart, QDate(2015, 6, 3));
        for (const char* notice : {"2015/50:1", "2015/52:2", "2016/1:3", "2016/2:4", "2016/5:5"})
            journal.AddNotices({QString::fromLatin1(notice)}, {chart});
        journal.Import();
        journal.OnBoard("A", chart, edition);
        auto w = fixture.Connected();
        w->Period().From().SetTimePoint(1, 2016);
        w->Period().To().SetTimePoint(2, 2016);
        OpenCollection(*w);
        QCOMPARE(Warning(*w), QString());

        w->Period().From().SetTimePoint(TWeek(period.at(0)), TYear(period.at(1)));
        w->Period().To().SetTimePoint(TWeek(period.at(2)), TYear(period.at(3)));
        w->RefreshJournal();
        QCOMPARE(Warning(*w), warning);

        // Back to a complete period: the warning goes.
        w->Period().From().SetTimePoint(1, 2016);
        w->Period().To().SetTimePoint(2, 2016);
        w->RefreshJournal();
        QCOMPARE(Warning(*w), QString());
    }

    // The warning stands out on its own colour, is shown only with an open
    // collection, and follows the current admiralty.
    void colourCollectionAndAdmiralty() {
        TJournalWindowFixture fixture;
        TJournalFixture& journal = fixture.Journal;
        const QString chart = journal.AddChart(100, journal.AddFolio(1));
        const QString edition = journal.AddEdition(chart, QDate(2015, 6, 3));
        journal.AddNotices({QStringLiteral("2016/1:1"), QStringLiteral("2016/3:2")}, {chart});
        journal.AddAdmiralty(QStringLiteral("NO"));
        journal.AddNotice(2016, 1, QStringLiteral("9"), {chart}, QStringLiteral("NO"));
        journal.AddNotice(2016, 2, QStringLiteral("10"), {chart}, QStringLiteral("NO"));
        journal.AddNotice(2016, 3, QStringLiteral("11"), {chart}, QStringLiteral("NO"));
        journal.Import();
        journal.OnBoard("A", chart, edition);
        auto w = fixture.Connected();
        w->Period().From().SetTimePoint(1, 2016);
        w->Period().To().SetTimePoint(3, 2016);
        QCOMPARE(w->GetAdmiralty(), TJournalFixture::kAdmiralty);
        QCOMPARE(Warning(*w), QString());

        OpenCollection(*w);
        QCOMPARE(Warning(*w), QStringLiteral("Not loaded: 2/2016"));
        const QLabel* label = FindPart<QLabel>(*w, QStringLiteral("StatusMissing"));
        QVERIFY(label->autoFillBackground());
        QVERIFY(label->palette().color(QPalette::Window) !=
                StatusPanel(*w, 2)->palette().color(QPalette::Window));

        for (QAction* action : Menu(*w, "mmAdmiralties")->actions())
            if (auto* item = qobject_cast<TAdmiraltyMenuItem*>(action))
                if (item->Admiralty() == QStringLiteral("NO"))
                    item->trigger();
        QCOMPARE(w->GetAdmiralty(), QStringLiteral("NO"));
        QCOMPARE(Warning(*w), QString());

        Action(*w, "mmCloseCollection")->trigger();
        QCOMPARE(Warning(*w), QString());
    }
};

VENDRA_REGISTER_TEST(TMissingStatusTest)

#include "tst_missingstatus.moc"
