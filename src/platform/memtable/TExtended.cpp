#include "platform/memtable/TExtended.h"

#include <bit>
#include <cstring>

// The conversions work on the bit patterns with integer arithmetic only, so
// that they give the same result on every machine, whatever its long double.

namespace {

constexpr quint64 kIntegerBit = quint64(1) << 63;
constexpr quint64 kQuietBit80 = quint64(1) << 62;
constexpr quint64 kDoubleFraction = (quint64(1) << 52) - 1;
constexpr quint64 kDoubleQuietBit = quint64(1) << 51;
constexpr int kExtendedBias = 16383;
constexpr int kDoubleBias = 1023;

// value >> shift, rounded to nearest with ties to even; shift 1 to 64.
quint64 ShiftRoundEven(quint64 value, int shift) {
    const quint64 kept = shift >= 64 ? 0 : value >> shift;
    const quint64 dropped = shift >= 64 ? value : value & ((quint64(1) << shift) - 1);
    const quint64 half = quint64(1) << (shift - 1);
    if (dropped > half || (dropped == half && (kept & 1)))
        return kept + 1;
    return kept;
}

double FromBits(quint64 bits) {
    return std::bit_cast<double>(bits);
}

} // namespace

TExtended TExtended::FromDouble(double value) {
    const quint64 bits = std::bit_cast<quint64>(value);
    const quint16 sign = (bits >> 63) ? 0x8000 : 0;
    const int exponent = int((bits >> 52) & 0x7FF);
    const quint64 fraction = bits & kDoubleFraction;
    TExtended result;
    if (exponent == 0x7FF) {
        result.SignExponent = sign | 0x7FFF;
        // Infinity has the integer bit only; a NaN keeps its payload and is quiet.
        result.Significand =
            fraction == 0 ? kIntegerBit : kIntegerBit | kQuietBit80 | (fraction << 11);
        return result;
    }
    if (exponent == 0) {
        result.SignExponent = sign;
        if (fraction == 0)
            return result; // signed zero
        // A subnormal double is a normal extended value: shift the leading one
        // up to the integer bit.
        const int top = 63 - std::countl_zero(fraction);
        result.Significand = fraction << (63 - top);
        result.SignExponent = sign | quint16(kExtendedBias - 1074 + top);
        return result;
    }
    result.Significand = kIntegerBit | (fraction << 11);
    result.SignExponent = sign | quint16(exponent - kDoubleBias + kExtendedBias);
    return result;
}

double TExtended::ToDouble() const {
    const quint64 sign = (SignExponent & 0x8000) ? (quint64(1) << 63) : 0;
    const int exponent = SignExponent & 0x7FFF;
    quint64 significand = Significand;
    if (exponent == 0x7FFF) {
        if (significand == kIntegerBit)
            return FromBits(sign | (quint64(0x7FF) << 52)); // infinity
        // Any other pattern is a NaN; keep the top of its payload, quiet.
        const quint64 payload = (significand >> 11) & kDoubleFraction;
        return FromBits(sign | (quint64(0x7FF) << 52) | kDoubleQuietBit | payload);
    }
    if (significand == 0)
        return FromBits(sign); // zero, also with a non-zero exponent
    // value = significand * 2^(e - 16383 - 63), where a zero exponent field
    // counts as 1 (extended subnormals). Normalise so that bit 63 is set.
    const int lead = std::countl_zero(significand);
    significand <<= lead;
    const int unbiased = (exponent == 0 ? 1 : exponent) - kExtendedBias - lead; // of bit 63
    const quint64 infinity = sign | (quint64(0x7FF) << 52);
    if (unbiased > kDoubleBias)
        return FromBits(infinity);
    if (unbiased >= 1 - kDoubleBias) {
        // Normal range: keep 53 bits.
        quint64 kept = ShiftRoundEven(significand, 11);
        int biased = unbiased + kDoubleBias;
        if (kept == (quint64(1) << 53)) { // rounding carried into a new bit
            kept >>= 1;
            ++biased;
        }
        if (biased >= 0x7FF)
            return FromBits(infinity);
        return FromBits(sign | (quint64(biased) << 52) | (kept & kDoubleFraction));
    }
    // Subnormal range: the result is k * 2^-1074 with k below 2^52; a k that
    // rounds up to 2^52 is the smallest normal, whose bits are k as well.
    const int shift = 11 + (1 - kDoubleBias - unbiased);
    const quint64 k = shift > 64 ? 0 : ShiftRoundEven(significand, shift);
    return FromBits(sign | k);
}

QByteArray TExtended::ToBytes() const {
    QByteArray bytes(10, Qt::Uninitialized);
    for (int i = 0; i < 8; ++i)
        bytes[i] = char((Significand >> (8 * i)) & 0xFF);
    bytes[8] = char(SignExponent & 0xFF);
    bytes[9] = char(SignExponent >> 8);
    return bytes;
}

TExtended TExtended::FromBytes(const char* bytes) {
    TExtended result;
    for (int i = 0; i < 8; ++i)
        result.Significand |= quint64(quint8(bytes[i])) << (8 * i);
    result.SignExponent = quint16(quint8(bytes[8]) | (quint16(quint8(bytes[9])) << 8));
    return result;
}
