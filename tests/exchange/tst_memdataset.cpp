/*
 * Tests TMemDataSet's binary stream. SaveToStream writes a little-endian body size, a field count,
 * one description per field and a record count, then each record as every field's number followed
 * by its value. LoadFromStream reads that back into a table whose fields were defined beforehand.
 * The helpers build expected streams by hand (TBytes), define fields from short strings (Define),
 * run saves and loads through QBuffer (Save, Load), and turn a thrown exception into its list of
 * messages (FailureOf). Each test saves a source table and loads it into a target with its own
 * preset fields, then compares bytes, values, exception chains, the Active state and the callbacks
 * it set.
 */
#include "TTestDatabase.h"
#include "TTestFiles.h"
#include "TTestRegistry.h"

#include "base/EError.h"
#include "diag/TExceptionInfo.h"
#include "exchange/TMemDataSet.h"
#include "exchange/TMemDataSetException.h"
#include "platform/sql/TDatabase.h"
#include "platform/sql/TQuery.h"
#include "platform/sql/TTransaction.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <bit>
#include <cmath>
#include <limits>

// Lets TFieldDataType values sit in a QTest data column, as the type column of
// writesAndReadsEveryType_data does.
Q_DECLARE_METATYPE(TFieldDataType)

namespace {

// The outermost messages of load and save failures and of stream errors. The tests compare message
// chains exactly, so each text must match what the dataset throws, character for character.
const QString kLoadFailed = QStringLiteral("Dataset loading from stream are failed!");
const QString kSaveFailed = QStringLiteral("Dataset saving to the stream are failed!");
const QString kRefused = QStringLiteral("This type can not be marshaling!");
const QString kUnknown = QStringLiteral("Try to marshaing unknown type!");
const QString kReadError = QStringLiteral("Stream read error");
const QString kWriteError = QStringLiteral("Stream write error");

// The messages of an exception and its causes, outermost first.
QStringList Chain(std::exception_ptr exc) {
    return TExceptionInfo::Messages(exc);
}

// Runs the operation and returns the message chain of whatever it throws, or an empty list when it
// returns normally, so an empty list means success.
template <typename F> QStringList FailureOf(F&& operation) {
    try {
        operation();
    } catch (...) {
        return Chain(std::current_exception());
    }
    return {};
}

// Little-endian bytes, put together by hand as the format describes them.
struct TBytes {
    // Bytes collected so far, without the leading body size that Stream adds.
    QByteArray Data;
    // Appends only the low byte of v, so U8(255) is a single 0xff byte.
    TBytes& U8(int v) {
        Data.append(char(v));
        return *this;
    }
    TBytes& U16(quint16 v) { return Raw(&v, 2); }
    TBytes& I32(qint32 v) { return Raw(&v, 4); }
    TBytes& Hex(const char* hex) {
        Data.append(QByteArray::fromHex(hex));
        return *this;
    }
    TBytes& Ascii(const QByteArray& text) {
        Data.append(text);
        return *this;
    }
    // One field description as the stream holds it: field number, type code and name length, one
    // byte each, then the name bytes. Description(1, ftString, "ID") gives 3 + 2 bytes.
    TBytes& Description(int fieldNo, int type, const QByteArray& name) {
        return U8(fieldNo).U8(type).U8(int(name.size())).Ascii(name);
    }
    // Converts the value to little-endian before appending its first size bytes, so the bytes
    // match the stream on any host.
    template <typename T> TBytes& Raw(const T* value, int size) {
        T le = qToLittleEndian(*value);
        Data.append(reinterpret_cast<const char*>(&le), size);
        return *this;
    }
    // The body-size field in front of everything added so far.
    QByteArray Stream() const {
        QByteArray out;
        // The body size counts only the bytes after the size field itself. For 10 bytes of Data
        // the output is 0a000000 followed by those 10 bytes.
        const qint32 size = qToLittleEndian(qint32(Data.size()));
        out.append(reinterpret_cast<const char*>(&size), 4);
        return out + Data;
    }
};

// Field definitions written "NAME:type[:size],...".
void Define(TMemTable& table, const QString& defs) {
    // Empty pieces are skipped, so a trailing comma adds no field. The type is the numeric code,
    // and a missing size part gives 0 through value(2): "ID:1:21" is type 1 with size 21, and
    // "N:3" is type 3 with size 0.
    for (const QString& def : defs.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList parts = def.split(QLatin1Char(':'));
        table.AddFieldDef(parts.at(0), TFieldDataType(parts.at(1).toInt()), parts.value(2).toInt());
    }
}

// Saves into a fresh in-memory buffer and returns everything written, body size included.
QByteArray Save(TMemDataSet& table) {
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    table.SaveToStream(&buffer);
    return buffer.data();
}

// Loads from a read-only buffer positioned at its start. Exceptions from LoadFromStream pass to
// the caller.
void Load(TMemDataSet& table, const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    table.LoadFromStream(&buffer);
}

// Joins each record's value of the field with commas, in record order, so a whole column compares
// as one string such as "x,y,a,b,c".
QString Column(const TMemTable& table, const QString& field) {
    QStringList values;
    for (int r = 0; r < table.RecordCount(); ++r)
        values << table.RecordValue(r, table.FieldIndex(field)).toString();
    return values.join(QLatin1Char(','));
}

// The package's CHARTS table as it is preset before a package is read.
void DefineCharts(TMemTable& table) {
    // Field order and type codes must agree with what the copied query yields, because loading
    // checks each stored field's number and type against the preset table.
    Define(table, "ID:1:21,PREFIX:1:21,NUMBER:3,SUFFIX:1:33,CAPTION:1:256,FOLIO:1:21,SCALE:3,"
                  "LLAT:6,LLNG:6,RLAT:6,RLNG:6,TERMINATED:5,TERMINATION_DATE:9,PREVIOUS:16:4096,"
                  "PRESETED:5,VISIBLE:5,UPDNUM:25");
}

} // namespace

