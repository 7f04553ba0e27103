/*
 * Tests the binary package stream of TJEPackage: the bytes written, the order of the parts, what
 * the reader accepts, progress and outcome callbacks, and damaged input. A stream is a
 * little-endian 32-bit part count followed by parts. Each part is a 32-bit size, a 32-bit type and
 * a payload, and the size covers the type and the payload. Types 0 and 1 hold pre- and post-filter
 * text as UTF-16; the others hold one table each. Tests build packages with TPackageFixture, split
 * the saved bytes into TPart records, reorder, alter or damage them, reassemble and load them,
 * then compare packages through Contents.
 */
#include "TPackageFixture.h"
#include "TTestRegistry.h"

#include "exchange/TJEPackage.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <limits>

using TPart = TPackageFixture::TPart;

namespace {

// Expected first entry of the failure chain whenever reading a stream fails, whatever the cause
// underneath.
const QString kLoadFailed = QStringLiteral("Package load from stream are failed!");

// What the events of a package reported.
struct TEvents {
    // One (part index, part count) pair per load progress call. Test packages without filters give
    // {0,7} through {6,7}.
    QVector<QPair<int, int>> Load;
    // One (rows written so far, total rows) pair per save progress call, added after each table.
    QVector<QPair<int, int>> Save;
    int LoadSuccess = 0;
    int LoadFail = 0;
    int SaveSuccess = 0;
    int SaveFailed = 0;

    // Replaces all six stream callbacks of the package. The lambdas capture this, so a TEvents
    // must outlive every load or save on a package it watches. The tests keep both as locals in
    // one scope.
    void Watch(TJEPackage& package) {
        package.OnStreamLoad = [this](TJEPackage*, qint32 num, qint32 count) {
            Load << qMakePair(num, count);
        };
        package.OnStreamSave = [this](TJEPackage*, qint32 num, qint32 count) {
            Save << qMakePair(num, count);
        };
        package.OnStreamLoadSuccess = [this](TJEPackage*) { ++LoadSuccess; };
        package.OnStreamLoadFail = [this](TJEPackage*) { ++LoadFail; };
        package.OnStreamSaveSuccess = [this](TJEPackage*) { ++SaveSuccess; };
        package.OnStreamSaveFailed = [this](TJEPackage*) { ++SaveFailed; };
    }
};

// Everything a package holds, as text: filters and the rows of each table.
QStringList Contents(TJEPackage& package) {
    // Lines run pre-filters first, then one header and the row dump for each table in TableOrder,
    // then post-filters. Two packages compare equal only if filters, table states, row counts and
    // rows all match.
    QStringList all;
    all << QStringLiteral("pre: ") + package.PreFilters().join(QStringLiteral(" ; "));
    for (int kind : TJEPackage::TableOrder()) {
        const TMemDataSet& table = package.Table(kind);
        all << QStringLiteral("%1 active=%2 rows=%3")
                   .arg(TJEPackage::TableName(kind))
                   .arg(table.Active())
                   .arg(table.RecordCount());
        all << TPackageFixture::Rows(table);
    }
    all << QStringLiteral("post: ") + package.PostFilters().join(QStringLiteral(" ; "));
    return all;
}

// A package with rows in every table and filters of both kinds.
QByteArray RichPackage() {
    // Parts come out as 0 and 1 for the two pre-filters, 2 to 8 for the seven tables and 9 for the
    // post-filter. partsInAnotherOrderReadTheSame and damagedInputFails index into this layout.
    TJEPackage package;
    TPackageFixture::AddCatalogue(package, "RU");
    package.PreFilters() << "DELETE FROM NOTE_REFS WHERE NOTE = 'N1-RU'" << QString();
    package.PostFilters() << QStringLiteral(
        "UPDATE CHARTS SET CAPTION = 'Карта' WHERE ID = 'C-ED-RU'");
    // The Cyrillic post-filter makes sure text outside Latin-1 survives the UTF-16 encoding.
    return TPackageFixture::Save(package);
}

// Seven active tables with no rows and no filters, so the saved stream holds exactly seven table
// parts.
QByteArray EmptyPackage() {
    TJEPackage package;
    TPackageFixture::OpenAll(package);
    return TPackageFixture::Save(package);
}

// Also requires both filter lists to be empty, so a true result means the package holds nothing at
// all.
bool AllTablesEmpty(TJEPackage& package) {
    for (int kind : TJEPackage::TableOrder())
        if (package.Table(kind).RecordCount() != 0)
            return false;
    return package.PreFilters().isEmpty() && package.PostFilters().isEmpty();
}

} // namespace

