/*
 * Tests TExtended, a 16-bit sign-and-exponent word plus a 64-bit significand written as ten bytes,
 * against the machine's own long double. Doubles widen and come back bit for bit. Narrowing to
 * double is compared with a cast of the same ten bytes read as a long double, first for chosen
 * rounding cases and then for 200000 random patterns. Slots that compare with the machine skip
 * unless long double has the 64-bit significand and 16384 maximum exponent of the 80-bit format.
 */
#include "TTestRegistry.h"

#include "platform/memtable/TExtended.h"

#include <QRandomGenerator>
#include <QTest>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>

// The 80-bit conversions against the machine's own x87 arithmetic, which
// rounds to nearest even: on x86-64 a long double is exactly this format.
class TExtendedTest : public QObject {
    Q_OBJECT

    static constexpr bool HasX87 = LDBL_MANT_DIG == 64 && LDBL_MAX_EXP == 16384;

    // The ten bytes of ToBytes fill the low ten bytes of a zeroed long double. The result means
    // something only when HasX87 holds, because only then is the value held in those ten bytes.
    static long double AsLongDouble(const TExtended& value) {
        long double result = 0;
        const QByteArray bytes = value.ToBytes();
        std::memcpy(&result, bytes.constData(), 10);
        return result;
    }
    // Takes the first ten bytes of the machine's long double, so they can be compared with ToBytes
    // byte for byte.
    static QByteArray BytesOf(long double value) {
        char raw[sizeof(long double)] = {};
        std::memcpy(raw, &value, sizeof value);
        return QByteArray(raw, 10);
    }
    // Sets both fields directly, so that patterns FromDouble never produces, such as exponents far
    // outside the double range, can be narrowed.
    static TExtended Make(quint16 signExponent, quint64 significand) {
        TExtended value;
        value.SignExponent = signExponent;
        value.Significand = significand;
        return value;
    }
    // Equal bit patterns, or both NaN.
    static bool Same(double a, double b) {
        // NaN never equals itself, so NaNs match by kind only and their payloads are ignored.
        // Other values compare by bits, so 0.0 and -0.0 count as different.
        if (std::isnan(a) || std::isnan(b))
            return std::isnan(a) && std::isnan(b);
        return std::bit_cast<quint64>(a) == std::bit_cast<quint64>(b);
    }

  private slots:
    void widensDoublesExactly_data() {
        QTest::addColumn<double>("value");
        QTest::newRow("zero") << 0.0;
        QTest::newRow("negative zero") << -0.0;
        QTest::newRow("one") << 1.0;
        QTest::newRow("1.1") << 1.1;
        QTest::newRow("-2.5") << -2.5;
        QTest::newRow("pi") << M_PI;
        // A subnormal double has a normal exponent in the wider 80-bit range, so widening must
        // shift its significand up to the explicit top bit. These rows check that shift at both
        // ends of the subnormal range.
        QTest::newRow("smallest subnormal") << std::numeric_limits<double>::denorm_min();
        QTest::newRow("largest subnormal")
            << std::nextafter(std::numeric_limits<double>::min(), 0.0);
        QTest::newRow("a subnormal") << -3.3e-320;
        QTest::newRow("smallest normal") << std::numeric_limits<double>::min();
        QTest::newRow("largest") << std::numeric_limits<double>::max();
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity();
        QTest::newRow("negative infinity") << -std::numeric_limits<double>::infinity();
    }
    void widensDoublesExactly() {
        QFETCH(double, value);
        const TExtended wide = TExtended::FromDouble(value);
        QVERIFY(Same(wide.ToDouble(), value));
        QCOMPARE(TExtended::FromBytes(wide.ToBytes().constData()), wide);
        if constexpr (HasX87)
            QCOMPARE(wide.ToBytes().toHex(), BytesOf(static_cast<long double>(value)).toHex());
    }

    // A NaN keeps an all-ones exponent. Its significand must differ from the lone top bit, because
    // that pattern is infinity.
    void nanStaysNan() {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const TExtended wide = TExtended::FromDouble(nan);
        QCOMPARE(wide.SignExponent & 0x7FFF, 0x7FFF);
        QVERIFY(wide.Significand != (quint64(1) << 63)); // not infinity
        QVERIFY(std::isnan(wide.ToDouble()));
    }