// The memory dataset stream: the exact bytes of every type, the checks of a
// stream against the table, what a failure leaves behind, notifications and
// files, and damaged input.
class TMemDataSetTest : public QObject {
    Q_OBJECT

    // A table with one field of many kinds and two records, for the damaged
    // stream cases.
    static QString RichDefs() { return "ID:1:21,N:3,B:15,D:9,M:16,E:45,X:6,W:24:10,C:23,L:25,S:2"; }
    // Two records filling every field of RichDefs, then saved; damagedInputFails_data cuts and
    // alters these bytes. The values give each type a non-empty encoding, such as a three-byte
    // blob and 1 << 40 for the largeint.
    static QByteArray RichStream() {
        TMemDataSet table;
        Define(table, RichDefs());
        table.Open();
        for (int i = 0; i < 2; ++i) {
            table.Append();
            table.SetValue("ID", QStringLiteral("row%1").arg(i));
            table.SetValue("N", 1000 + i);
            table.SetValue("B", QByteArray("\x00\x01\x02", 3));
            table.SetValue("D", QDate(2024, 6, 1 + i));
            table.SetValue("M", "Примечание");
            table.SetValue("E", 2.5);
            table.SetValue("X", 1.1 * i);
            table.SetValue("W", "wide");
            table.SetValue("C", "Z");
            table.SetValue("L", qint64(1) << 40);
            table.SetValue("S", -7);
            table.Post();
        }
        return Save(table);
    }