// Reading and writing .jep streams: the bytes written, the order of parts,
// what the reader accepts, progress and failure notifications, and damaged
// input.
class TJEPackageStreamTest : public QObject {
    Q_OBJECT

    qint64 FDamagedMs = 0; // time spent on all damaged inputs

  private slots:
    // Runs after every slot, so FDamagedMs has summed the time of each damagedInputFails row. Each
    // row gets 1000 ms, but all rows together get 3000 ms.
    void cleanupTestCase() { QVERIFY2(FDamagedMs < 3000, qPrintable(QString::number(FDamagedMs))); }

    void roundTripKeepsFiltersAndRows_data() {
        QTest::addColumn<QStringList>("pre");
        QTest::addColumn<QStringList>("post");
        QTest::addColumn<QStringList>("admiralties");
        QTest::newRow("no filters, one admiralty")
            << QStringList() << QStringList() << QStringList{"RU"};
        QTest::newRow("filters of both kinds")
            << QStringList{"DELETE FROM NOTES WHERE ID = 'x'",
                           QStringLiteral("UPDATE CHARTS SET CAPTION = 'Жук'")}
            << QStringList{QString(), "DELETE FROM ISSUES"} << QStringList{"RU", "GB"};
        // OpenAll still runs, so all tables are active with zero rows. The expected chart count is
        // 4 * 0.
        QTest::newRow("only post-filters, no rows")
            << QStringList() << QStringList{"a", "b", "c"} << QStringList();
    }
    void roundTripKeepsFiltersAndRows() {
        QFETCH(QStringList, pre);
        QFETCH(QStringList, post);
        QFETCH(QStringList, admiralties);
        TJEPackage source;
        TPackageFixture::OpenAll(source);
        for (const QString& admiralty : admiralties)
            TPackageFixture::AddCatalogue(source, admiralty);
        source.PreFilters() = pre;
        source.PostFilters() = post;
        const QByteArray bytes = TPackageFixture::Save(source);

        TJEPackage target;
        TPackageFixture::Load(target, bytes);
        QCOMPARE(target.PreFilters(), pre);
        QCOMPARE(target.PostFilters(), post);
        QCOMPARE(Contents(target), Contents(source));
        // Each catalogue adds four charts, so the count grows with the number of admiralties.
        QCOMPARE(target.Charts().RecordCount(), 4 * admiralties.size());
        // Written again, the package gives the same bytes.
        QCOMPARE(TPackageFixture::Save(target), bytes);
    }

    void filterPartBytes_data() {
        QTest::addColumn<bool>("pre");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("partHex");
        // Part bytes: size 0x0a is 10, which is 4 type bytes plus 6 bytes of UTF-16LE for three
        // characters. Type 0 marks a pre-filter.
        QTest::newRow("pre-filter of three characters") << true << "abc"
                                                        << QByteArray("0a000000"
                                                                      "00000000"
                                                                      "610062006300");
        // An empty filter is still written as a part: size 4 covers only the type.
        QTest::newRow("empty pre-filter") << true << ""
                                          << QByteArray("04000000"
                                                        "00000000");
        // Ж is U+0416 and € is U+20AC, written little-endian as 1604 and ac20. The size is 4 + 4 =
        // 8 and type 1 marks a post-filter.
        QTest::newRow("post-filter beyond Latin-1") << false << QStringLiteral("Ж€")
                                                    << QByteArray("08000000"
                                                                  "01000000"
                                                                  "1604ac20");
        QTest::newRow("empty post-filter") << false << ""
                                           << QByteArray("04000000"
                                                         "01000000");
    }
    void filterPartBytes() {
        QFETCH(bool, pre);
        QFETCH(QString, text);
        QFETCH(QByteArray, partHex);
        TJEPackage package;
        TPackageFixture::OpenAll(package);
        (pre ? package.PreFilters() : package.PostFilters()) << text;
        const QByteArray bytes = TPackageFixture::Save(package);
        // Count 8 is the seven table parts plus the single filter part.
        QCOMPARE(bytes.left(4).toHex(), QByteArray("08000000"));
        const QVector<TPart> parts = TPackageFixture::Parts(bytes);
        // A pre-filter precedes the tables and a post-filter follows them, so the part under test
        // is the first or the last.
        QCOMPARE((pre ? parts.first() : parts.last()).Bytes().toHex(), partHex);

        TJEPackage target;
        TPackageFixture::Load(target, bytes);
        QCOMPARE(pre ? target.PreFilters() : target.PostFilters(), QStringList{text});
        QVERIFY((pre ? target.PostFilters() : target.PreFilters()).isEmpty());
    }

