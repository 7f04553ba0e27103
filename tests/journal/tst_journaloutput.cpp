// What the journal's print and "Save as..." commands put out: the header
// lines, the folios of the applied filter, the file name's extension and
// the sheet of visible columns and filtered rows.

#include "TJournalFixture.h"
#include "TTestDatabase.h"
#include "TTestRegistry.h"

#include "collection/TPeriod.h"
#include "journal/TJournal.h"
#include "journal/TJournalColumns.h"
#include "journal/TJournalPrintHeader.h"
#include "journal/TJournalSheet.h"
#include "journal/TSaveAsFormats.h"
#include "platform/memtable/TMemValue.h"

#include <QTest>
#include <memory>

namespace {

// Folios 3, 12A and 12B of the default admiralty with a chart each, all on
// board of collection "A", with a notice of week 3/2016 for every chart.
void SeedThreeFolios(TJournalFixture& journal) {
    // Post-increment gives the charts numbers 1, 2 and 3, while each notice is numbered with the
    // already incremented value, 2, 3 and 4. After the loop number is 4, so the on-board loop
    // covers charts 1 to 3.
    int number = 1;
    for (const auto& [folioNumber, suffix] :
         QList<std::pair<int, QString>>{{3, ""}, {12, "A"}, {12, "B"}}) {
        const QString chart = journal.AddChart(number++, journal.AddFolio(folioNumber, suffix));
        journal.AddEdition(chart, QDate(2010, 1, 4));
        journal.AddNotice(2016, 3, QStringLiteral("%1").arg(number), {chart});
    }
    journal.Import();
    // Chart and edition ids are rebuilt here as text from the chart number and the 2010-01-04 date
    // used above, rather than taken from the values AddChart and AddEdition return.
    for (int chart = 1; chart < number; ++chart)
        journal.OnBoard(QStringLiteral("A"), QStringLiteral("C%1").arg(chart),
                        QStringLiteral("E%1-20100104").arg(chart));
}

// The period is returned owned. Callers dereference the temporary, for example *Period(1, 2016, 5,
// 2016), which lives until the end of the full expression that uses it.
std::unique_ptr<TPeriod> Period(int fromWeek, int fromYear, int toWeek, int toYear) {
    auto period = std::make_unique<TPeriod>();
    TJournalFixture::SetPeriod(*period, fromWeek, fromYear, toWeek, toYear);
    return period;
}

} // namespace

class TJournalOutputTest : public QObject {
    Q_OBJECT

  private slots:
    void headerLines_data() {
        QTest::addColumn<QStringList>("folios");
        // The order is stored as an int in the test data and turned back into a TOrderBy when it
        // is used.
        QTest::addColumn<int>("order");
        QTest::addColumn<QString>("folioLine");
        QTest::addColumn<QString>("sortLine");
        QTest::newRow("no filter, chart order")
            << QStringList() << int(TOrderBy::obChart) << "Folios: All"
            << "Sort by: Chart No";
        QTest::newRow("filtered folios, folio order")
            << QStringList{"3", "12A", "12B"} << int(TOrderBy::obFolio) << "Folios: 3, 12A, 12B"
            << "Sort by: Folio No";
    }

    void headerLines() {
        QFETCH(QStringList, folios);
        QFETCH(int, order);
        QFETCH(QString, folioLine);
        QFETCH(QString, sortLine);
        const QStringList lines =
            TJournalPrintHeader::Lines(QStringLiteral("Bridge"), QStringLiteral("North"),
                                       *Period(1, 2016, 5, 2016), folios, TOrderBy(order));
        // Only the folio line and the sort line vary between data rows. The other five lines
        // depend only on the collection, the admiralty and the period passed in.
        QCOMPARE(lines, QStringList({"Collection: Bridge", "Admiralty: North",
                                     "Period: form 1/2016 to 5/2016", "NTM type: All", folioLine,
                                     "Result: Seq. notice (cumulative)", sortLine}));
    }

    // The folios the header names come from the filter applied to the
    // journal, decoded against the admiralty's folios: in number and suffix
    // order, none while filtering is off, and an unknown folio left out.
    void filterFolios_data() {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<bool>("filtered");
        QTest::addColumn<QStringList>("folios");
        QTest::newRow("three folios chosen out of order")
            << "(FOLIO_ID in ('F12B', 'F3', 'F12A'))" << true << QStringList{"3", "12A", "12B"};
        // The filter text is set but SetFiltered(false) is used, so the header names no folios
        // even though F3 exists.
        QTest::newRow("filtering off") << "(FOLIO_ID in ('F3'))" << false << QStringList();
        QTest::newRow("charts only") << "(CHART_ID in ('C1'))" << true << QStringList();
        QTest::newRow("a folio the admiralty does not have")
            << "(FOLIO_ID in ('F99', 'F12A'))" << true << QStringList{"12A"};
    }

    void filterFolios() {
        QFETCH(QString, filter);
        QFETCH(bool, filtered);
        QFETCH(QStringList, folios);
        TTestDatabase database;
        TJournalFixture journal(database.Database());
        SeedThreeFolios(journal);
        // The journal is never refreshed. Only the table's filter text and flag are set, and the
        // folios are looked up in the database.
        TJournal table;
        table.Table().SetFilter(filter);
        table.Table().SetFiltered(filtered);
        QCOMPARE(TJournalPrintHeader::FilterFolios(database.Database(), QStringLiteral("A"),
                                                   TJournalFixture::kAdmiralty, table.Table()),
                 folios);
    }