  private slots:
    // Each row gives the bytes that one value and one null of a type take after the field number,
    // and what each reads back as. For example, integer 0x12345678 is written 78563412, and
    // currency 1.5 is 15000 (0x3a98) as an eight-byte integer. A date is a double counting days
    // from 1899-12-30, so 1900-01-01 is 2.0.
    void writesAndReadsEveryType_data() {
        QTest::addColumn<TFieldDataType>("type");
        QTest::addColumn<int>("size");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QByteArray>("valueHex");
        QTest::addColumn<QVariant>("readBack");
        QTest::addColumn<QByteArray>("nullHex");
        QTest::addColumn<QVariant>("nullReadBack");
        // Nulls of the four-, eight- and ten-byte kinds are all zero bytes; for text and byte
        // kinds a null is a zero length.
        const QByteArray zero4 = "00000000";
        const QByteArray zero8 = "0000000000000000";
        const QVariant noBytes = QVariant(QByteArray());
        const QDate epoch(1899, 12, 30);
        // Text is a byte length followed by UTF-16LE units: "Ab" is length 4, then 41 00 62 00. A
        // null is length 0 and reads back as an empty string.
        QTest::newRow("1 text") << ftString << 10 << QVariant("Ab")
                                << QByteArray("0400000041006200") << QVariant("Ab") << zero4
                                << QVariant("");
        QTest::newRow("2 smallint") << ftSmallint << 0 << QVariant(-2) << QByteArray("feff")
                                    << QVariant(-2) << QByteArray("0000") << QVariant(0);
        QTest::newRow("3 integer")
            << ftInteger << 0 << QVariant(0x12345678) << QByteArray("78563412")
            << QVariant(0x12345678) << zero4 << QVariant(0);
        QTest::newRow("4 word") << ftWord << 0 << QVariant(65535) << QByteArray("ffff")
                                << QVariant(65535) << QByteArray("0000") << QVariant(0);
        QTest::newRow("5 boolean") << ftBoolean << 0 << QVariant(true) << QByteArray("01")
                                   << QVariant(true) << QByteArray("00") << QVariant(false);
        // ftFloat takes ten bytes, an 80-bit extended value. 1.0 has mantissa 0x8000000000000000
        // and exponent 0x3fff. -0.15625 is 1.25 times 2 to the -3, so its mantissa is
        // 0xa000000000000000 and its exponent 0x3ffc, with the sign bit set.
        QTest::newRow("6 float one")
            << ftFloat << 0 << QVariant(1.0) << QByteArray("0000000000000080ff3f") << QVariant(1.0)
            << QByteArray("00000000000000000000") << QVariant(0.0);
        QTest::newRow("6 float -0.15625")
            << ftFloat << 0 << QVariant(-0.15625) << QByteArray("00000000000000a0fcbf")
            << QVariant(-0.15625) << QByteArray("00000000000000000000") << QVariant(0.0);
        QTest::newRow("7 currency")
            << ftCurrency << 0 << QVariant(1.5) << QByteArray("983a000000000000") << QVariant(1.5)
            << zero8 << QVariant(0.0);
        // The value is written as a 32-bit integer, so 7.6 is rounded to 8 and reads back as the
        // double 8.0.
        QTest::newRow("8 bcd drops the fraction")
            << ftBCD << 0 << QVariant(7.6) << QByteArray("08000000") << QVariant(8.0) << zero4
            << QVariant(0.0);
        QTest::newRow("9 date") << ftDate << 0 << QVariant(QDate(1900, 1, 1))
                                << QByteArray("0000000000000040") << QVariant(QDate(1900, 1, 1))
                                << zero8 << QVariant(epoch);
        // Time is the fraction of a day as a double, so 12:00 is 0.5, 0x3fe0000000000000.
        QTest::newRow("10 time") << ftTime << 0 << QVariant(QTime(12, 0))
                                 << QByteArray("000000000000e03f") << QVariant(QTime(12, 0))
                                 << zero8 << QVariant(QTime(0, 0));
        // One day and a quarter after 1899-12-30, so the double 1.25.
        const QDateTime sixAm(QDate(1899, 12, 31), QTime(6, 0));
        QTest::newRow("11 date-time")
            << ftDateTime << 0 << QVariant(sixAm) << QByteArray("000000000000f43f")
            << QVariant(sixAm) << zero8 << QVariant(QDateTime(epoch, QTime(0, 0)));
        // The byte kinds share one encoding, a four-byte length then the raw bytes. A null reads
        // back as an empty QByteArray.
        const QVariant twoBytes = QByteArray("\x01\x02");
        const QByteArray twoBytesHex = "020000000102";
        QTest::newRow("12 bytes") << ftBytes << 0 << twoBytes << twoBytesHex << twoBytes << zero4
                                  << noBytes;
        QTest::newRow("13 var bytes")
            << ftVarBytes << 0 << twoBytes << twoBytesHex << twoBytes << zero4 << noBytes;
        QTest::newRow("15 blob") << ftBlob << 0 << twoBytes << twoBytesHex << twoBytes << zero4
                                 << noBytes;
        // Memo text is written one byte per character with no terminator: three letters give three
        // bytes. It reads back as those raw bytes, not as a string.
        const QVariant beetle = QByteArray("\xC6\xF3\xEA");
        QTest::newRow("16 memo") << ftMemo << 0 << QVariant("Жук") << QByteArray("03000000c6f3ea")
                                 << beetle << zero4 << noBytes;
        QTest::newRow("17 graphic")
            << ftGraphic << 0 << twoBytes << twoBytesHex << twoBytes << zero4 << noBytes;
        QTest::newRow("18 formatted memo")
            << ftFmtMemo << 0 << QVariant("Жук") << QByteArray("03000000c6f3ea") << beetle << zero4
            << noBytes;
        QTest::newRow("21 typed binary")
            << ftTypedBinary << 0 << twoBytes << twoBytesHex << twoBytes << zero4 << noBytes;
        // Only the first UTF-16 unit of the value is stored, as two bytes with no length, so "Яр"
        // reads back as "Я".
        QTest::newRow("23 one character")
            << ftFixedChar << 0 << QVariant("Яр") << QByteArray("2f04") << QVariant("Я")
            << QByteArray("0000") << QVariant("");
        QTest::newRow("24 wide text")
            << ftWideString << 5 << QVariant("Ωx") << QByteArray("04000000a9037800")
            << QVariant("Ωx") << zero4 << QVariant("");
        QTest::newRow("25 largeint")
            << ftLargeint << 0 << QVariant(qint64(0x0102030405060708LL))
            << QByteArray("0807060504030201") << QVariant(qint64(0x0102030405060708LL)) << zero8
            << QVariant(qint64(0));
        QTest::newRow("25 largeint -1")
            << ftLargeint << 0 << QVariant(qint64(-1)) << QByteArray("ffffffffffffffff")
            << QVariant(qint64(-1)) << zero8 << QVariant(qint64(0));
        QTest::newRow("30 oracle blob")
            << ftOraBlob << 0 << twoBytes << twoBytesHex << twoBytes << zero4 << noBytes;
        QTest::newRow("31 oracle clob")
            << ftOraClob << 0 << twoBytes << twoBytesHex << twoBytes << zero4 << noBytes;
        // A guid is written like the byte kinds: length 16, then its sixteen bytes.
        const QVariant guid = QByteArray::fromHex("00112233445566778899aabbccddeeff");
        QTest::newRow("35 guid") << ftGuid << 0 << guid
                                 << QByteArray("1000000000112233445566778899aabbccddeeff") << guid
                                 << zero4 << noBytes;
        // The ten bytes are taken as they are, so the value is one that a double cannot hold. The
        // row checks that all 80 bits come back unchanged.
        const QVariant odd = QVariant::fromValue(
            TExtended::FromBytes(QByteArray::fromHex("112233445566778899c0").constData()));
        QTest::newRow("45 extended keeps 80 bits")
            << ftExtended << 0 << odd << QByteArray("112233445566778899c0") << odd
            << QByteArray("00000000000000000000") << QVariant::fromValue(TExtended());
        QTest::newRow("51 single") << ftSingle << 0 << QVariant(0.5) << QByteArray("0000003f")
                                   << QVariant(0.5) << zero4 << QVariant(0.0);
        // A single is a four-byte float, so 0.1 reads back as the nearest float widened to double,
        // not as 0.1.
        QTest::newRow("51 single 0.1") << ftSingle << 0 << QVariant(0.1) << QByteArray("cdcccc3d")
                                       << QVariant(double(0.1f)) << zero4 << QVariant(0.0);
    }
    // Saves one record holding the value and one left null, and compares the whole stream with the
    // hand-built one. It then loads the stream into a second table with the same field and checks
    // each value and its exact variant type.
    void writesAndReadsEveryType() {
        QFETCH(TFieldDataType, type);
        QFETCH(int, size);
        QFETCH(QVariant, value);
        QFETCH(QByteArray, valueHex);
        QFETCH(QVariant, readBack);
        QFETCH(QByteArray, nullHex);
        QFETCH(QVariant, nullReadBack);
        TMemDataSet source;
        source.AddFieldDef("V", type, size);
        source.Open();
        source.Append();
        source.SetValue("V", value);
        source.Post();
        source.Append();
        source.Post(); // all null
        const QByteArray stream = Save(source);

        TBytes expected;
        // Field count 1, the description of field 1 and record count 2, then field number 1 in
        // front of each record's value bytes.
        expected.U8(1).Description(1, type, "V").I32(2).U8(1).Hex(valueHex).U8(1).Hex(nullHex);
        QCOMPARE(stream.toHex(), expected.Stream().toHex());

        TMemDataSet target;
        target.AddFieldDef("V", type, size);
        Load(target, stream);
        QCOMPARE(target.RecordCount(), 2);
        QCOMPARE(target.RecordValue(0, 0), readBack);
        // Numeric QVariants of different types can compare equal, so the type id is checked
        // separately.
        QCOMPARE(target.RecordValue(0, 0).typeId(), readBack.typeId());
        QCOMPARE(target.RecordValue(1, 0), nullReadBack);
        QCOMPARE(target.RecordValue(1, 0).typeId(), nullReadBack.typeId());
    }

