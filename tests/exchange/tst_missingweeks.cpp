// The weeks of an admiralty whose issue was never loaded: the rule on week
// keys, the weeks a year has, the present week, the warning text, and the
// keys read from a real database (hidden issues count as loaded).

#include "TTestDatabase.h"
#include "TTestRegistry.h"

#include "collection/TPeriod.h"
#include "exchange/TMissingWeeks.h"
#include "platform/sql/TDatabase.h"
#include "platform/sql/TQuery.h"
#include "platform/sql/TTransaction.h"

#include <QTest>

namespace {

using TKeys = QList<int>;

// Stored issues as "ADMIRALTY week/year visible", for instance "GB 3/2016 0".
void Store(TDatabase& db, const QStringList& issues) {
    // All rows go in under one transaction that commits only after the last insert. Each row gets
    // UPDNUM 1, so the rows differ only in the parsed fields and their IDs.
    TTransaction& transaction = db.WriteTransaction();
    transaction.StartTransaction();
    TQuery insert(
        db, transaction,
        QStringLiteral("INSERT INTO ISSUES (ID, NUMBER, \"YEAR\", ADMIRALTY, VISIBLE, UPDNUM) "
                       "VALUES (:ID, :NUMBER, :YEAR, :ADMIRALTY, :VISIBLE, 1)"));
    // IDs run I1, I2, … in the order the issues are given. Each load row uses a fresh database, so
    // restarting the count per call gives no clash.
    int id = 0;
    for (const QString& issue : issues) {
        // For "GB 3/2016 0": parts are GB, 3/2016 and 0. week then splits into NUMBER 3 and YEAR
        // 2016, and VISIBLE becomes 0.
        const QStringList parts = issue.split(QLatin1Char(' '));
        const QStringList week = parts.at(1).split(QLatin1Char('/'));
        insert.SetParam(QStringLiteral("ID"), QStringLiteral("I%1").arg(++id));
        insert.SetParam(QStringLiteral("NUMBER"), week.at(0).toInt());
        insert.SetParam(QStringLiteral("YEAR"), week.at(1).toInt());
        insert.SetParam(QStringLiteral("ADMIRALTY"), parts.at(0));
        insert.SetParam(QStringLiteral("VISIBLE"), parts.at(2).toInt());
        insert.ExecQuery();
    }
    transaction.Commit();
}

// Turns keys into WeekText strings such as "3/2016", so load() can state its expected weeks the
// way a user reads them.
QStringList Texts(const TKeys& keys) {
    QStringList texts;
    for (int key : keys)
        texts << TMissingWeeks::WeekText(key);
    return texts;
}

} // namespace

class TMissingWeeksTest : public QObject {
    Q_OBJECT

  private slots:
    // Keys are year * 100 + week: 201603 is week 3 of 2016. Counting runs from the first loaded
    // week up to the present key, both included.
    void find_data() {
        QTest::addColumn<TKeys>("loaded");
        QTest::addColumn<int>("present");
        QTest::addColumn<TKeys>("missing");

        QTest::newRow("no issues: nothing to count from") << TKeys() << 202650 << TKeys();
        QTest::newRow("complete up to the present week")
            << TKeys{201601, 201602, 201603} << 201603 << TKeys();
        QTest::newRow("a gap in the middle")
            << TKeys{201601, 201602, 201605} << 201605 << TKeys{201603, 201604};
        QTest::newRow("counting starts at the first loaded week, not week 1")
            << TKeys{201620, 201622} << 201622 << TKeys{201621};
        // The present week itself is due. Here 201651 is not loaded, so it is reported.
        QTest::newRow("the present week not loaded yet")
            << TKeys{201649, 201650} << 201651 << TKeys{201651};
        QTest::newRow("weeks after the present week are not due")
            << TKeys{201601, 201609} << 201603 << TKeys{201602, 201603};
        // 2020 has a week 53, so after 202051 the count goes 202052, 202053 and then 202101.
        QTest::newRow("across a year end with week 53 (2020)")
            << TKeys{202051} << 202101 << TKeys{202052, 202053, 202101};
        QTest::newRow("across a year end without week 53 (2021)")
            << TKeys{202151} << 202202 << TKeys{202152, 202201, 202202};
        QTest::newRow("week 53 loaded in a year that has it (2015)")
            << TKeys{201552, 201553, 201602} << 201602 << TKeys{201601};
        // No loaded week lies at or before the present week, so there is no start to count from
        // and nothing is reported.
        QTest::newRow("only a future week loaded") << TKeys{203001} << 202650 << TKeys();
    }
    void find() {
        QFETCH(TKeys, loaded);
        QFETCH(int, present);
        QFETCH(TKeys, missing);
        // Find takes a set, so the order of the loaded keys and any duplicates cannot matter. Its
        // result is compared as an ordered list.
        QCOMPARE(TMissingWeeks::Find(QSet<int>(loaded.cbegin(), loaded.cend()), present), missing);
    }

