// The national catalogue listing: the listing expression, the fields of each
// entry and every date rule, loading from bytes and from a file, and the
// date reader on its own.

#include "TCatalogueFixture.h"
#include "TTestFiles.h"
#include "TTestRegistry.h"

#include "catalogue/TCatalogListing.h"
#include "catalogue/TListingDate.h"
#include "catalogue/TRuCatalogTables.h"
#include "platform/memtable/TMemTable.h"
#include "platform/text/TWin1251Codec.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

// One listing entry: chart, folio (six characters) and date (eleven), each
// closed by a bar.
QString Entry(const QString& chart, const QString& folio, const QString& date) {
    // Each field is closed by a bar, e.g. Entry("10001", "12ABCD", "01.02.2015 ") gives
    // "10001|12ABCD|01.02.2015 |"; the widths are left to the caller.
    return chart + QLatin1Char('|') + folio + QLatin1Char('|') + date + QLatin1Char('|');
}

} // namespace

// Each row is compared as bar-joined cells from TCatalogueFixture::TableRows: chart number, chart
// suffix, folio number, folio suffix and date, with "<null>" for a null cell.
class TCatalogListingTest : public QObject {
    Q_OBJECT

  private slots:
    void load_data() {
        QTest::addColumn<QString>("listing");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QStringList>("error"); // the failure's chain; empty: none

        // A four-digit chart is not taken as an entry: no row, no status and no failure.
        QTest::newRow("no match") << QStringLiteral("Catalogue\r\n1234|12ABCD|01.02.2015 |\r\n")
                                  << QStringList() << QStringList();
        // "12ABCD" splits into folio number 12 and suffix ABCD; "01.02.2015" is day first, so 1
        // February.
        QTest::newRow("full date") << Entry("10001", "12ABCD", "01.02.2015 ")
                                   << QStringList{"10001||12|ABCD|2015-02-01"} << QStringList();
        // Eleven blanks give 1899-01-01, and a blank folio number gives a null cell while its
        // letters stay as the suffix.
        QTest::newRow("eleven blanks, folio number blank")
            << Entry("10002 A", "  AB  ", "           ")
            << QStringList{"10002|A|<null>|AB|1899-01-01"} << QStringList();
        QTest::newRow("year only after blanks")
            << Entry("10003", "12    ", "   2015    ") << QStringList{"10003||12||2015-01-01"}
            << QStringList();
        QTest::newRow("year only before blanks")
            << Entry("10003", " 7    ", "2016       ") << QStringList{"10003||7||2016-01-01"}
            << QStringList();
        // A seven-digit chart number is split: 1234567 gives number 123456 and suffix 7.
        QTest::newRow("seven digits split six and one")
            << Entry("1234567", "12    ", "01.02.2015 ") << QStringList{"123456|7|12||2015-02-01"}
            << QStringList();
        QTest::newRow("Cyrillic suffixes")
            << Entry("10004 Бис", "12Б1.2", "1.2.2015   ")
            << QStringList{"10004|Бис|12|Б1.2|2015-02-01"} << QStringList();
        QTest::newRow("folio suffix of stop, hyphen and letters")
            << Entry("10011", "1 -.Яz", "01.02.2015 ") << QStringList{"10011||1|-.Яz|2015-02-01"}
            << QStringList();
        // The suffix "-1,2.ABCDEFGHIJKLMN " is trimmed, then cut to fifteen characters:
        // "-1,2.ABCDEFGHIJ".
        QTest::newRow("chart suffix trimmed and cut to 15")
            << Entry("10012 -1,2.ABCDEFGHIJKLMN ", "12    ", "01.02.2015 ")
            << QStringList{"10012|-1,2.ABCDEFGHIJ|12||2015-02-01"} << QStringList();
        QTest::newRow("text between entries skipped")
            << QStringLiteral("Head|er\r\n") + Entry("10005", "12    ", "01.02.2015 ") +
                   Entry("10006 B", " 3    ", "02.03.2016 ") + QStringLiteral("\r\nfooter 99999|")
            << QStringList{"10005||12||2015-02-01", "10006|B|3||2016-03-02"} << QStringList();
        // The 31 February stops the load with a failure; the row stored before it stays and the
        // third is never read.
        QTest::newRow("bad date keeps the rows before it")
            << Entry("10007", "12    ", "01.02.2015 ") + Entry("10008", "12    ", "31.02.2015 ") +
                   Entry("10009", "12    ", "01.02.2015 ")
            << QStringList{"10007||12||2015-02-01"}
            << QStringList{"'31.02.2015' is not a valid date"};
        QTest::newRow("full-stop date not complete")
            << Entry("10010", "12    ", "02.2015    ") << QStringList()
            << QStringList{"'02.2015' is not a valid date"};
        // The failure quotes "01.01.2015 1     ", the year turned into a full date with the rest
        // of the field after it, not the raw field.
        QTest::newRow("year with a second number")
            << Entry("10010", "12    ", "2015 1     ") << QStringList()
            << QStringList{"'01.01.2015 1     ' is not a valid date"};
    }
    void load() {
        QFETCH(QString, listing);
        QFETCH(QStringList, rows);
        QFETCH(QStringList, error);
        TMemTable table;
        TRuCatalogTables::DefineCatalog(table);
        table.Open();
        QStringList statuses;

        const QStringList chain = FailureChain([&] {
            // The listing is loaded as Windows-1251 bytes, so the Cyrillic rows also test the
            // decoding.
            TCatalogListing::Load(TWin1251Codec::Encode(listing), table,
                                  [&](const QString& text) { statuses << text; });
        });

        QCOMPARE(chain, error);
        QCOMPARE(TCatalogueFixture::TableRows(table), rows);
        QStringList expectedStatuses;
        // One status per stored row, counted from 1, so a load that fails reports only the rows it
        // kept.
        for (int count = 1; count <= rows.size(); ++count)
            expectedStatuses << QStringLiteral("Loaded chart from catalog: %1").arg(count);
        QCOMPARE(statuses, expectedStatuses);
        // The table must be out of editing after the load, whether it succeeded or failed.
        QVERIFY(!table.Editing());
    }

