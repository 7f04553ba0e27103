/*
 * Checks the week-and-year time point and the period built from two of them. Each Qt Test data
 * function feeds rows to the slot of the same name. That slot sets up a point, may install a
 * change handler, then compares the week, the year, the combined key and the notifications
 * counted. TDayPoint fixes the date the point treats as today, and TChangeLog records every
 * notification a point sends to the handler it was given.
 */
#include "TTestRegistry.h"

#include "base/EError.h"
#include "collection/TPeriod.h"
#include "collection/TTimePoint.h"

#include <QTest>

namespace {

// A time point whose today is chosen by the test. Construction still takes
// the real today, as a constructor reaches only the base class.
class TDayPoint : public TTimePoint {
  public:
    // The date this point reports as today. It is a default QDate until a test assigns it, so
    // assign it before SetCurrent or Clear.
    QDate Day;

  protected:
    // Overrides the base's source of the present day, so SetCurrent and Clear take the test's date
    // instead of the clock.
    QDate Today() const override { return Day; }
};

// Counts notifications and what the point held at each.
struct TChangeLog {
    // Number of notifications received since the handler was installed.
    int Count = 0;
    // The sender's key at each notification, in order, so a test can see which values were already
    // stored when it fired.
    QList<int> Keys;
    // The point that sent the last notification, checked against the point the handler was
    // installed on.
    TTimePoint* LastSender = nullptr;
    // The returned handler captures this log by pointer, so the log must stay where it is for as
    // long as the point may notify.
    TTimePoint::TOnChange Handler() {
        return [this](TTimePoint* sender) {
            ++Count;
            Keys << sender->Key();
            LastSender = sender;
        };
    }
};

// A persistent class unrelated to TTimePoint, used as an Assign destination that must be refused;
// Value keeps 7 to show nothing was written into it.
class TOther : public TPersistent {
  public:
    int Value = 7;
    QString ClassName() const override { return QStringLiteral("TOther"); }
};

} // namespace

class TWeeksTest : public QObject {
    Q_OBJECT
  private slots:
    // The ISO week number goes with the calendar year of the day.
    void setCurrent_data() {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<int>("week");
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("key");

        // 30 Dec 2019 falls in ISO week 1, but the point keeps the calendar year 2019, so the key
        // is 2019 * 100 + 1 = 201901, not 202001.
        QTest::newRow("Monday 30 Dec 2019, ISO week 1 of 2020")
            << QDate(2019, 12, 30) << 1 << 2019 << 201901;
        // 1 Jan 2021 is in ISO week 53, paired with calendar year 2021, giving 2021 * 100 + 53 =
        // 202153.
        QTest::newRow("Friday 1 Jan 2021, ISO week 53 of 2020")
            << QDate(2021, 1, 1) << 53 << 2021 << 202153;
        QTest::newRow("Tuesday 31 Dec 2024, ISO week 1 of 2025")
            << QDate(2024, 12, 31) << 1 << 2024 << 202401;
        QTest::newRow("Sunday 3 Jan 2016, ISO week 53 of 2015")
            << QDate(2016, 1, 3) << 53 << 2016 << 201653;
        QTest::newRow("Monday 28 Dec 2020, ISO week 53 of 2020")
            << QDate(2020, 12, 28) << 53 << 2020 << 202053;
        QTest::newRow("mid-year") << QDate(2016, 2, 3) << 5 << 2016 << 201605;
    }
    void setCurrent() {
        QFETCH(QDate, today);
        QFETCH(int, week);
        QFETCH(int, year);
        QFETCH(int, key);

        // Construction still reads the real today; only the SetCurrent call made after assigning
        // Day sees the test's date.
        TDayPoint point;
        point.Day = today;
        point.SetCurrent();
        // Week and Year are cast to int so that QCOMPARE compares the same type as the int
        // columns.
        QCOMPARE(int(point.Week()), week);
        QCOMPARE(int(point.Year()), year);
        QCOMPARE(point.Key(), key);
    }

    void changeNotifiesOnce_data() {
        QTest::addColumn<QString>("setter");
        QTest::addColumn<int>("week");
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("notifications");
        QTest::addColumn<int>("key");

        // The point holds week 10 of 2015.
        QTest::newRow("same week and year") << "point" << 10 << 2015 << 0 << 201510;
        QTest::newRow("other week") << "point" << 11 << 2015 << 1 << 201511;
        QTest::newRow("other year") << "point" << 10 << 2016 << 1 << 201610;
        // Changing both week and year in one call gives one notification, not one per value.
        QTest::newRow("both changed, one notification") << "point" << 52 << 2014 << 1 << 201452;
        // The column a setter does not read is 0 and ignored.
        QTest::newRow("SetWeek with the held week") << "week" << 10 << 0 << 0 << 201510;
        QTest::newRow("SetWeek with another week") << "week" << 3 << 0 << 1 << 201503;
        QTest::newRow("SetYear with the held year") << "year" << 0 << 2015 << 0 << 201510;
        QTest::newRow("SetYear with another year") << "year" << 0 << 1999 << 1 << 199910;
    }
    // Notification comes after both values are stored.
    void changeNotifiesOnce() {
        QFETCH(QString, setter);
        QFETCH(int, week);
        QFETCH(int, year);
        QFETCH(int, notifications);
        QFETCH(int, key);

        TTimePoint point;
        // The starting value is stored before the handler is installed, so it is not counted.
        point.SetTimePoint(10, 2015);
        TChangeLog log;
        point.SetOnChange(log.Handler());
        if (setter == QLatin1String("point"))
            point.SetTimePoint(TWeek(week), TYear(year));
        else if (setter == QLatin1String("week"))
            point.SetWeek(TWeek(week));
        else
            point.SetYear(TYear(year));

        QCOMPARE(log.Count, notifications);
        QCOMPARE(point.Key(), key);
        if (notifications) {
            // One logged key equal to the final key shows that the handler ran only after both
            // week and year were stored.
            QCOMPARE(log.Keys, QList<int>{key});
            QVERIFY(log.LastSender == &point);
        }
    }

