/*
 * Tests TMemRecord, which packs a row of QVariants and reads each back by index, and
 * TMemRecordBuilder, whose Start, per-field Set calls and Finish build one record and then start
 * afresh. Values are compared for metatype and null-ness as well as equality, and with neighbours
 * on both sides so that walking past a packed value is checked. The builder's UTF-16LE reader is
 * tried at odd addresses and around its block lengths. TOleDate's day-count and date conversions
 * are checked to agree.
 */
#include "TTestRegistry.h"

#include "base/EError.h"
#include "platform/memtable/TExtended.h"
#include "platform/memtable/TMemRecord.h"
#include "platform/memtable/TMemRecordBuilder.h"
#include "platform/memtable/TOleDate.h"

#include <QDateTime>
#include <QSize>
#include <QTest>

// The packed record gives back every value exactly as it was given: the same
// type, the same value, null texts and byte arrays apart from empty ones.
class TMemRecordTest : public QObject {
    Q_OBJECT

    static void CompareExactly(const QVariant& actual, const QVariant& expected) {
        // QVariant equality alone can hold across different types, so validity and metatype are
        // compared before the value.
        QCOMPARE(actual.isValid(), expected.isValid());
        QCOMPARE(actual.metaType(), expected.metaType());
        QCOMPARE(actual, expected);
        // A null QString equals an empty one, and the same holds for QByteArray, so null-ness is
        // compared on its own.
        if (expected.typeId() == QMetaType::QString)
            QCOMPARE(actual.toString().isNull(), expected.toString().isNull());
        if (expected.typeId() == QMetaType::QByteArray)
            QCOMPARE(actual.toByteArray().isNull(), expected.toByteArray().isNull());
    }

  private slots:
    void keepsEveryValue_data() {
        QTest::addColumn<QVariant>("value");
        // Texts of 300 units, one all Latin-1 and one ending in a unit above Latin-1, check long
        // texts with both kinds of unit.
        const QString longLatin1(300, QLatin1Char('x'));
        const QString longWide = QString(299, QLatin1Char('y')) + QChar(0x0411);
        QTest::newRow("null") << QVariant();
        QTest::newRow("false") << QVariant(false);
        QTest::newRow("true") << QVariant(true);
        QTest::newRow("int") << QVariant(-123456);
        QTest::newRow("int64") << QVariant(qint64(0x0102030405060708LL));
        QTest::newRow("double") << QVariant(-2.5e-300);
        QTest::newRow("date") << QVariant(QDate(1899, 12, 30));
        QTest::newRow("time") << QVariant(QTime(23, 59, 59, 999));
        QTest::newRow("local date-time") << QVariant(QDateTime(QDate(2016, 3, 1), QTime(12, 30)));
        QTest::newRow("UTC date-time")
            << QVariant(QDateTime(QDate(2016, 3, 1), QTime(12, 30), Qt::UTC));
        QTest::newRow("extended") << QVariant::fromValue(
            TExtended::FromBytes(QByteArray::fromHex("112233445566778899c0").constData()));
        QTest::newRow("empty text") << QVariant(QString(QLatin1String("")));
        QTest::newRow("null text") << QVariant(QString());
        QTest::newRow("Latin-1 text") << QVariant(QStringLiteral("Cádiz"));
        QTest::newRow("Cyrillic text") << QVariant(QStringLiteral("Гданьск"));
        QTest::newRow("long Latin-1 text") << QVariant(longLatin1);
        QTest::newRow("long wide text") << QVariant(longWide);
        QTest::newRow("empty bytes") << QVariant(QByteArray(""));
        QTest::newRow("null bytes") << QVariant(QByteArray());
        QTest::newRow("bytes") << QVariant(QByteArray("\x00\xff\x10", 3));
        // 70000 bytes exceed 65535, so byte arrays whose length needs more than 16 bits are
        // covered.
        QTest::newRow("long bytes") << QVariant(QByteArray(70000, '\x7f'));
        QTest::newRow("invalid date") << QVariant(QDate());
        // A type outside those above must still come back as the same QSize.
        QTest::newRow("other type") << QVariant(QSize(3, 4));
    }
    void keepsEveryValue() {
        QFETCH(QVariant, value);
        // The value between others, so that walking past it is checked too.
        const TMemRecord record(QVector<QVariant>{QVariant(7), value, QStringLiteral("end")});
        QCOMPARE(record.Count(), 3);
        CompareExactly(record.Value(1), value);
        CompareExactly(record.Value(0), QVariant(7));
        CompareExactly(record.Value(2), QVariant(QStringLiteral("end")));
        // A copy of the record must read the same as the original, both by index and through
        // Values.
        const TMemRecord copy = record;
        CompareExactly(copy.Value(1), value);
        const QVector<QVariant> values = copy.Values();
        QCOMPARE(values.size(), 3);
        CompareExactly(values.at(1), value);
    }

