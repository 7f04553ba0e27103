/*
 * Tests reading one chart's correction record from a seeded test database, and turning that record
 * into a window table and a printed sheet. Each test slot builds a fresh database, a journal
 * fixture and a chart-record fixture. It then puts an edition of chart C100 on board, with or
 * without a corrected-to notice, and reads the record of collection A. The rows test flattens the
 * record into text through Rows and compares it with data tables. The sheet test checks Fill,
 * Build, ColorOf and HeaderLines, and the refusals test checks the messages that FailureOf
 * catches.
 */
#include "TChartRecordFixture.h"
#include "TJournalFixture.h"
#include "TTestDatabase.h"
#include "TTestRegistry.h"

#include "journal/TChartRecord.h"
#include "journal/TChartRecordSheet.h"
#include "platform/memtable/TMemTable.h"

#include <QTest>

namespace {

// The record's rows as "part|week/year|number|marks|edition|corrected|corrected-to".
QStringList Rows(const TChartRecord& record) {
    QStringList rows;
    // The three-argument arg call fills %4, %5 and %6 in one step, so the two int arg calls that
    // follow fill %7 and %8; flags print as 0 or 1.
    for (const TChartRecord::TRow& row : record.Rows)
        rows << QStringLiteral("%1|%2/%3|%4|%5|%6|%7|%8")
                    .arg(TChartRecord::PartName(row.Part))
                    .arg(row.Week)
                    .arg(row.Year)
                    .arg(row.Number, row.Marks, row.Edition.toString(Qt::ISODate))
                    .arg(int(row.Corrected))
                    .arg(int(row.CorrectedTo));
    return rows;
}

// Returns the what() text of a std::exception thrown by the work, or an empty string when the work
// returns; exceptions of other types pass through uncaught.
QString FailureOf(const std::function<void()>& work) {
    try {
        work();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
    return QString();
}

} // namespace

// A chart's correction record: every notice of the chart in week order,
// split by the edition it applies to against the edition on board, and
// corrected up to the corrected-to notice.
class TChartRecordTest : public QObject {
    Q_OBJECT

  private slots:
    // Each row names whether the new edition is on board, the corrected-to text handed to the
    // fixture, and the expected rows as Rows renders them.
    void rows_data() {
        QTest::addColumn<bool>("editionOnBoard");
        QTest::addColumn<QString>("correctedTo"); // "number/year"; "" none
        QTest::addColumn<QStringList>("rows");

        // Current-edition rows come first and earlier-edition rows after them; every row up to
        // week 3/2016 is corrected, and only the 5/2016 row carries the corrected-to flag.
        QTest::newRow("new edition on board, corrected to 5/2016")
            << true << "5/2016" << QStringList{"current|30/2015|12||2015-06-03|1|0",
                                               "current|30/2015|(P)700|P|2015-06-03|1|0",
                                               "current|3/2016|5||2015-06-03|1|1",
                                               "current|20/2016|(T)88|T|2015-06-03|0|0",
                                               "current|2/2017|15||2015-06-03|0|0",
                                               "earlier|10/2012|500||2010-03-01|1|0",
                                               "earlier|5/2014|(T)42|T|2010-03-01|1|0",
                                               "earlier|22/2015|300||2010-03-01|1|0"};
        // With no corrected-to notice, no row is corrected, even though the parts stay split.
        QTest::newRow("never corrected")
            << true << "" << QStringList{"current|30/2015|12||2015-06-03|0|0",
                                         "current|30/2015|(P)700|P|2015-06-03|0|0",
                                         "current|3/2016|5||2015-06-03|0|0",
                                         "current|20/2016|(T)88|T|2015-06-03|0|0",
                                         "current|2/2017|15||2015-06-03|0|0",
                                         "earlier|10/2012|500||2010-03-01|0|0",
                                         "earlier|5/2014|(T)42|T|2010-03-01|0|0",
                                         "earlier|22/2015|300||2010-03-01|0|0"};
        // A notice of another chart marks by its week: up to week 10/2016.
        QTest::newRow("corrected to a notice of another chart")
            << true << "77/2016" << QStringList{"current|30/2015|12||2015-06-03|1|0",
                                                "current|30/2015|(P)700|P|2015-06-03|1|0",
                                                "current|3/2016|5||2015-06-03|1|0",
                                                "current|20/2016|(T)88|T|2015-06-03|0|0",
                                                "current|2/2017|15||2015-06-03|0|0",
                                                "earlier|10/2012|500||2010-03-01|1|0",
                                                "earlier|5/2014|(T)42|T|2010-03-01|1|0",
                                                "earlier|22/2015|300||2010-03-01|1|0"};
        // Without an edition on board, both editions fall into the single current part in week
        // order, from 10/2012 to 2/2017, corrected through the (T)42 row.
        QTest::newRow("no edition on board: one part")
            << false << "(T)42/2014" << QStringList{"current|10/2012|500||2010-03-01|1|0",
                                                    "current|5/2014|(T)42|T|2010-03-01|1|1",
                                                    "current|22/2015|300||2010-03-01|0|0",
                                                    "current|30/2015|12||2015-06-03|0|0",
                                                    "current|30/2015|(P)700|P|2015-06-03|0|0",
                                                    "current|3/2016|5||2015-06-03|0|0",
                                                    "current|20/2016|(T)88|T|2015-06-03|0|0",
                                                    "current|2/2017|15||2015-06-03|0|0"};
    }

