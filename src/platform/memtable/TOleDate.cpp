#include "platform/memtable/TOleDate.h"

#include <cmath>

namespace {
constexpr qint64 kMsPerDay = 86400000;
constexpr qint64 kEpochJulianDay = 2415019; // 30 December 1899
constexpr qint64 kFirstJulianDay = 1721426; // 1 January 0001
constexpr qint64 kLastJulianDay = 5373484;  // 31 December 9999

// The whole days of a value, counting a time that rounds to midnight as the
// following day; false for values outside the representable range.
bool WholeDays(double days, double& whole, qint64& ms) {
    if (!std::isfinite(days) || days <= TOleDate::MinDays - 1.0 || days >= TOleDate::MaxDays)
        return false;
    whole = std::trunc(days);
    ms = std::llround(std::fabs(days - whole) * kMsPerDay);
    if (ms >= kMsPerDay) { // the time rounds up into the following day
        ms = 0;
        whole += 1.0;
    }
    return true;
}
} // namespace

const QDate& TOleDate::Epoch() {
    static const QDate epoch(1899, 12, 30);
    return epoch;
}

double TOleDate::FromDateTime(const QDate& date, const QTime& time) {
    const qint64 days = date.isValid() ? Epoch().daysTo(date) : 0;
    const double fraction = time.isValid() ? double(time.msecsSinceStartOfDay()) / kMsPerDay : 0.0;
    return days >= 0 ? double(days) + fraction : double(days) - fraction;
}

double TOleDate::FromDateTime(const QDateTime& value) {
    if (!value.isValid())
        return 0.0;
    return FromDateTime(value.date(), value.time());
}

bool TOleDate::ToDateTime(double days, QDate& date, QTime& time) {
    double whole = 0;
    qint64 ms = 0;
    if (!WholeDays(days, whole, ms))
        return false;
    date = Epoch().addDays(qint64(whole));
    time = QTime::fromMSecsSinceStartOfDay(int(ms));
    return date.isValid() && date.year() >= 1 && date.year() <= 9999;
}

bool TOleDate::ToJulianDay(double days, qint64& julianDay) {
    double whole = 0;
    qint64 ms = 0;
    if (!WholeDays(days, whole, ms))
        return false;
    julianDay = kEpochJulianDay + qint64(whole);
    return julianDay >= kFirstJulianDay && julianDay <= kLastJulianDay;
}