    void narrowsToNearestEven_data() {
        QTest::addColumn<quint16>("signExponent");
        QTest::addColumn<quint64>("significand");
        // one is the explicit integer bit, and exponent 0x3FFF is the bias, so Make(0x3FFF, one)
        // is 1.0. A double keeps 52 fraction bits after that bit, so the low 11 of the 63 fraction
        // bits are dropped; 0x400 is the highest dropped bit, worth half a unit in the last kept
        // place.
        const quint64 one = quint64(1) << 63;
        // 1 + 2^-53 lies halfway between 1 and the next double: even wins (1).
        QTest::newRow("tie to even, down") << quint16(0x3FFF) << (one | 0x400);
        // 1 + 3 * 2^-53 lies halfway between two doubles whose even one is above.
        QTest::newRow("tie to even, up") << quint16(0x3FFF) << (one | 0xC00);
        // 0x401 is just above half a unit and must round up. 0x3FF is just below half and must
        // round down, here with the sign bit set in 0xBFFF.
        QTest::newRow("just above half") << quint16(0x3FFF) << (one | 0x401);
        QTest::newRow("just below half") << quint16(0xBFFF) << (one | 0x3FF);
        // All-ones significand: rounding up carries out of the top bit, so the result is 2.0 and
        // the exponent grows by one.
        QTest::newRow("carry into the exponent") << quint16(0x3FFF) << ~quint64(0);
        // Exponent 0x3FFF + 1024 means 2^1024, just beyond the largest double, so the result is
        // infinity. At 1023 an all-ones significand rounds up past the largest double to infinity,
        // while one with the low 11 bits clear is exactly the largest double.
        QTest::newRow("overflow to infinity") << quint16(0x3FFF + 1024) << one;
        QTest::newRow("largest double rounds up") << quint16(0x3FFF + 1023) << ~quint64(0);
        QTest::newRow("largest double stays") << quint16(0x3FFF + 1023) << (~quint64(0) << 11);
        // 0xFFFE has the sign set and the highest finite 80-bit exponent, so the result must be
        // negative infinity.
        QTest::newRow("negative overflow") << quint16(0xFFFE) << one;
        // 2^-1031 lies below the smallest normal double, 2^-1022, so more low bits are dropped and
        // the rounding point moves up into the significand.
        QTest::newRow("to a subnormal") << quint16(0x3FFF - 1030) << (one | 0x123456789ABCDEFull);
        // 2^-1075 is exactly half the smallest subnormal, 2^-1074, and ties to even give zero.
        // With one more low bit set it is above half and gives the smallest subnormal. 1.5 times
        // 2^-1074 is a tie between 1 and 2 units and must give 2.
        QTest::newRow("half of the smallest subnormal") << quint16(0x3FFF - 1075) << one;
        QTest::newRow("above half of the smallest subnormal")
            << quint16(0x3FFF - 1075) << (one | 1);
        QTest::newRow("1.5 times the smallest subnormal")
            << quint16(0x3FFF - 1074) << (one | (one >> 1));
        // (2 - 2^-63) times 2^-1023 lies just below 2^-1022 and rounds up to the smallest normal
        // double.
        QTest::newRow("rounds up to the smallest normal") << quint16(0x3FFF - 1023) << ~quint64(0);
        // 2^-1200 is far below half the smallest subnormal, so it gives 0. Exponent 0x8001 is the
        // same case with the sign set and must give -0.0.
        QTest::newRow("underflow to zero") << quint16(0x3FFF - 1200) << one;
        QTest::newRow("negative underflow") << quint16(0x8001) << one;
        // Exponent 0 with a small significand is an 80-bit subnormal, far below any double, so it
        // narrows to zero.
        QTest::newRow("extended subnormal") << quint16(0x0000) << quint64(12345);
        QTest::newRow("zero") << quint16(0x0000) << quint64(0);
        QTest::newRow("negative zero") << quint16(0x8000) << quint64(0);
        QTest::newRow("infinity") << quint16(0x7FFF) << one;
        QTest::newRow("negative infinity") << quint16(0xFFFF) << one;
        // The quiet NaN carries a payload. The signalling NaN has only the top bit and the lowest
        // bit set, so its quiet bit is clear.
        QTest::newRow("quiet nan") << quint16(0x7FFF) << (one | (one >> 1) | 0xABC000);
        QTest::newRow("signalling nan") << quint16(0xFFFF) << (one | 1);
    }
    // The expected double is the machine's own cast of the same ten bytes, so every row is judged
    // by x87 rounding rather than by hand-written results.
    void narrowsToNearestEven() {
        if constexpr (!HasX87)
            QSKIP("no x87 long double to compare with");
        QFETCH(quint16, signExponent);
        QFETCH(quint64, significand);
        const TExtended value = Make(signExponent, significand);
        const double expected = static_cast<double>(AsLongDouble(value));
        const double actual = value.ToDouble();
        QVERIFY2(Same(actual, expected), qPrintable(QStringLiteral("got %1, expected %2")
                                                        .arg(actual, 0, 'g', 17)
                                                        .arg(expected, 0, 'g', 17)));
    }