    void partsAreWrittenInOrder_data() {
        QTest::addColumn<int>("preCount");
        QTest::addColumn<int>("postCount");
        QTest::newRow("no filters") << 0 << 0;
        QTest::newRow("two pre-filters") << 2 << 0;
        QTest::newRow("three post-filters") << 0 << 3;
        QTest::newRow("both") << 2 << 3;
    }
    void partsAreWrittenInOrder() {
        QFETCH(int, preCount);
        QFETCH(int, postCount);
        TJEPackage package;
        TPackageFixture::AddCatalogue(package, "RU");
        for (int i = 0; i < preCount; ++i)
            package.PreFilters() << QStringLiteral("pre %1").arg(i);
        for (int i = 0; i < postCount; ++i)
            package.PostFilters() << QStringLiteral("post %1").arg(i);
        TEvents events;
        events.Watch(package);
        const QByteArray bytes = TPackageFixture::Save(package);

        // The count is seven table parts plus one part per filter. For the "both" row that is 7 +
        // 2 + 3 = 12.
        QCOMPARE(qFromLittleEndian<qint32>(bytes.constData()), 7 + preCount + postCount);
        QStringList written;
        qsizetype end = 4;
        for (const TPart& part : TPackageFixture::Parts(bytes)) {
            // Each part occupies its 4-byte size field plus Size bytes, and Size already includes
            // the type field.
            end += 4 + part.Size;
            // Filter parts are shown as type:text by decoding the payload as UTF-16, with the byte
            // length halved. Table parts are shown only by their type number.
            written << (part.Type <= 1
                            ? QStringLiteral("%1:%2").arg(part.Type).arg(QString::fromUtf16(
                                  reinterpret_cast<const char16_t*>(part.Payload.constData()),
                                  part.Payload.size() / 2))
                            : QString::number(part.Type));
        }
        // The parts must tile the stream exactly, with no bytes before or after them.
        QCOMPARE(end, bytes.size());
        QStringList expected;
        for (int i = 0; i < preCount; ++i)
            expected << QStringLiteral("0:pre %1").arg(i);
        // Table type codes in the order they are written. ADMIRALTIES is 2, FOLIOS 5, CHARTS 3,
        // EDITIONS 4, ISSUES 6, NOTES 7 and NOTE_REFS 8, so codes do not follow write order.
        expected << "2"
                 << "5"
                 << "3"
                 << "4"
                 << "6"
                 << "7"
                 << "8";
        for (int i = 0; i < postCount; ++i)
            expected << QStringLiteral("1:post %1").arg(i);
        QCOMPARE(written, expected);

        // Progress counts rows after each table: 1 admiralty, 1 folio, 4 charts,
        // 4 editions, 2 issues, 2 notes, 2 references.
        const QVector<QPair<int, int>> save = {{1, 16},  {2, 16},  {6, 16}, {10, 16},
                                               {12, 16}, {14, 16}, {16, 16}};
        // Filters give no save progress. Only the seven tables do, so each row of this test
        // expects the same seven pairs.
        QCOMPARE(events.Save, save);
        QCOMPARE(events.SaveSuccess, 1);
        QCOMPARE(events.SaveFailed, 0);
    }