    // Clear resets to the present week and notifies once more in any case.
    void clear_data() {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<int>("week");
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("notifications");

        QTest::newRow("holds the present week") << QDate(2021, 1, 1) << 53 << 2021 << 1;
        QTest::newRow("other week") << QDate(2021, 1, 1) << 52 << 2021 << 2;
        QTest::newRow("same week, other year") << QDate(2021, 1, 1) << 53 << 2020 << 2;
        // 30 Dec 2019 is ISO week 1 and the point already holds week 1, but of 2020, so Clear
        // changes only the year to 2019 and still notifies twice.
        QTest::newRow("ISO year is not the year") << QDate(2019, 12, 30) << 1 << 2020 << 2;
    }
    void clear() {
        QFETCH(QDate, today);
        QFETCH(int, week);
        QFETCH(int, year);
        QFETCH(int, notifications);

        TDayPoint point;
        point.Day = today;
        // The starting value is set before the handler is installed, so only Clear's notifications
        // are counted.
        point.SetTimePoint(TWeek(week), TYear(year));
        TChangeLog log;
        point.SetOnChange(log.Handler());
        point.Clear();
        QCOMPARE(log.Count, notifications);
        // After Clear the point holds today's ISO week with today's calendar year.
        QCOMPARE(int(point.Week()), today.weekNumber());
        QCOMPARE(int(point.Year()), today.year());
    }

    void assign_data() {
        QTest::addColumn<bool>("itself");
        QTest::addColumn<int>("sourceKey");
        QTest::addColumn<int>("destKey");
        QTest::addColumn<int>("notifications");

        QTest::newRow("into itself") << true << 201820 << 201820 << 0;
        QTest::newRow("into an equal point") << false << 201820 << 201820 << 0;
        QTest::newRow("other week") << false << 201820 << 201821 << 1;
        QTest::newRow("other week and year") << false << 201820 << 201701 << 1;
    }
    // A.Assign(B) copies B into A; only A's OnChange can fire.
    void assign() {
        QFETCH(bool, itself);
        QFETCH(int, sourceKey);
        QFETCH(int, destKey);
        QFETCH(int, notifications);

        TTimePoint source;
        TTimePoint other;
        TTimePoint& dest = itself ? source : other;
        // The key splits into week and year: 201820 % 100 = 20 and 201820 / 100 = 2018.
        source.SetTimePoint(TWeek(sourceKey % 100), TYear(sourceKey / 100));
        dest.SetTimePoint(TWeek(destKey % 100), TYear(destKey / 100));
        TChangeLog sourceLog;
        TChangeLog destLog;
        source.SetOnChange(sourceLog.Handler());
        // When dest is source, only source's log is installed and it alone can count.
        if (!itself)
            dest.SetOnChange(destLog.Handler());

        dest.Assign(source);
        QCOMPARE(dest.Key(), sourceKey);
        QCOMPARE(source.Key(), sourceKey);
        QCOMPARE(itself ? sourceLog.Count : destLog.Count, notifications);
        if (!itself)
            QCOMPARE(sourceLog.Count, 0);
    }

    void assignIntoOtherClassFails() {
        TTimePoint point;
        point.SetTimePoint(7, 2019);
        TOther other;
        QString className;
        QString message;
        try {
            // Assigning a time point into an unrelated class is expected to throw an EError.
            other.Assign(point);
        } catch (const EError& e) {
            className = e.ClassName();
            message = e.Message();
        }
        QCOMPARE(className, QStringLiteral("EInvalidCast"));
        QCOMPARE(message, QStringLiteral("Invalid class typecast"));
        // Neither side of the failed Assign changes.
        QCOMPARE(other.Value, 7);
        QCOMPARE(point.Key(), 201907);
    }

    // New points and both points of a new period hold the present week;
    // creating them notifies nobody, as nobody can listen yet.
    void createdOnThePresentWeek() {
        const QDate before = QDate::currentDate();
        TTimePoint point;
        TPeriod period;
        // If midnight passed between the two date reads, the present week could differ between the
        // points and the expected key.
        if (QDate::currentDate() != before)
            QSKIP("the day changed during the test");
        // Calendar year times 100 plus ISO week, the same key the points build, e.g. week 5 of
        // 2016 gives 201605.
        const int present = before.year() * 100 + before.weekNumber();
        QCOMPARE(point.Key(), present);
        QCOMPARE(period.From().Key(), present);
        QCOMPARE(period.To().Key(), present);
        // From and To are separate objects, so changing one cannot move the other.
        QVERIFY(&period.From() != &period.To());
        QVERIFY(!point.OnChange());
    }

    // The period's points are changed in place and independently.
    void periodPointsAreItsOwn() {
        TPeriod period;
        // The address is kept to show that setting From changes it in place rather than replacing
        // it.
        TTimePoint* from = &period.From();
        TChangeLog toLog;
        period.To().SetOnChange(toLog.Handler());
        period.From().SetTimePoint(1, 2016);
        period.To().SetTimePoint(52, 2016);
        QVERIFY(&period.From() == from);
        QCOMPARE(period.From().Key(), 201601);
        QCOMPARE(period.To().Key(), 201652);
        // Only To's own change reaches To's handler; the change to From does not.
        QCOMPARE(toLog.Count, 1);
    }
};

VENDRA_REGISTER_TEST(TWeeksTest)
#include "tst_weeks.moc"
