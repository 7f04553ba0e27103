#include "platform/memtable/TOleDate.h"

#include <cmath>

namespace {
constexpr qint64 kMsPerDay = 86400000;
}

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
    if (!std::isfinite(days) || days <= MinDays - 1.0 || days >= MaxDays)
        return false;
    double whole = std::trunc(days);
    qint64 ms = std::llround(std::fabs(days - whole) * kMsPerDay);
    if (ms >= kMsPerDay) { // the time rounds up into the following day
        ms = 0;
        whole += 1.0;
    }
    date = Epoch().addDays(qint64(whole));
    time = QTime::fromMSecsSinceStartOfDay(int(ms));
    return date.isValid() && date.year() >= 1 && date.year() <= 9999;
}