    void packageWithoutRowsReadsAsSevenEmptyTables() {
        const QByteArray bytes = EmptyPackage();
        QCOMPARE(TPackageFixture::Parts(bytes).size(), 7);
        // Count 7 and no filter parts, since the package has no filters.
        QCOMPARE(bytes.left(4).toHex(), QByteArray("07000000"));
        TJEPackage package;
        TEvents events;
        events.Watch(package);
        TPackageFixture::Load(package, bytes);
        // Load progress reports the part index and the part count, starting at 0. This differs
        // from save progress, which reports cumulative rows.
        const QVector<QPair<int, int>> expected = {{0, 7}, {1, 7}, {2, 7}, {3, 7},
                                                   {4, 7}, {5, 7}, {6, 7}};
        QCOMPARE(events.Load, expected);
        QCOMPARE(events.LoadSuccess, 1);
        QCOMPARE(events.LoadFail, 0);
        for (int kind : TJEPackage::TableOrder()) {
            // Reading a table part with no rows still leaves that table open.
            QVERIFY2(package.Table(kind).Active(), qPrintable(TJEPackage::TableName(kind)));
            QCOMPARE(package.Table(kind).RecordCount(), 0);
        }
    }

    void partsInAnotherOrderReadTheSame_data() {
        QTest::addColumn<QVector<int>>("order"); // indexes into the written parts
        // Written: 0 pre, 1 pre, 2 ADMIRALTIES, 3 FOLIOS, 4 CHARTS, 5 EDITIONS,
        // 6 ISSUES, 7 NOTES, 8 NOTE_REFS, 9 post.
        QTest::newRow("post-filter first") << QVector<int>{9, 0, 1, 2, 3, 4, 5, 6, 7, 8};
        // Swaps index 2 (ADMIRALTIES) and index 7 (NOTES), so a dependent table arrives before the
        // table it refers to.
        QTest::newRow("notes before admiralties") << QVector<int>{0, 1, 7, 3, 4, 5, 6, 2, 8, 9};
        QTest::newRow("reversed") << QVector<int>{9, 8, 7, 6, 5, 4, 3, 2, 1, 0};
        // Interleaves filter parts with table parts. A pre-filter appears after tables and the
        // post-filter sits mid-stream.
        QTest::newRow("filters between tables") << QVector<int>{2, 0, 3, 9, 4, 5, 1, 6, 7, 8};
    }
    void partsInAnotherOrderReadTheSame() {
        QFETCH(QVector<int>, order);
        const QByteArray ordered = RichPackage();
        const QVector<TPart> parts = TPackageFixture::Parts(ordered);
        QCOMPARE(parts.size(), 10);
        QVector<TPart> moved;
        for (int index : order)
            moved << parts.at(index);

        TJEPackage expected;
        TPackageFixture::Load(expected, ordered);
        TJEPackage package;
        TPackageFixture::Load(package, TPackageFixture::Assemble(moved));
        // Filters keep the order in which they are met.
        QStringList pre;
        // The pre-filter parts sit at indexes 0 and 1 of the written stream, which are also their
        // positions in expected.PreFilters(). This builds them in the order the moved stream meets
        // them.
        for (int index : order)
            if (parts.at(index).Type == 0)
                pre << expected.PreFilters().at(index);
        QCOMPARE(package.PreFilters(), pre);
        package.PreFilters() = expected.PreFilters();
        QCOMPARE(Contents(package), Contents(expected));
    }

