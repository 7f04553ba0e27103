#pragma once

#include <QByteArray>
#include <QMetaType>

// An 80-bit x87 double-extended value, kept as its ten bytes (64-bit
// significand with explicit integer bit, then sign and 15-bit exponent with
// bias 16383), converted to and from double portably.
struct TExtended {
    quint64 Significand = 0;
    quint16 SignExponent = 0;

    static TExtended FromDouble(double value); // exact
    double ToDouble() const;                   // rounded to nearest
    QByteArray ToBytes() const;                // 10 bytes, little-endian
    static TExtended FromBytes(const char* bytes);
    bool operator==(const TExtended& other) const = default;
};
Q_DECLARE_METATYPE(TExtended)