    // An index past the end, a negative index and a default-constructed record all give an invalid
    // QVariant rather than an exception. An empty record counts 0 fields.
    void fieldsBeyondTheRecordAreNull() {
        const TMemRecord record(QVector<QVariant>{QVariant(1), QVariant(QStringLiteral("a"))});
        QVERIFY(!record.Value(2).isValid());
        QVERIFY(!record.Value(-1).isValid());
        QVERIFY(!TMemRecord().Value(0).isValid());
        QCOMPARE(TMemRecord().Count(), 0);
    }

    // Fields may be set in any order and more than once. Field 1 is never set and reads as null.
    void builderTakesFieldsInAnyOrder() {
        TMemRecordBuilder builder;
        builder.Start(4);
        builder.SetValue(2, QVariant::fromValue(QSize(1, 1)));
        builder.SetInt32(3, 5);
        builder.SetValue(2, QVariant::fromValue(QSize(2, 2))); // the last value counts
        builder.SetInt64(0, -1);
        const TMemRecord record = builder.Finish();
        QCOMPARE(record.Count(), 4);
        CompareExactly(record.Value(0), QVariant(qint64(-1)));
        CompareExactly(record.Value(1), QVariant());
        CompareExactly(record.Value(2), QVariant(QSize(2, 2)));
        CompareExactly(record.Value(3), QVariant(5));
        // The builder starts afresh for the next record.
        builder.Start(1);
        QCOMPARE(builder.Finish().Value(0), QVariant());
        // After Start(1) the record has one field, so index 1 is out of range and the builder
        // throws EError.
        QVERIFY_THROWS_EXCEPTION(EError, builder.SetInt32(1, 0));
    }

    void builderReadsLittleEndianText_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("ASCII") << QStringLiteral("C1234-UK");
        QTest::newRow("Latin-1") << QStringLiteral("océanographique ÿ");
        QTest::newRow("wide") << QStringLiteral("Ґданськ");
        QTest::newRow("wide after 300 Latin-1")
            << QString(300, QLatin1Char('a')) + QStringLiteral("Ж");
        // Lengths around the blocks of sixteen and four units the reader
        // takes at once, with the one wide unit first, last or alone in a
        // block; U+0100 has only its high byte set.
        for (const int length : {1, 3, 4, 5, 15, 16, 17, 31, 32, 33, 48})
            for (const int at : {0, length / 2, length - 1}) {
                QString text(length, QLatin1Char('z'));
                text[at] = QChar(0x0100);
                QTest::addRow("%d units, wide at %d", length, at) << text;
            }
        // Units with the top bit of their low byte set, and a zero high byte, must stay Latin-1
        // and not be read as wide or signed values.
        QTest::newRow("33 Latin-1 units with high bits") << QString(33, QChar(0xFF));
    }
    void builderReadsLittleEndianText() {
        // The text is read from an odd address as well: cells in a stream
        // start anywhere.
        QFETCH(QString, text);
        // Each unit is written low byte first, as UTF-16LE stores it.
        QByteArray bytes;
        for (const QChar c : text)
            bytes.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
        const QByteArray shifted = QByteArray("x") + bytes;
        TMemRecordBuilder builder;
        for (const char* at : {bytes.constData(), shifted.constData() + 1}) {
            builder.Start(2);
            // The length passed is the count of UTF-16 units, not of bytes.
            builder.SetUtf16LE(0, at, text.size());
            builder.SetBoolean(1, true);
            const TMemRecord record = builder.Finish();
            CompareExactly(record.Value(0), QVariant(text));
            CompareExactly(record.Value(1), QVariant(true));
        }
    }

    // The stream reader keeps dates as Julian days straight from the stored
    // day count; they must be the days the date conversion gives.
    void oleDayCountGivesTheSameDayAsTheDate_data() {
        // Day counts cover whole and fractional days, negative fractions, the bounds of TOleDate
        // and just outside them, a huge value and NaN.
        QTest::addColumn<double>("days");
        for (const double days :
             {0.0, 1.0, -1.25, 42000.5, 45000.9999999999, 0.99999999999, -0.5, TOleDate::MinDays,
              TOleDate::MinDays - 0.5, TOleDate::MaxDays - 0.0000001, TOleDate::MaxDays - 1,
              TOleDate::MaxDays, TOleDate::MinDays - 1, 1e300,
              std::numeric_limits<double>::quiet_NaN()})
            QTest::addRow("%.12g", days) << days;
    }
    void oleDayCountGivesTheSameDayAsTheDate() {
        QFETCH(double, days);
        QDate date;
        QTime time;
        qint64 julianDay = -1;
        const bool converted = TOleDate::ToDateTime(days, date, time);
        // ToJulianDay must succeed and fail on exactly the inputs where ToDateTime does. When both
        // succeed, the Julian day must be that of the converted date, which matters most for
        // negative fractions such as -1.25 and -0.5.
        QCOMPARE(TOleDate::ToJulianDay(days, julianDay), converted);
        if (converted)
            QCOMPARE(julianDay, date.toJulianDay());
    }
};

VENDRA_REGISTER_TEST(TMemRecordTest)
#include "tst_memrecord.moc"