    void onlyTheLowByteOfTheTypeCounts_data() {
        QTest::addColumn<quint32>("type");
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QString>("reads"); // what the extra part adds
        // Only the low byte of the type is used. 9, 0x109 (low byte 9), 255 and 0x12345620 (low
        // byte 0x20) name no part kind, so those parts are skipped.
        QTest::newRow("9 skipped") << quint32(9) << QByteArray("\xff\xfe garbage") << "";
        QTest::newRow("0x109 skipped") << quint32(0x109) << QByteArray(3, '\x07') << "";
        QTest::newRow("255 skipped, empty") << quint32(255) << QByteArray() << "";
        QTest::newRow("0x12345620 skipped") << quint32(0x12345620) << QByteArray(40, '\0') << "";
        // Low byte 0 makes this a pre-filter. The payload is UTF-16LE "xy".
        QTest::newRow("0x100 pre-filter") << quint32(0x100) << QByteArray("x\0y\0", 4) << "pre: xy";
        QTest::newRow("0xff01 post-filter") << quint32(0xff01) << QByteArray("z\0", 2) << "post: z";
        // A 3-byte payload holds one whole UTF-16 unit, "x", and one spare byte, which is ignored.
        QTest::newRow("odd length: the last byte is dropped")
            << quint32(0) << QByteArray("x\0y", 3) << "pre: x";
    }
    void onlyTheLowByteOfTheTypeCounts() {
        QFETCH(quint32, type);
        QFETCH(QByteArray, payload);
        QFETCH(QString, reads);
        const QByteArray bytes = EmptyPackage();
        QVector<TPart> parts = TPackageFixture::Parts(bytes);
        // Inserted after the third table part, so the reader meets the extra part between valid
        // tables.
        parts.insert(3, TPackageFixture::Part(type, payload));
        TJEPackage package;
        TEvents events;
        events.Watch(package);
        TPackageFixture::Load(package, TPackageFixture::Assemble(parts));
        // A skipped part still counts: eight parts give eight progress calls, the last being index
        // 7 of 8.
        QCOMPARE(events.Load.size(), 8);
        QCOMPARE(events.Load.last(), qMakePair(7, 8));
        QCOMPARE(events.LoadSuccess, 1);
        QCOMPARE(package.PreFilters().join(""),
                 reads.startsWith("pre: ") ? reads.mid(5) : QString());
        QCOMPARE(package.PostFilters().join(""),
                 reads.startsWith("post: ") ? reads.mid(6) : QString());
        for (int kind : TJEPackage::TableOrder())
            QVERIFY(package.Table(kind).Active());
    }

    void typeWithHighBitsReadsAsItsTable() {
        TJEPackage source;
        TPackageFixture::AddCatalogue(source, "RU");
        TPackageFixture::AddCatalogue(source, "GB");
        QVector<TPart> parts = TPackageFixture::Parts(TPackageFixture::Save(source));
        QCOMPARE(parts.first().Type, 2u);
        // 0x102 has low byte 2, so the part still reads as ADMIRALTIES despite the high bits.
        parts.first().Type = 0x102;
        TJEPackage package;
        TPackageFixture::Load(package, TPackageFixture::Assemble(parts));
        QCOMPARE(TPackageFixture::Ids(package.Admiralties()), QStringList({"GB", "RU"}));
        QCOMPARE(Contents(package), Contents(source));
    }

    void mismatchedTableFailsTheWholeRead_data() {
        QTest::addColumn<QByteArray>("from");
        QTest::addColumn<QByteArray>("to");
        QTest::addColumn<QString>("table");
        // A field description is its number, type code, name length and name.
        QTest::newRow("CHARTS.SCALE as double")
            << QByteArray("\x07\x03\x05SCALE") << QByteArray("\x07\x06\x05SCALE") << "CHARTS";
        QTest::newRow("NOTES.NUMBER as field 9") << QByteArray("\x02\x01\x06NUMBER\x03")
                                                 << QByteArray("\x09\x01\x06NUMBER\x03") << "NOTES";
        QTest::newRow("NOTE_REFS.NOTE renamed")
            << QByteArray("\x02\x01\x04NOTE\x03") << QByteArray("\x02\x01\x04NOTA\x03")
            << "NOTE_REFS";
    }
    void mismatchedTableFailsTheWholeRead() {
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, to);
        QFETCH(QString, table);
        QVector<TPart> parts = TPackageFixture::Parts(RichPackage());
        int changed = 0;
        for (TPart& part : parts) {
            // Each pattern is searched only in its own table's parts. TableName takes the part
            // type because table kinds and type codes share values.
            if (part.Type >= 2 && TJEPackage::TableName(int(part.Type)) == table &&
                part.Payload.contains(from)) {
                part.Payload.replace(from, to);
                ++changed;
            }
        }
        // Exactly one replacement guarantees the pattern is unique, so the failure comes from the
        // intended table and no other.
        QCOMPARE(changed, 1);