    // A whole year missing: every one of its weeks, and no week 53 unless
    // the year has one.
    void wholeYearMissing_data() {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("weeks");
        QTest::newRow("2015 has 53 weeks") << 2015 << 53;
        QTest::newRow("2016 has 52") << 2016 << 52;
        QTest::newRow("2020 has 53") << 2020 << 53;
        QTest::newRow("2021 has 52") << 2021 << 52;
        QTest::newRow("2026 has 53") << 2026 << 53;
    }
    void wholeYearMissing() {
        QFETCH(int, year);
        QFETCH(int, weeks);
        QCOMPARE(TMissingWeeks::WeeksInYear(year), weeks);
        // Only week 52 of the year before and week 1 of the year after are loaded, and the present
        // is that week 1. For 2016 this reports 201553 and then 201601 to 201652.
        const TKeys missing = TMissingWeeks::Find({(year - 1) * 100 + 52, (year + 1) * 100 + 1},
                                                  (year + 1) * 100 + 1);
        // Keeps only the keys of the tested year, dropping any week 53 of the year before.
        const TKeys ofYear = [&] {
            TKeys keys;
            for (int key : missing)
                if (key / 100 == year)
                    keys << key;
            return keys;
        }();
        QCOMPARE(ofYear.size(), weeks);
        QCOMPARE(ofYear.first(), year * 100 + 1);
        QCOMPARE(ofYear.last(), year * 100 + weeks);
        // The one extra key is the previous year's week 53, if that year has one. For 2016 this
        // gives 53 - 52 = 1 extra key, and for 2021 it gives 0.
        QCOMPARE(missing.size() - ofYear.size(), TMissingWeeks::WeeksInYear(year - 1) - 52);
    }

    // The present week is the ISO week of today with its ISO year.
    void presentKey_data() {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<int>("key");
        // Friday 1 January 2021 falls in ISO week 53 of 2020, so its key carries year 2020 and not
        // 2021.
        QTest::newRow("Friday 1 Jan 2021, in week 53 of 2020") << QDate(2021, 1, 1) << 202053;
        QTest::newRow("Monday 30 Dec 2019, in week 1 of 2020") << QDate(2019, 12, 30) << 202001;
        QTest::newRow("Sunday 2 Jan 2022, in week 52 of 2021") << QDate(2022, 1, 2) << 202152;
        QTest::newRow("mid-year") << QDate(2016, 2, 3) << 201605;
    }
    void presentKey() {
        QFETCH(QDate, today);
        QFETCH(int, key);
        QCOMPARE(TMissingWeeks::PresentKey(today), key);
    }