    // A table with no records still writes its field count, its descriptions and a record count of
    // 0.
    void tableWithoutRecordsWritesItsLayout() {
        TMemDataSet source;
        Define(source, "ID:1:21,CAPTION:1:256,UPDNUM:25");
        source.Open();
        const QByteArray stream = Save(source);
        const QByteArray descriptions = TBytes()
                                            .Description(1, ftString, "ID")
                                            .Description(2, ftString, "CAPTION")
                                            .Description(3, ftLargeint, "UPDNUM")
                                            .Data;
        // Body size is 1 byte of field count, plus 24 bytes of descriptions (5 for ID, 10 for
        // CAPTION, 9 for UPDNUM), plus 4 bytes of record count: 29.
        QCOMPARE(qFromLittleEndian<qint32>(stream.constData()), 4 + 1 + descriptions.size());
        QCOMPARE(stream.toHex(), TBytes().U8(3).Ascii(descriptions).I32(0).Stream().toHex());

        TMemDataSet target;
        Define(target, "ID:1:21,CAPTION:1:256,UPDNUM:25");
        int loaded = 0;
        // OnLoaded receives the loading table itself. The counter shows that it runs once even
        // with no records.
        target.OnLoaded = [&](TMemDataSet* sender) {
            QCOMPARE(sender, &target);
            ++loaded;
        };
        // The target is never opened here, yet it is active afterwards, so the load opens it.
        Load(target, stream);
        QCOMPARE(loaded, 1);
        QVERIFY(target.Active());
        QCOMPARE(target.RecordCount(), 0);
    }

    // Each row saves one record with the written layout into a target that already holds one
    // record with the preset layout. The cause is the second message of the expected failure
    // chain.
    void checksTheStreamAgainstTheTable_data() {
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("preset");
        QTest::addColumn<QString>("cause"); // empty: the load succeeds
        QTest::newRow("same layout") << "A:3,B:1:5"
                                     << "A:3,B:1:5"
                                     << "";
        // Field names are matched without regard to case.
        QTest::newRow("names in another case") << "A:3,B:1:5"
                                               << "a:3,b:1:5"
                                               << "";
        // Every record holds one entry per preset field.
        QTest::newRow("more fields preset than stored") << "A:3"
                                                        << "A:3,B:1:5"
                                                        << "Data record reading is failed!";
        QTest::newRow("name missing") << "A:3,B:3"
                                      << "A:3,C:3"
                                      << "Loading field not contained in Dataset!";
        // The same fields in another order fail: the number stored for a field has to match that
        // field's number in the target.
        QTest::newRow("other order") << "A:3,B:1:5"
                                     << "B:1:5,A:3"
                                     << "Field number is wrong!";
        QTest::newRow("integer stored, largeint preset")
            << "A:3"
            << "A:25"
            << "Loading field info and presetted are type mismatch!";
        // B is found, but both its number and its type differ. The number error is the one
        // reported, so the number is checked before the type.
        QTest::newRow("number checked before type") << "A:3,B:3"
                                                    << "B:25,A:3"
                                                    << "Field number is wrong!";
    }
    void checksTheStreamAgainstTheTable() {
        QFETCH(QString, written);
        QFETCH(QString, preset);
        QFETCH(QString, cause);
        TMemDataSet source;
        Define(source, written);
        source.Open();
        source.Append();
        source.SetValue(0, 42);
        source.Post();
        const QByteArray stream = Save(source);

        TMemDataSet target;
        Define(target, preset);
        target.Open();
        target.Append();
        target.SetValue(0, 7);
        target.Post();
        const QStringList chain = FailureOf([&] { Load(target, stream); });
        // On success the stored record is appended after the target's own record, so 7 stays first
        // and 42 follows.
        if (cause.isEmpty()) {
            QCOMPARE(chain, QStringList());
            QCOMPARE(target.RecordCount(), 2);
            QCOMPARE(target.RecordValue(0, 0), QVariant(7));
            QCOMPARE(target.RecordValue(1, 0), QVariant(42));
            return;
        }
        // Only the first two messages are compared; deeper causes may follow them.
        QCOMPARE(chain.mid(0, 2), QStringList({kLoadFailed, cause}));
        // A failed load closes the table: the record it held is gone too.
        QVERIFY(!target.Active());
        target.Open();
        QCOMPARE(target.RecordCount(), 0);
    }

    // Body sizes that no stream of this length can satisfy. The layout would also fail, because
    // UNKNOWN_HERE is not in the target, but the size error must come first.
    void checksTheSizeBeforeAnyDescription_data() {
        QTest::addColumn<qint32>("bodySizeChange");
        QTest::newRow("one byte more than the stream") << qint32(1);
        QTest::newRow("far beyond") << qint32(1 << 20);
        QTest::newRow("negative") << std::numeric_limits<qint32>::min();
    }
    void checksTheSizeBeforeAnyDescription() {
        QFETCH(qint32, bodySizeChange);
        TMemDataSet source;
        Define(source, "UNKNOWN_HERE:3");
        source.Open();
        QByteArray stream = Save(source);
        // The size field is rewritten to the real body size plus the change, computed in 64 bits.
        // Any negative change writes -1 instead.
        const qint64 changed = qint64(stream.size() - 4) + bodySizeChange;
        qToLittleEndian(qint32(bodySizeChange < 0 ? -1 : changed), stream.data());
        TMemDataSet target;
        Define(target, "OTHER:3");
        QCOMPARE(FailureOf([&] { Load(target, stream); }),
                 QStringList({kLoadFailed, "Reading stream size is wrong!"}));
        QVERIFY(!target.Active());
    }