    void fileNameExtension_data() {
        QTest::addColumn<int>("entry");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("written");
        // An entry is a position in the save-as list, and FormatOfEntry maps it to a format. A
        // name with no extension gets the format's extension, for example "/tmp/journal" becomes
        // "/tmp/journal.xls".
        QTest::newRow("entry 1 without extension") << 1 << "/tmp/journal"
                                                   << "/tmp/journal.xls";
        QTest::newRow("entry 2 keeps .xls") << 2 << "/tmp/j.xls"
                                            << "/tmp/j.xls";
        QTest::newRow("entry 3 after .txt") << 3 << "/tmp/j.txt"
                                            << "/tmp/j.txt.html";
        // The extension matches regardless of case, so "J.RTF" under entry 4 and "j.TXT" under
        // entry 5 are written unchanged.
        QTest::newRow("entry 4 in capitals") << 4 << "/tmp/J.RTF"
                                             << "/tmp/J.RTF";
        QTest::newRow("entry 5 in capitals") << 5 << "/tmp/j.TXT"
                                             << "/tmp/j.TXT";
        // An extension that belongs to a different entry is not replaced; the chosen format's
        // extension is appended to it, giving "/tmp/j.xls.txt".
        QTest::newRow("entry 5 after .xls") << 5 << "/tmp/j.xls"
                                            << "/tmp/j.xls.txt";
    }

    void fileNameExtension() {
        QFETCH(int, entry);
        QFETCH(QString, chosen);
        QFETCH(QString, written);
        QCOMPARE(TSaveAsFormats::FileNameFor(chosen, TSaveAsFormats::FormatOfEntry(entry)),
                 written);
    }

    // The sheet holds the given columns in their order and exactly the rows
    // the filter lets through, in the table's order, each in its state's
    // colour.
    void sheetOfFilteredJournal() {
        TTestDatabase database;
        TJournalFixture fixture(database.Database());
        SeedThreeFolios(fixture);
        TJournal journal;
        // The filter is set before Refresh, so this also checks that a filter stays set while the
        // table is reloaded.
        journal.Table().SetFilter(QStringLiteral("(FOLIO_ID in ('F12A', 'F12B'))"));
        journal.Table().SetFiltered(true);
        journal.Refresh(database.Database(), QStringLiteral("A"), TJournalFixture::kAdmiralty,
                        *Period(1, 2016, 5, 2016), TOrderBy::obChart);
        // Each of the three charts has one notice in week 3 of 2016 and so one row. The filter
        // keeps the two charts in folios 12A and 12B.
        QCOMPARE(journal.Table().RecordCount(), 2);

        QVector<TJournalColumn> columns = TJournalColumns::VisibleDefaults();
        // The first two default columns are swapped, so Folio No comes first. This checks that the
        // sheet follows the order it is given and not the default order.
        std::swap(columns[0], columns[1]);
        const TExportTable sheet = TJournalSheet::Build(
            journal, columns, "A", QLocale(QLocale::English, QLocale::UnitedStates));
        // Six is the number of columns in the visible defaults; the swap does not change it.
        QCOMPARE(sheet.Columns.size(), 6);
        QCOMPARE(sheet.Columns.at(0).Title, QStringLiteral("Folio No"));
        QCOMPARE(sheet.Columns.at(1).Title, QStringLiteral("Chart No"));
        QCOMPARE(sheet.Rows.size(), 2);
        // Each cell is compared with the table's own text in the same row, so the sheet's rows
        // must keep the filtered table's order one for one.
        for (int r = 0; r < sheet.Rows.size(); ++r) {
            QCOMPARE(sheet.Rows.at(r).Cells.at(0),
                     TJournalFixture::Text(journal.Table(), r, "FOLIO_FULLNUMBER"));
            QCOMPARE(sheet.Rows.at(r).Cells.at(1),
                     TJournalFixture::Text(journal.Table(), r, "CHART_NUMBER"));
            const TRgb rgb = TJournalStates::ColorOf(journal.StateOf(r));
            QCOMPARE(sheet.Rows.at(r).Background,
                     TExportTable::TColour::FromRgb(rgb.Red, rgb.Green, rgb.Blue));
        }
        // With chart order, chart 2 (folio 12A) comes before chart 3 (folio 12B), so the first
        // column reads 12A and then 12B.
        QCOMPARE(QStringList({sheet.Rows.at(0).Cells.at(0), sheet.Rows.at(1).Cells.at(0)}),
                 QStringList({"12A", "12B"}));
    }

    // Values as the grids and the files show them, in a locale that groups
    // digits: a year is never written "2,016".
    void displayText_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("shown");
        const QLocale us(QLocale::English, QLocale::UnitedStates);
        QTest::newRow("null") << QVariant() << "";
        QTest::newRow("text") << QVariant("1234/56") << "1234/56";
        // An integer year and a 64-bit integer are both shown without the US group separator, so
        // 1234567 does not become "1,234,567".
        QTest::newRow("year") << QVariant(2016) << "2016";
        QTest::newRow("large number") << QVariant(qint64(1234567)) << "1234567";
        // A fraction keeps the period as its decimal mark and has no grouping either.
        QTest::newRow("fraction") << QVariant(1234.5) << "1234.5";
        // A date is the only value that is formatted through the locale, using its short date
        // format.
        QTest::newRow("date") << QVariant(QDate(2016, 1, 4))
                              << us.toString(QDate(2016, 1, 4), QLocale::ShortFormat);
    }

    void displayText() {
        QFETCH(QVariant, value);
        QFETCH(QString, shown);
        QCOMPARE(TMemValue::DisplayText(value, QLocale(QLocale::English, QLocale::UnitedStates)),
                 shown);
    }
};

VENDRA_REGISTER_TEST(TJournalOutputTest)
#include "tst_journaloutput.moc"