    void warning_data() {
        QTest::addColumn<TKeys>("missing");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << TKeys() << QString();
        // Weeks of one year are joined by ", " with the year after the last one. Years are
        // separated by "; ".
        QTest::newRow("two weeks of one year")
            << TKeys{202612, 202613} << QStringLiteral("Not loaded: 12, 13/2026");
        QTest::newRow("across a year end")
            << TKeys{202552, 202601, 202602} << QStringLiteral("Not loaded: 52/2025; 1, 2/2026");
        // Fourteen weeks of 2016 go beyond the limit of twelve.
        TKeys many;
        for (int week = 1; week <= 14; ++week)
            many << 201600 + week;
        QTest::newRow("more than twelve: the first twelve and the count")
            << many
            << QStringLiteral(
                   "Not loaded: 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12/2016 ... (14 weeks)");
    }
    void warning() {
        QFETCH(TKeys, missing);
        QFETCH(QString, text);
        QCOMPARE(TMissingWeeks::Warning(missing), text);
    }

    // The period keeps the weeks between its ends, both included.
    void inPeriod() {
        // The period runs from week 52 of 2025 to week 2 of 2026. Keys on either side of it are
        // dropped.
        TPeriod period;
        period.From().SetTimePoint(52, 2025);
        period.To().SetTimePoint(2, 2026);
        QCOMPARE(TMissingWeeks::InPeriod({202550, 202551, 202552, 202601, 202602, 202603}, period),
                 TKeys({202552, 202601, 202602}));
        // The start is moved past the end at week 2 of 2026, so no key lies between them.
        period.From().SetTimePoint(5, 2026);
        QCOMPARE(TMissingWeeks::InPeriod({202601, 202606}, period), TKeys());
    }

    // Read from the database: every issue of the admiralty counts, hidden or
    // not; other admiralties' issues fill no gap.
    void load_data() {
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QStringList>("missing");

        // Only another admiralty's issue is stored, so GB has no first week to count from.
        QTest::newRow("no issues of the admiralty")
            << QStringList{"NOAA 1/2016 1"} << QDate(2016, 2, 3) << QStringList();
        QTest::newRow("hidden issues count as loaded")
            << QStringList{"GB 1/2016 1", "GB 2/2016 0", "GB 4/2016 1"} << QDate(2016, 1, 27)
            << QStringList{"3/2016"};
        // The hidden week 50 of 2015 starts the count. 2015 has 53 weeks, and 6 January 2016 lies
        // in the loaded week 1 of 2016, so 51, 52 and 53 of 2015 remain.
        QTest::newRow("a hidden first week starts the count")
            << QStringList{"GB 50/2015 0", "GB 1/2016 1"} << QDate(2016, 1, 6)
            << QStringList{"51/2015", "52/2015", "53/2015"};
        QTest::newRow("another admiralty's issue fills no gap")
            << QStringList{"GB 1/2016 1", "NOAA 2/2016 1", "GB 3/2016 1"} << QDate(2016, 1, 20)
            << QStringList{"2/2016"};
        // 1 January 2021 is in week 53 of 2020, so only that week is due after 52/2020.
        QTest::newRow("1 January 2021 expects week 53 of 2020, not 2021's weeks")
            << QStringList{"GB 52/2020 1"} << QDate(2021, 1, 1) << QStringList{"53/2020"};
        QTest::newRow("30 December 2019 expects week 1 of 2020")
            << QStringList{"GB 51/2019 1"} << QDate(2019, 12, 30)
            << QStringList{"52/2019", "1/2020"};
    }
    void load() {
        QFETCH(QStringList, stored);
        QFETCH(QDate, today);
        QFETCH(QStringList, missing);
        // A fresh test database for each row, so no issues are left over from an earlier row.
        TTestDatabase db;
        Store(db.Database(), stored);
        // Only GB's issues are read, and the missing keys are compared as week texts.
        QCOMPARE(Texts(TMissingWeeks::Load(db.Database(), QStringLiteral("GB"), today)), missing);
    }
};

VENDRA_REGISTER_TEST(TMissingWeeksTest)

#include "tst_missingweeks.moc"