    // Many patterns over the whole exponent range and, densely, around the
    // range of doubles, where every rounding case lies.
    void narrowsLikeTheMachine() {
        if constexpr (!HasX87)
            QSKIP("no x87 long double to compare with");
        // A fixed seed repeats the same patterns on every run. A failure prints the pattern in hex
        // so it can be tried alone.
        QRandomGenerator random(20240613);
        for (int i = 0; i < 200000; ++i) {
            const quint16 sign = (random.generate() & 1) ? 0x8000 : 0;
            quint16 exponent = 0;
            // The exponent range cycles over four cases in turn: anywhere in the 15-bit range;
            // within 1100 of the bias, around the double range; from 2^-1080 to 2^-1061, around
            // and below the smallest subnormals; and from 2^1015 to 2^1024, up to overflow.
            switch (i % 4) {
            case 0:
                exponent = quint16(random.bounded(0x8000));
                break;
            case 1:
                exponent = quint16(0x3FFF - 1100 + random.bounded(2200));
                break;
            case 2:
                exponent = quint16(0x3FFF - 1080 + random.bounded(20));
                break; // subnormals
            default:
                exponent = quint16(0x3FFF + 1015 + random.bounded(10));
                break; // near overflow
            }
            quint64 significand = random.generate64();
            // Every eighth pattern sets its low 12 bits to 0x3FF, 0x400 or 0x401, that is just
            // below, at and just above the half-way point for a normal result. The lowest kept bit
            // is cleared, so the exact tie should round down.
            if (i % 8 == 5) // exact ties and near-ties in the dropped bits
                significand = (significand & ~quint64(0xFFF)) | (0x400 + random.bounded(3) - 1);
            if (exponent != 0 && exponent != 0x7FFF)
                significand |= quint64(1) << 63; // unnormals are not values on the x87
            // With exponent 0x7FFF the top bit is set as well, so these patterns are infinities or
            // NaNs. Exponent 0 keeps its significand as drawn, as an 80-bit subnormal.
            if (exponent == 0x7FFF)
                significand |= quint64(1) << 63;
            const TExtended value = Make(sign | exponent, significand);
            const double expected = static_cast<double>(AsLongDouble(value));
            if (!Same(value.ToDouble(), expected))
                QFAIL(qPrintable(
                    QStringLiteral("pattern ") + value.ToBytes().toHex() +
                    QStringLiteral(": got ") + QString::number(value.ToDouble(), 'g', 17) +
                    QStringLiteral(", expected ") + QString::number(expected, 'g', 17)));
        }
    }

    // ToBytes writes the significand low byte first and then the sign-exponent word low byte
    // first. So 0xC123 ends the string as "23c1".
    void bytesAreLittleEndian() {
        const TExtended value = Make(0xC123, 0x8899AABBCCDDEEFFull);
        QCOMPARE(value.ToBytes().toHex(), QByteArray("ffeeddccbbaa998823c1"));
    }
};

VENDRA_REGISTER_TEST(TExtendedTest)
#include "tst_extended.moc"