    // A record posted with no values is null in all three fields. After a round trip the date is
    // the zero day 1899-12-30, the text is an empty but non-null string, and the largeint is a
    // qint64 0.
    void nullsComeBackAsTypedDefaults() {
        TMemDataSet source;
        Define(source, "D:9,T:1:10,L:25");
        source.Open();
        source.Append();
        source.Post();
        QVERIFY(source.IsNull("D") && source.IsNull("T") && source.IsNull("L"));
        TMemDataSet target;
        Define(target, "D:9,T:1:10,L:25");
        Load(target, Save(source));
        target.First();
        QCOMPARE(target.AsDateTime("D"), QDateTime(QDate(1899, 12, 30), QTime(0, 0)));
        QVERIFY(!target.IsNull("T"));
        QCOMPARE(target.AsString("T"), QString());
        QCOMPARE(target.Value("L"), QVariant(qint64(0)));
    }

    void longTextIsCutToTheFieldSize() {
        // 300 Cyrillic letters starting at U+0410 and repeating every 64 characters, longer than
        // the target's 256.
        QString text;
        for (int i = 0; i < 300; ++i)
            text += QChar(0x410 + i % 64);
        TMemDataSet source;
        Define(source, "T:1:300");
        source.Open();
        source.SetValue("T", text);
        source.Post();
        TMemDataSet target;
        // The target field is shorter than the stored text, so loading keeps only the first 256
        // characters.
        Define(target, "T:1:256");
        Load(target, Save(source));
        target.First();
        QCOMPARE(target.AsString("T"), text.left(256));
    }

    // Values at the edges of double. The 80-bit extended format has more mantissa bits and more
    // exponent range than double, so each value must come back with identical bits.
    void doublesSurviveExactly_data() {
        QTest::addColumn<double>("value");
        QTest::newRow("1.1") << 1.1;
        QTest::newRow("0.1") << 0.1;
        QTest::newRow("pi") << M_PI;
        QTest::newRow("negative zero") << -0.0;
        QTest::newRow("largest") << std::numeric_limits<double>::max();
        QTest::newRow("smallest normal") << std::numeric_limits<double>::min();
        QTest::newRow("subnormal") << 1e-310;
        QTest::newRow("smallest subnormal") << std::numeric_limits<double>::denorm_min();
        QTest::newRow("infinity") << -std::numeric_limits<double>::infinity();
    }
    void doublesSurviveExactly() {
        QFETCH(double, value);
        TMemDataSet source;
        Define(source, "X:6");
        source.Open();
        source.SetValue("X", value);
        source.Post();
        TMemDataSet target;
        Define(target, "X:6");
        Load(target, Save(source));
        target.First();
        // Bit patterns are compared so that -0.0 is told apart from 0.0.
        QCOMPARE(std::bit_cast<quint64>(target.AsFloat("X")), std::bit_cast<quint64>(value));
    }

    // Loading keeps the records already present and adds the stored ones after them, in stored
    // order.
    void loadingAddsToTheRecordsPresent() {
        TMemDataSet source;
        Define(source, "ID:1:5");
        source.Open();
        for (const char* id : {"a", "b", "c"}) {
            source.Append();
            source.SetValue("ID", id);
            source.Post();
        }
        TMemDataSet target;
        Define(target, "ID:1:5");
        target.Open();
        for (const char* id : {"x", "y"}) {
            target.Append();
            target.SetValue("ID", id);
            target.Post();
        }
        Load(target, Save(source));
        QCOMPARE(Column(target, "ID"), QStringLiteral("x,y,a,b,c"));
    }