    void rows() {
        QFETCH(bool, editionOnBoard);
        QFETCH(QString, correctedTo);
        QFETCH(QStringList, rows);
        TTestDatabase database;
        TJournalFixture journal(database.Database());
        TChartRecordFixture fixture(journal);
        // An empty edition string puts nothing on board.
        fixture.OnBoard(editionOnBoard ? fixture.NewEdition : QString(), correctedTo);

        const TChartRecord record =
            TChartRecord::Read(database.Database(), QStringLiteral("A"), QStringLiteral("C100"));
        QCOMPARE(Rows(record), rows);
        QCOMPARE(record.CollectionCaption, QStringLiteral("Collection A"));
        QCOMPARE(record.ChartNumber, QStringLiteral("100"));
        QCOMPARE(record.ChartTitle, QStringLiteral("Chart C100"));
        QCOMPARE(record.FolioNumber, QStringLiteral("1"));
        // With nothing on board, the record holds an invalid QDate.
        QCOMPARE(record.OnBoard, editionOnBoard ? TChartRecordFixture::kNew : QDate());
        // The text is kept as given, including 77/2016, a notice of another chart.
        QCOMPARE(record.CorrectedToText, correctedTo);
    }

    // The window's table: the divider row before the earlier editions, the
    // corrected-to row green, the divider grey; the printed sheet the same
    // rows under the header lines.
    void sheet() {
        TTestDatabase database;
        TJournalFixture journal(database.Database());
        TChartRecordFixture fixture(journal);
        fixture.OnBoard(fixture.NewEdition, QStringLiteral("5/2016"));
        const TChartRecord record =
            TChartRecord::Read(database.Database(), QStringLiteral("A"), QStringLiteral("C100"));
        // Fill loads the record into the in-memory table, and Build reads both the record and that
        // table; the C locale keeps the formatting fixed.
        TMemTable table;
        TChartRecordSheet::Fill(record, table);
        const TExportTable sheet = TChartRecordSheet::Build(record, table, QLocale::c());

        // Nine rows: the eight notice rows plus one divider row.
        QCOMPARE(sheet.Rows.size(), 9);
        // The divider sits at row 5, right after the five current-edition rows.
        QCOMPARE(sheet.Cell(5, 2), TChartRecordSheet::kDividerText);
        // Row 2 is the corrected-to notice 5/2016, and column 2 holds its number.
        QCOMPARE(sheet.Cell(2, 2), QStringLiteral("5"));
        QCOMPARE(sheet.Cell(1, 3), QStringLiteral("P"));
        // Column 5 prints the corrected flag: row 3, the (T)88 notice, is not corrected, while row
        // 6, the 10/2012 notice after the divider, is.
        QCOMPARE(sheet.Cell(3, 5), QStringLiteral("No"));
        QCOMPARE(sheet.Cell(6, 5), QStringLiteral("Yes"));
        // Row 2 must be green, the divider at row 5 grey, and every other row white.
        for (int row = 0; row < table.RecordCount(); ++row) {
            const TRgb rgb = TChartRecordSheet::ColorOf(table, row);
            const TRgb expected = TJournalStates::ColorOf(
                row == 2 ? TJournalState::Green
                         : (row == 5 ? TJournalState::Grey : TJournalState::White));
            QVERIFY2(rgb.Red == expected.Red && rgb.Green == expected.Green &&
                         rgb.Blue == expected.Blue,
                     qPrintable(QString::number(row)));
            // Only the green and grey rows carry a background colour in the sheet; white rows have
            // none.
            QCOMPARE(sheet.Rows.at(row).Background.HasColour, row == 2 || row == 5);
        }
        // The print date is passed in, so the header is deterministic; dates print day first,
        // separated by dots.
        QCOMPARE(TChartRecordSheet::HeaderLines(record, QDate(2026, 12, 13)),
                 (QStringList{"Collection: Collection A", "Chart: 100", "Title: Chart C100",
                              "Edition on board: 03.06.2015", "Corrected to: 5/2016",
                              "Printed: 13.12.2026"}));
    }

    void refusals_data() {
        QTest::addColumn<QString>("collection");
        QTest::addColumn<QString>("chart");
        QTest::addColumn<QString>("message");
        // Collection B is never created by the fixture.
        QTest::newRow("unknown collection") << "B"
                                            << "C100"
                                            << "Collection B does not exist!";
        // C300 is not among the charts the fixture puts in collection A.
        QTest::newRow("chart not on board") << "A"
                                            << "C300"
                                            << "Chart C300 is not in collection A!";
    }

    void refusals() {
        QFETCH(QString, collection);
        QFETCH(QString, chart);
        QFETCH(QString, message);
        TTestDatabase database;
        TJournalFixture journal(database.Database());
        TChartRecordFixture fixture(journal);
        // No corrected-to notice is needed, because Read throws before it gets to the rows.
        fixture.OnBoard(fixture.NewEdition, QString());
        // The whole message text must match exactly.
        QCOMPARE(FailureOf([&] { TChartRecord::Read(database.Database(), collection, chart); }),
                 message);
    }
};

// Adds the test class to the shared registry; the moc include follows because the Q_OBJECT class
// is defined in this source file.
VENDRA_REGISTER_TEST(TChartRecordTest)
#include "tst_chartrecord.moc"