        TJEPackage package;
        TPackageFixture::Load(package, RichPackage()); // holds rows before the read
        package.SetExtractFullCatalog(true);
        TEvents events;
        events.Watch(package);
        const QStringList chain = TPackageFixture::FailureOf(
            [&] { TPackageFixture::Load(package, TPackageFixture::Assemble(parts)); });
        // Only the first two entries are checked: the package message, then the table message.
        // Deeper causes are left free.
        QCOMPARE(chain.mid(0, 2),
                 QStringList({kLoadFailed,
                              QStringLiteral("Table \"%1\" can not be loaded from current stream!")
                                  .arg(table)}));
        // The package held RichPackage rows before this read. A failed read must clear them, not
        // keep the old rows or a partly read mix.
        QVERIFY(AllTablesEmpty(package));
        QVERIFY(!package.ExtractFullCatalog());
        QCOMPARE(events.LoadFail, 1);
        QCOMPARE(events.LoadSuccess, 0);
        // Reading stops at the bad table, so fewer progress calls arrive than there are parts.
        QVERIFY(events.Load.size() < parts.size());
    }

    // A second part of the same table replaces the rows of the first.
    void repeatedTablePartReplacesTheFirst() {
        TJEPackage first;
        TPackageFixture::AddCatalogue(first, "RU");
        TJEPackage second;
        // IdleChart gives the GB catalogue a chart with id C-IDLE-GB. Only its CHARTS part is
        // reused.
        TPackageFixture::AddCatalogue(second, "GB", TPackageFixture::IdleChart);
        QVector<TPart> parts = TPackageFixture::Parts(TPackageFixture::Save(first));
        // Index 2 is CHARTS because the package has no filters. It is appended after all parts of
        // the first package.
        parts << TPackageFixture::Parts(TPackageFixture::Save(second)).at(2); // its CHARTS
        TJEPackage package;
        TPackageFixture::Load(package, TPackageFixture::Assemble(parts));
        // The later CHARTS part replaces the earlier rows rather than adding to them, while the
        // other tables keep the first package's rows.
        QCOMPARE(TPackageFixture::Ids(package.Charts()), QStringList{"C-IDLE-GB"});
        QCOMPARE(TPackageFixture::Ids(package.Admiralties()), QStringList{"RU"});
    }

    // A package is written and read at the device's position, so it may
    // follow other bytes and be followed by them.
    void packagesFollowEachOtherInOneDevice() {
        TJEPackage first;
        TPackageFixture::AddCatalogue(first, "RU");
        first.PreFilters() << "one";
        TJEPackage second;
        TPackageFixture::AddCatalogue(second, "GB");
        second.PostFilters() << "two";
        QBuffer buffer;
        buffer.open(QIODevice::ReadWrite);
        // Four bytes ahead of the first package show that writing starts at the current position
        // and does not rewind.
        buffer.write("HEAD");
        first.SaveToStream(&buffer);
        second.SaveToStream(&buffer);
        QCOMPARE(buffer.data(),
                 QByteArray("HEAD") + TPackageFixture::Save(first) + TPackageFixture::Save(second));
        // Skips "HEAD". Each load must stop exactly at its package's end so the next load starts
        // on the second package.
        buffer.seek(4);
        TJEPackage package;
        package.LoadFromStream(&buffer);
        QCOMPARE(Contents(package), Contents(first));
        package.LoadFromStream(&buffer);
        QCOMPARE(Contents(package), Contents(second));
        // After two loads the position sits at the end, so neither read went past its own bytes.
        QCOMPARE(buffer.pos(), buffer.size());
    }

    void countZeroReadsNothing() {
        TJEPackage package;
        TPackageFixture::Load(package, RichPackage());
        TEvents events;
        events.Watch(package);
        // A stream that is only a zero count succeeds without progress calls, yet still empties
        // the rows loaded before it.
        TPackageFixture::Load(package, TPackageFixture::Int32(0));
        QCOMPARE(events.LoadSuccess, 1);
        QCOMPARE(events.LoadFail, 0);
        QVERIFY(events.Load.isEmpty());
        QVERIFY(AllTablesEmpty(package));
    }

    void writingClosedTablesFails_data() {
        QTest::addColumn<QStringList>("closed");
        // Save progress fires after each table, so this counts the tables written before the first
        // closed one. CHARTS is third, giving 2, and NOTE_REFS is seventh, giving 6.
        QTest::addColumn<int>("progressBefore"); // tables written before the failure
        QTest::newRow("fresh package")
            << QStringList{"ADMIRALTIES", "FOLIOS", "CHARTS",   "EDITIONS",
                           "ISSUES",      "NOTES",  "NOTE_REFS"}
            << 0;
        QTest::newRow("only NOTE_REFS closed") << QStringList{"NOTE_REFS"} << 6;
        QTest::newRow("CHARTS closed") << QStringList{"CHARTS"} << 2;
    }
    void writingClosedTablesFails() {
        QFETCH(QStringList, closed);
        QFETCH(int, progressBefore);
        TJEPackage package;
        TPackageFixture::AddCatalogue(package, "RU");
        package.PreFilters() << "pre";
        for (int kind : TJEPackage::TableOrder())
            if (closed.contains(TJEPackage::TableName(kind)))
                package.Table(kind).Close();
        TEvents events;
        events.Watch(package);
        QBuffer buffer;
        buffer.open(QIODevice::ReadWrite);
        const QStringList chain =
            TPackageFixture::FailureOf([&] { package.SaveToStream(&buffer); });
        // Both rows fail with the same two messages whichever table is closed first.
        QCOMPARE(chain, QStringList({"Dataset saving to the stream are failed!",
                                     "Can't save closed dataset!"}));
        QCOMPARE(events.SaveFailed, 1);
        QCOMPARE(events.SaveSuccess, 0);
        QCOMPARE(events.Save.size(), progressBefore);
    }

    void filesAreWrittenAndRead() {
        QTemporaryDir dir;
        const QString fileName = dir.filePath("package.jep");
        {
            QFile old(fileName);
            QVERIFY(old.open(QIODevice::WriteOnly));
            // A larger existing file checks that saving truncates it: the file must then hold
            // exactly the saved bytes.
            old.write(QByteArray(100000, 'x'));
        }
        TJEPackage source;
        TPackageFixture::AddCatalogue(source, "RU");
        source.PostFilters() << "post";
        source.SaveToFile(fileName);
        QFile file(fileName);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), TPackageFixture::Save(source));

        TJEPackage target;
        target.LoadFromFile(fileName);
        QCOMPARE(Contents(target), Contents(source));
        // A missing file fails with a single message, unlike the two-level chains of stream
        // failures.
        QCOMPARE(TPackageFixture::FailureOf([&] {
                     target.LoadFromFile(dir.filePath("missing.jep"));
                 }).size(),
                 1);
        // Unlike a damaged stream, a file that cannot be opened leaves the loaded rows in place.
        QCOMPARE(Contents(target), Contents(source)); // a missing file changes nothing

        // A package that cannot be written leaves an existing file alone.
        const QByteArray before = TPackageFixture::Save(source);
        // Closing NOTES makes the next save fail partway, after the tables before it have been
        // written.
        target.Notes().Close();
        QVERIFY(!TPackageFixture::FailureOf([&] { target.SaveToFile(fileName); }).isEmpty());
        // The read handle opened earlier is rewound to see what is now in the file. The old
        // content must remain.
        QVERIFY(file.seek(0));
        QCOMPARE(file.readAll(), before);
    }

    // Damaged bytes fail the read with the package's message, quickly, and
    // leave the package cleared; none may crash or allocate beyond the input.
    void damagedInputFails_data() {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray valid = RichPackage();
        const QVector<TPart> parts = TPackageFixture::Parts(valid);
        // Every prefix from 0 bytes up to one byte short of the whole stream, so each field and
        // part boundary gets cut once.
        for (int cut = 0; cut < valid.size(); ++cut)
            QTest::addRow("truncated to %d of %d bytes", cut, int(valid.size())) << valid.left(cut);

        // Builds the correct count, then a first part of the given size with type 0, then the rest
        // of the valid stream from after the first part's type field.
        const auto withFirst = [&](qint32 size, const QByteArray& tail) {
            return TPackageFixture::Int32(qint32(parts.size())) + TPackageFixture::Int32(size) +
                   TPackageFixture::Int32(0) + tail;
        };
        // 0 and 3 are shorter than the 4-byte type field. The negative sizes, -1 to INT_MIN, are
        // invalid lengths. 0x7fffffff and 0x40000000 far exceed the input, so the reader must not
        // allocate by them.
        for (qint32 size :
             {0, 3, -1, -4, -100, std::numeric_limits<qint32>::min(), 0x7fffffff, 0x40000000})
            QTest::addRow("part size %d", size) << withFirst(size, valid.mid(4 + 8));
        {
            QVector<TPart> beyond = parts;
            beyond.last().Size += 1; // one byte more than the file holds
            QTest::newRow("last payload beyond the end") << TPackageFixture::Assemble(beyond);
            QVector<TPart> table = parts;
            // Index 4 is the CHARTS part. Its payload then takes the first two bytes of the next
            // part's size field, which misaligns everything after it.
            table[4].Size += 2; // CHARTS part swallows the next part's start
            QTest::newRow("table size off by two") << TPackageFixture::Assemble(table);
        }
        // Negative part counts, including INT_MIN.
        for (qint32 count : {-1, -7, std::numeric_limits<qint32>::min()})
            QTest::addRow("part count %d", count) << TPackageFixture::Assemble(parts, count);
        // The count promises 0x7fffffff parts but only one follows, so the reader must fail at the
        // end of input and not allocate by the count.
        QTest::newRow("huge count, one part")
            << TPackageFixture::Assemble({parts.at(2)}, 0x7fffffff);
        QTest::newRow("count above the parts")
            << TPackageFixture::Assemble(parts, qint32(parts.size() + 1));
        // Fixed seeds keep the random rows the same on every run, so a failing row can be
        // reproduced.
        for (quint32 seed : {1u, 2u, 3u, 5u, 8u, 13u, 21u, 34u}) {
            QRandomGenerator random(seed);
            QByteArray garbage(int(random.bounded(1, 400)), Qt::Uninitialized);
            for (char& c : garbage)
                c = char(random.bounded(256));
            QTest::addRow("garbage after a count, seed %u", seed)
                << TPackageFixture::Int32(7) + garbage;
            QByteArray payload(int(random.bounded(0, 300)), Qt::Uninitialized);
            for (char& c : payload)
                c = char(random.bounded(256));
            // bounded(7) yields 0 to 6, so the type is 2 to 8 and always names one of the seven
            // tables.
            const quint32 type = 2 + random.bounded(7);
            QTest::addRow("garbage table payload, type %u, seed %u", type, seed)
                << TPackageFixture::Assemble({TPackageFixture::Part(type, payload)});
        }
        {
            QByteArray lying =
                parts.at(4).Payload; // its own body size says more than the part holds
            // The first 4 bytes of the CHARTS payload are overwritten with a size near INT_MAX.
            // The payload itself is left short.
            qToLittleEndian(qint32(0x7ffffff0), lying.data());
            QTest::newRow("table body size huge")
                << TPackageFixture::Assemble({TPackageFixture::Part(3, lying)});
            // The record count of a table without rows is its stream's last
            // 4 bytes.
            TJEPackage empty;
            TPackageFixture::OpenAll(empty);
            QByteArray none = TPackageFixture::Parts(TPackageFixture::Save(empty)).at(2).Payload;
            // With no rows, the record count is the last 4 bytes, per the comment above, so this
            // claims 0x7fffffff records with no row data.
            qToLittleEndian(qint32(0x7fffffff), none.data() + none.size() - 4);
            QTest::newRow("table record count huge")
                << TPackageFixture::Assemble({TPackageFixture::Part(3, none)});
            // A valid ADMIRALTIES table body under the CHARTS type, so the field layout does not
            // match the expected one.
            QTest::newRow("ADMIRALTIES stream as CHARTS")
                << TPackageFixture::Assemble({TPackageFixture::Part(3, parts.at(2).Payload)});
        }
    }
    void damagedInputFails() {
        QFETCH(QByteArray, bytes);
        TJEPackage package;
        // Starts from a filled package so the final check shows the failed read cleared real rows
        // and filters.
        TPackageFixture::Load(package, RichPackage());
        TEvents events;
        events.Watch(package);
        QElapsedTimer timer;
        timer.start();
        const QStringList chain =
            TPackageFixture::FailureOf([&] { TPackageFixture::Load(package, bytes); });
        FDamagedMs += timer.elapsed();
        // Each row gets its own 1000 ms limit, while cleanupTestCase caps the total over all rows.
        QVERIFY2(timer.elapsed() < 1000, qPrintable(QString::number(timer.elapsed())));
        QVERIFY(!chain.isEmpty());
        QCOMPARE(chain.first(), kLoadFailed);
        QCOMPARE(events.LoadFail, 1);
        QCOMPARE(events.LoadSuccess, 0);
        QVERIFY(AllTablesEmpty(package));
    }
};

VENDRA_REGISTER_TEST(TJEPackageStreamTest)

#include "tst_jepackage_stream.moc"