    // Loading again replaces the rows of the first load; a file that cannot
    // be read leaves the table empty.
    void loadFromFile() {
        QTemporaryDir dir;
        const QString first = dir.filePath(QStringLiteral("first.txt"));
        const QString second = dir.filePath(QStringLiteral("second.txt"));
        QVERIFY(WriteFile(first, TWin1251Codec::Encode(Entry("20001 Я", "12    ", "01.02.2015 ") +
                                                       Entry("20002", "12    ", "2015       "))));
        QVERIFY(WriteFile(second, TWin1251Codec::Encode(Entry("20003", "12    ", "01.02.2015 "))));
        TMemTable table;
        TRuCatalogTables::DefineCatalog(table);
        table.Open();

        // Rows of the first file are replaced by those of the second, not added to them.
        TCatalogListing::LoadFromFile(first, table);
        QCOMPARE(TCatalogueFixture::TableRows(table),
                 QStringList({"20001|Я|12||2015-02-01", "20002||12||2015-01-01"}));
        TCatalogListing::LoadFromFile(second, table);
        QCOMPARE(TCatalogueFixture::TableRows(table), QStringList({"20003||12||2015-02-01"}));

        const QStringList chain = FailureChain([&] {
            // A missing file fails with one message and still leaves the table empty, so the rows
            // of second.txt are gone.
            TCatalogListing::LoadFromFile(dir.filePath(QStringLiteral("none.txt")), table);
        });
        QCOMPARE(chain.size(), 1);
        QVERIFY2(chain.first().startsWith(QStringLiteral("Cannot open file")),
                 qPrintable(chain.first()));
        QCOMPARE(table.RecordCount(), 0);
        // A folder given as the file also fails with a single message.
        QVERIFY(FailureChain([&] { TCatalogListing::LoadFromFile(dir.path(), table); }).size() ==
                1);
    }

    void readDate_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("date"); // invalid: refused

        QTest::newRow("two digits each") << "01.02.2015" << QDate(2015, 2, 1);
        QTest::newRow("one digit day and month") << "1.2.2015" << QDate(2015, 2, 1);
        QTest::newRow("blanks around") << " 01 . 02 . 2015 " << QDate(2015, 2, 1);
        QTest::newRow("leap day") << "29.02.2016" << QDate(2016, 2, 29);
        // Two-digit years are placed in a century: 15 gives 2015 and 99 gives 1999.
        QTest::newRow("two-digit year") << "01.02.15" << QDate(2015, 2, 1);
        QTest::newRow("two-digit year of the last century") << "01.02.99" << QDate(1999, 2, 1);
        QTest::newRow("no leap day") << "29.02.2015" << QDate();
        QTest::newRow("no such day") << "31.02.2015" << QDate();
        QTest::newRow("month 13") << "01.13.2015" << QDate();
        QTest::newRow("day and month only") << "01.02" << QDate();
        QTest::newRow("stop without year") << "01.02." << QDate();
        QTest::newRow("fourth number") << "01.02.2015.1" << QDate();
        // A year must have at most four digits and must not be 0.
        QTest::newRow("five-digit year") << "01.02.20155" << QDate();
        QTest::newRow("year 0") << "01.02.0000" << QDate();
        QTest::newRow("empty") << "" << QDate();
        QTest::newRow("letters") << "aa.bb.cccc" << QDate();
    }
    // Valid texts are compared as dates; refused ones must fail with exactly one message quoting
    // the text as given.
    void readDate() {
        QFETCH(QString, text);
        QFETCH(QDate, date);
        if (date.isValid()) {
            QCOMPARE(TListingDate::Read(text), date);
            return;
        }
        QCOMPARE(FailureChain([&] { TListingDate::Read(text); }),
                 QStringList{QStringLiteral("'%1' is not a valid date").arg(text)});
    }

    void published_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QDate>("date");

        // A field of blanks is read as 1899-01-01; a bare year, with or without blanks around it,
        // gives 1 January of that year.
        QTest::newRow("eleven blanks") << "           " << QDate(1899, 1, 1);
        QTest::newRow("year between blanks") << "   2015    " << QDate(2015, 1, 1);
        QTest::newRow("bare year") << "2015" << QDate(2015, 1, 1);
        // A full date is read past the blanks on either side.
        QTest::newRow("date with a blank") << "15.06.2016 " << QDate(2016, 6, 15);
        QTest::newRow("date between blanks") << "  1.6.2016 " << QDate(2016, 6, 1);
    }
    void published() {
        QFETCH(QString, field);
        QFETCH(QDate, date);
        QCOMPARE(TListingDate::Published(field), date);
    }
};

VENDRA_REGISTER_TEST(TCatalogListingTest)

#include "tst_cataloguelisting.moc"
