#pragma once

#include <QDate>
#include <QDateTime>
#include <QTime>

// Dates and times as a double: the number of days since 30 December 1899,
// the fraction being the time of day. Before that day the whole part counts
// back and the fraction still counts forward within the day (-1.25 is
// 29 December 1899, 06:00).
class TOleDate {
  public:
    static const QDate& Epoch(); // 30 December 1899
    static double FromDateTime(const QDate& date, const QTime& time);
    static double FromDateTime(const QDateTime& value);
    // Fails (returns false) for values that are not finite or lie outside the
    // years 1 to 9999.
    static bool ToDateTime(double days, QDate& date, QTime& time);
    // The day ToDateTime gives, as a Julian day number, without building a
    // QDate: a package's load reads a date in almost every record.
    static bool ToJulianDay(double days, qint64& julianDay);
    static constexpr double MinDays = -693593.0; // 1 January 0001
    static constexpr double MaxDays = 2958466.0; // 1 January 10000, excluded
};