    // Codes 19, 26 and 32 are known but refused. Every other code here is not handled at all and
    // gives the unknown-type message.
    void refusedAndUnknownTypes_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("message");
        QTest::newRow("19 paradox ole") << 19 << kRefused;
        QTest::newRow("26 adt") << 26 << kRefused;
        QTest::newRow("32 variant") << 32 << kRefused;
        QTest::newRow("0 unknown") << 0 << kUnknown;
        QTest::newRow("14 auto-increment") << 14 << kUnknown;
        QTest::newRow("20 dbase ole") << 20 << kUnknown;
        QTest::newRow("22 cursor") << 22 << kUnknown;
        QTest::newRow("27 array") << 27 << kUnknown;
        QTest::newRow("36 time stamp") << 36 << kUnknown;
        QTest::newRow("99 no such code") << 99 << kUnknown;
    }
    void refusedAndUnknownTypes() {
        QFETCH(int, type);
        QFETCH(QString, message);
        const QString defs = QStringLiteral("ID:1:5,V:%1").arg(type);
        TMemDataSet table;
        Define(table, defs);
        table.Open();

        // Without records only the layout is written, and it reads back.
        const QByteArray layout = Save(table);
        TMemDataSet reader;
        Define(reader, defs);
        Load(reader, layout);
        QCOMPARE(reader.RecordCount(), 0);

        // With a record the value is refused and the target is left empty,
        // bytes it held before included.
        table.SetValue("ID", "a");
        table.Post();
        QBuffer target;
        target.open(QIODevice::ReadWrite);
        // The buffer already holds bytes and its position is past them. After the failure the
        // whole buffer is empty, not only the part the save wrote.
        target.write("earlier bytes");
        QCOMPARE(FailureOf([&] { table.SaveToStream(&target); }),
                 QStringList({kSaveFailed, "Field data write error!", message}));
        QCOMPARE(target.data(), QByteArray());

        // Reading a value of that type fails the record.
        const QByteArray stream = TBytes()
                                      .U8(2)
                                      .Description(1, ftString, "ID")
                                      .Description(2, type, "V")
                                      .I32(1)
                                      .U8(1)
                                      .I32(2)
                                      .Hex("6100")
                                      .U8(2)
                                      .Hex("0000000000000000")
                                      .Stream();
        TMemDataSet again;
        Define(again, defs);
        QCOMPARE(FailureOf([&] { Load(again, stream); }),
                 QStringList({kLoadFailed, "Data record reading is failed!", message}));
        QVERIFY(!again.Active());
    }

    // During a save, OnSaveToStream runs once per record with its zero-based number and the record
    // count while that record is current, then OnSaved runs. During a load, OnLoadFromStream runs
    // once per record and OnLoaded runs at the end.
    void notifiesWithItsArguments() {
        TMemDataSet source;
        Define(source, "ID:1:5");
        source.Open();
        for (const char* id : {"a", "b", "c"}) {
            source.Append();
            source.SetValue("ID", id);
            source.Post();
        }
        QStringList events;
        QBuffer buffer;
        buffer.open(QIODevice::ReadWrite);
        source.OnSaveToStream = [&](TMemDataSet* sender, qint32 recNo, qint32 count) {
            QCOMPARE(sender, &source);
            // AsString reads the current record, so each event shows which record was current when
            // the callback ran.
            events << QStringLiteral("save %1/%2 %3")
                          .arg(recNo)
                          .arg(count)
                          .arg(sender->AsString("ID"));
        };
        source.OnSaved = [&](TMemDataSet* sender) {
            QCOMPARE(sender, &source);
            // The body size is in place when OnSaved comes.
            events << QStringLiteral("saved %1")
                          .arg(qFromLittleEndian<qint32>(buffer.data().constData()) ==
                               buffer.size() - 4);
        };
        source.SaveToStream(&buffer);

        TMemDataSet target;
        Define(target, "ID:1:5");
        target.OnLoadFromStream = [&](TMemDataSet* sender, qint32 recNo, qint32 count) {
            QCOMPARE(sender, &target);
            events << QStringLiteral("load %1/%2").arg(recNo).arg(count);
        };
        target.OnLoaded = [&](TMemDataSet* sender) {
            QCOMPARE(sender, &target);
            events << QStringLiteral("loaded %1").arg(sender->RecordCount());
        };
        // The load reads from the start of what the save wrote into the same buffer.
        buffer.seek(0);
        target.LoadFromStream(&buffer);
        QCOMPARE(events, QStringList({"save 0/3 a", "save 1/3 b", "save 2/3 c", "saved 1",
                                      "load 0/3", "load 1/3", "load 2/3", "loaded 3"}));
    }

    // Every input here must fail to load. A cut leaves either the original body size, which then
    // exceeds the bytes present, or a fitted size that makes the reader run out inside a
    // description or a record.
    void damagedInputFails_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("defs");
        const QByteArray rich = RichStream();
        for (int cut = 0; cut < rich.size(); ++cut) {
            QTest::addRow("cut at %d", cut) << rich.left(cut) << RichDefs();
            if (cut >= 4) {
                // The body size made to fit, so that the reader meets the end.
                QByteArray fitted = rich.left(cut);
                qToLittleEndian(qint32(cut - 4), fitted.data());
                QTest::addRow("cut at %d, size fitted", cut) << fitted << RichDefs();
            }
        }
        QByteArray beyond = rich;
        // A body size one byte larger than the bytes that follow it.
        qToLittleEndian(qint32(rich.size() - 3), beyond.data());
        QTest::newRow("size beyond the end") << beyond << RichDefs();
        QByteArray negative = rich;
        qToLittleEndian(qint32(-5), negative.data());
        QTest::newRow("size negative") << negative << RichDefs();

        const QString tb = "T:1:10,B:15";
        // Two fields, T as text and B as blob, and a record count of 1. Each row then adds one
        // record with a damaged length.
        auto header = [] {
            TBytes b;
            b.U8(2).Description(1, ftString, "T").Description(2, ftBlob, "B").I32(1);
            return b;
        };
        QTest::newRow("text length negative") << header().U8(1).I32(-2).U8(2).I32(0).Stream() << tb;
        // Lengths far beyond the remaining bytes, with only one or two bytes actually present.
        QTest::newRow("text length huge")
            << header().U8(1).I32(0x7FFFFFFE).Hex("4100").U8(2).I32(0).Stream() << tb;
        QTest::newRow("bytes length negative")
            << header().U8(1).I32(0).U8(2).I32(-1).Stream() << tb;
        QTest::newRow("bytes length huge")
            << header().U8(1).I32(0).U8(2).I32(0x7FFFFFFF).Hex("00").Stream() << tb;
        {
            TBytes b;
            // A record count of 0x7FFFFFFF followed by a single record, so the second record runs
            // into the end.
            b.U8(2).Description(1, ftString, "T").Description(2, ftBlob, "B").I32(0x7FFFFFFF);
            b.U8(1).I32(0).U8(2).I32(0);
            QTest::newRow("record count huge, one record") << b.Stream() << tb;
        }
        {
            TBytes b;
            b.U8(2).Description(1, ftString, "T").Description(2, ftBlob, "B").I32(-1);
            QTest::newRow("record count negative") << b.Stream() << tb;
        }
        // Record entries naming field 9 or field 0, neither of which the stream describes.
        QTest::newRow("field number unknown") << header().U8(9).I32(0).U8(2).I32(0).Stream() << tb;
        QTest::newRow("field number zero") << header().U8(0).I32(0).U8(2).I32(0).Stream() << tb;
        // The count claims 255 descriptions but none follow. The second row also gives a body size
        // covering just that one byte.
        QTest::newRow("255 fields, no descriptions") << TBytes().U8(255).Stream() << tb;
        QTest::newRow("255 fields, no descriptions, no size")
            << QByteArray::fromHex("01000000ff") << tb;
        // A single date field whose stored double is not a usable day count: a NaN pattern, an
        // infinity pattern and a huge finite value.
        const auto dateStream = [](const char* hex) {
            return TBytes().U8(1).Description(1, ftDate, "D").I32(1).U8(1).Hex(hex).Stream();
        };
        QTest::newRow("date not a number") << dateStream("000000000000f87f") << QString("D:9");
        QTest::newRow("date far away") << dateStream("000000000000f07f") << QString("D:9");
        QTest::newRow("date huge") << dateStream("9c7500883ce4377e") << QString("D:9");
        QTest::newRow("empty") << QByteArray() << tb;
        QTest::newRow("three bytes") << QByteArray("\x01\x00\x00", 3) << tb;
        // The fixed seed makes the garbage the same on every run.
        QRandomGenerator random(4711);
        for (int i = 0; i < 40; ++i) {
            QByteArray garbage(int(random.bounded(1, 300)), Qt::Uninitialized);
            for (char& c : garbage)
                c = char(random.bounded(256));
            if (i % 2 && garbage.size() >= 4) // a believable body size, so that reading goes on
                qToLittleEndian(qint32(garbage.size() - 4), garbage.data());
            QTest::addRow("garbage %d", i) << garbage << RichDefs();
        }
    }
    // The target holds one record before the load. Each failure must carry the load message first
    // and at least one cause, finish within a second, and leave the table closed.
    void damagedInputFails() {
        QFETCH(QByteArray, input);
        QFETCH(QString, defs);
        TMemDataSet table;
        Define(table, defs);
        table.Open();
        table.Append();
        table.Post();
        QElapsedTimer timer;
        timer.start();
        const QStringList chain = FailureOf([&] { Load(table, input); });
        // The time limit fails a row when a huge length or count read from the stream makes the
        // load run long.
        QVERIFY2(timer.elapsed() < 1000, qPrintable(QStringLiteral("%1 ms").arg(timer.elapsed())));
        QVERIFY2(!chain.isEmpty(), "the damaged stream was accepted");
        QCOMPARE(chain.first(), kLoadFailed);
        QVERIFY(chain.size() >= 2);
        QVERIFY(!table.Active());
    }

    void failedWriteEmptiesTheTarget_data() {
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<QStringList>("chain"); // empty: the write succeeds
        // Layout of the table below: body size 4 bytes, then the field count
        // and two descriptions, the record count, two records, and at last the
        // body size written again.
        const qint64 header = 1 + (3 + 2) + (3 + 1);
        // A record is ID (field number, four-byte length and one two-byte UTF-16 unit) plus N
        // (field number and four bytes), 12 bytes. So countAt is 14, recordsAt is 18 and patchAt
        // is 42, and the stream is 46 bytes in all.
        const qint64 record = (1 + 4 + 2 * 1) + (1 + 4);
        const qint64 headersAt = 4;
        const qint64 countAt = headersAt + header;
        const qint64 recordsAt = countAt + 4;
        const qint64 patchAt = recordsAt + 2 * record;
        // Each limit is paired with the write it falls in. Description and record writes add their
        // own message between the outer failure and the write error. Writes of the size field and
        // the record count add none.
        const QStringList direct = {kSaveFailed, kWriteError};
        const QStringList headers = {kSaveFailed, "Headers saving to the stream is failed!",
                                     kWriteError};
        const QStringList records = {kSaveFailed, "Field data write error!", kWriteError};
        const QStringList patch = {kSaveFailed, "Item size rewrite failed!", kWriteError};
        QTest::newRow("nothing") << qint64(0) << direct;
        QTest::newRow("within the size") << headersAt - 1 << direct;
        QTest::newRow("at the descriptions") << headersAt << headers;
        QTest::newRow("within the descriptions") << countAt - 1 << headers;
        QTest::newRow("at the record count") << countAt << direct;
        QTest::newRow("at the first record") << recordsAt << records;
        QTest::newRow("within the second record") << recordsAt + record + 3 << records;
        QTest::newRow("at the size patch") << patchAt << patch;
        QTest::newRow("within the size patch") << patchAt + 3 << patch;
        // All 46 bytes fit, so the save succeeds.
        QTest::newRow("enough") << patchAt + 4 << QStringList();
    }
    void failedWriteEmptiesTheTarget() {
        QFETCH(qint64, limit);
        QFETCH(QStringList, chain);
        TMemDataSet table;
        Define(table, "ID:1:5,N:3");
        table.Open();
        for (int i = 0; i < 2; ++i) {
            table.Append();
            table.SetValue("ID", QString(QChar('a' + i)));
            table.SetValue("N", i);
            table.Post();
        }
        int saved = 0;
        table.OnSaved = [&](TMemDataSet*) { ++saved; };
        // The buffer gets the row's limit and starts with seven bytes of its own; the save begins
        // after them.
        TFailingBuffer target(limit);
        target.setData("earlier");
        target.open(QIODevice::ReadWrite);
        target.seek(7);
        QCOMPARE(FailureOf([&] { table.SaveToStream(&target); }), chain);
        // On success the earlier bytes remain, OnSaved ran once, and the stream loads from
        // position 7 and ends exactly at the buffer's end. On failure the buffer is emptied and
        // OnSaved never runs.
        if (chain.isEmpty()) {
            QCOMPARE(saved, 1);
            QCOMPARE(target.data().left(7), QByteArray("earlier"));
            TMemDataSet check;
            Define(check, "ID:1:5,N:3");
            QBuffer reader;
            reader.setData(target.data());
            reader.open(QIODevice::ReadOnly);
            reader.seek(7);
            check.LoadFromStream(&reader);
            QCOMPARE(Column(check, "N"), QStringLiteral("0,1"));
            QCOMPARE(reader.pos(), reader.size());
        } else {
            QCOMPARE(saved, 0);
            QCOMPARE(target.data(), QByteArray());
        }
    }

    // A null stream fails in both directions, but only the load closes the table. Saving the now
    // closed table fails too, and it still empties the target.
    void missingStreamsAndClosedTables() {
        TMemDataSet table;
        Define(table, "ID:1:5");
        table.Open();
        table.Append();
        table.Post();
        QCOMPARE(FailureOf([&] { table.SaveToStream(nullptr); }),
                 QStringList({kSaveFailed, "Saving stream undefined!"}));
        QVERIFY(table.Active());
        QCOMPARE(FailureOf([&] { table.LoadFromStream(nullptr); }),
                 QStringList({kLoadFailed, "Loading stream undefined!"}));
        QVERIFY(!table.Active());
        QBuffer target;
        target.open(QIODevice::ReadWrite);
        target.write("earlier bytes");
        QCOMPARE(FailureOf([&] { table.SaveToStream(&target); }),
                 QStringList({kSaveFailed, "Can't save closed dataset!"}));
        QCOMPARE(target.data(), QByteArray());
    }

    // Two streams are written back to back after four other bytes. Each load consumes exactly one
    // stream and leaves the device at the next, and the second load adds to the first.
    void streamsFollowEachOtherInOneDevice() {
        QBuffer buffer;
        buffer.open(QIODevice::ReadWrite);
        buffer.write("HEAD");
        for (const char* id : {"first", "other"}) {
            TMemDataSet table;
            Define(table, "ID:1:5");
            table.Open();
            table.SetValue("ID", id);
            table.Post();
            table.SaveToStream(&buffer);
        }
        QVERIFY(buffer.data().startsWith("HEAD"));
        buffer.seek(4);
        TMemDataSet target;
        Define(target, "ID:1:5");
        target.LoadFromStream(&buffer);
        QCOMPARE(Column(target, "ID"), QStringLiteral("first"));
        target.LoadFromStream(&buffer);
        QCOMPARE(Column(target, "ID"), QStringLiteral("first,other"));
        QCOMPARE(buffer.pos(), buffer.size());
    }

    // SaveToFile replaces a longer existing file, and LoadFromFile closes the table before
    // loading. Open and create failures throw EError subclasses that the test tells apart by class
    // name.
    void filesAreCreatedAndRead() {
        QTemporaryDir dir;
        const QString fileName = dir.filePath("table.mds");
        {
            QFile old(fileName);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write(QByteArray(10000, 'x'));
        }
        TMemDataSet source;
        Define(source, "ID:1:5,N:3");
        source.Open();
        source.SetValue("ID", "a");
        source.Post();
        source.SaveToFile(fileName);
        QCOMPARE(QFileInfo(fileName).size(), Save(source).size()); // the old file was replaced

        TMemDataSet target;
        Define(target, "ID:1:5,N:3");
        target.Open();
        target.SetValue("ID", "before");
        target.Post();
        target.LoadFromFile(fileName);
        QCOMPARE(Column(target, "ID"), QStringLiteral("a")); // the file load closes the table first

        try {
            target.LoadFromFile(dir.filePath("missing.mds"));
            QFAIL("no failure");
        } catch (const EError& e) {
            QCOMPARE(e.ClassName(), QStringLiteral("EFOpenError"));
            QVERIFY(e.Message().startsWith(
                QStringLiteral("Cannot open file \"%1\"").arg(dir.filePath("missing.mds"))));
        }
        QCOMPARE(Column(target, "ID"),
                 QStringLiteral("a")); // untouched when the file cannot be opened
        try {
            source.SaveToFile(dir.filePath("no/such/folder.mds"));
            QFAIL("no failure");
        } catch (const EError& e) {
            QCOMPARE(e.ClassName(), QStringLiteral("EFCreateError"));
            QVERIFY(e.Message().startsWith(QStringLiteral("Cannot create file \"")));
        }
    }

    void fullDeviceFailsTheSave() {
        if (!QFile::exists("/dev/full"))
            QSKIP("no /dev/full");
        TMemDataSet source;
        Define(source, "ID:1:5");
        source.Open();
        source.SetValue("ID", "a");
        source.Post();
        // A device is refused before anything is written to it.
        const QStringList chain = FailureOf([&] { source.SaveToFile("/dev/full"); });
        QCOMPARE(chain.value(0),
                 QStringLiteral(
                     "Cannot create file \"/dev/full\". It exists and is not a regular file."));
    }

    // A table filled in copy mode from the database is read by a package's
    // preset table of the same name: same names, order and type codes.
    void copiedTableIsReadByThePresetTable() {
        // The fixture supplies a database with a CHARTS table. The row is written and committed in
        // the write transaction before the read transaction selects it.
        TTestDatabase fixture;
        TDatabase& db = fixture.Database();
        db.WriteTransaction().StartTransaction();
        TQuery insert(
            db, db.WriteTransaction(),
            "INSERT INTO CHARTS (ID, NUMBER, CAPTION, LLAT, TERMINATED, TERMINATION_DATE, "
            "PREVIOUS, "
            "UPDNUM) VALUES ('C1', 5011, 'Финский залив', 59.25, 1, '2020-02-29', 'Прежний № 12', "
            "7000000000)");
        insert.ExecQuery();
        db.WriteTransaction().Commit();
        TQuery select(db, db.ReadTransaction(), "SELECT * FROM CHARTS");
        select.ExecQuery();
        TMemDataSet copied;
        // The copied table's fields come from the query rather than from Define, so the saved
        // layout is the one the database reports.
        copied.LoadFromQuery(select, TMemTable::TLoadMode::Copy);

        TMemDataSet preset;
        DefineCharts(preset);
        Load(preset, Save(copied));
        QCOMPARE(preset.RecordCount(), 1);
        preset.First();
        QCOMPARE(preset.AsString("CAPTION"), QStringLiteral("Финский залив"));
        QCOMPARE(preset.AsString("PREVIOUS"), QStringLiteral("Прежний № 12"));
        QCOMPARE(preset.AsFloat("LLAT"), 59.25);
        QCOMPARE(preset.AsBoolean("TERMINATED"), true);
        // VISIBLE is not in the INSERT, yet it reads back true, so its value comes from the row as
        // the database returned it.
        QCOMPARE(preset.AsBoolean("VISIBLE"), true);
        QCOMPARE(preset.AsDateTime("TERMINATION_DATE").date(), QDate(2020, 2, 29));
        // 7000000000 does not fit in 32 bits, so UPDNUM must travel as a largeint.
        QCOMPARE(preset.AsLargeInt("UPDNUM"), 7000000000LL);
    }
};

VENDRA_REGISTER_TEST(TMemDataSetTest)
#include "tst_memdataset.moc"
