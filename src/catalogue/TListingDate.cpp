/*
 * Parses listing dates by hand. A cursor moves through the text reading a number, a full stop, a
 * number, a full stop and a number, each after optional blanks; any mismatch, trailing text or
 * nonexistent date throws through Invalid. Only a year of one or two digits is placed in a window
 * around the present year.
 */
#include "catalogue/TListingDate.h"

#include "base/EError.h"

QDate TListingDate::Read(const QString& text) {
    qsizetype at = 0;
    int day = 0, month = 0, year = 0, digits = 0, ignored = 0;
    // The digit counts of day and month are ignored; only the year's count decides how the year is
    // widened.
    if (!ReadNumber(text, at, day, ignored) || !ReadStop(text, at) ||
        !ReadNumber(text, at, month, ignored) || !ReadStop(text, at) ||
        !ReadNumber(text, at, year, digits))
        Invalid(text);
    SkipBlanks(text, at);
    const QDate date(FullYear(year, digits), month, day);
    // The cursor must reach the end after trailing blanks, so "01.02.2015x" fails; month 13 or day
    // 0 give an invalid QDate and fail too.
    if (at != text.size() || !date.isValid())
        Invalid(text);
    return date;
}

QDate TListingDate::Published(const QString& field) {
    const QString trimmed = field.trimmed();
    if (trimmed.isEmpty())
        return Read(QStringLiteral("01.01.1899"));
    if (trimmed.contains(QLatin1Char('.')))
        return Read(trimmed);
    // The untrimmed field is appended, so " 2015 " becomes "01.01. 2015 ", which Read accepts
    // because it skips blanks.
    return Read(QStringLiteral("01.01.") + field);
}

// Digits after optional blanks, no more once the number has reached 1000, so
// that a number is at most four digits long and the rest is left over.
bool TListingDate::ReadNumber(const QString& text, qsizetype& at, int& number, int& digits) {
    SkipBlanks(text, at);
    number = 0;
    digits = 0;
    // isDigit alone would also accept digits of other scripts; the check below 0x80 keeps only
    // ASCII digits. The cap makes "20155" read as 2015 and leave "5", which then fails the end
    // check.
    while (at < text.size() && text.at(at).isDigit() && text.at(at).unicode() < 0x80 &&
           number < 1000) {
        number = number * 10 + text.at(at).digitValue();
        ++digits;
        ++at;
    }
    return digits > 0;
}

bool TListingDate::ReadStop(const QString& text, qsizetype& at) {
    SkipBlanks(text, at);
    if (at >= text.size() || text.at(at) != QLatin1Char('.'))
        return false;
    ++at;
    return true;
}

void TListingDate::SkipBlanks(const QString& text, qsizetype& at) {
    while (at < text.size() && text.at(at) == QLatin1Char(' '))
        ++at;
}

int TListingDate::FullYear(int year, int digits) {
    // Three or more digits are taken as written, so "015" is the year 15.
    if (digits > 2)
        return year;
    const int present = QDate::currentDate().year();
    // With a present year of 2030, year 15 gives 2015, and year 85 gives 2085, which lies more
    // than 50 years ahead and becomes 1985.
    int full = present - present % 100 + year;
    if (full < present - 50)
        full += 100;
    else if (full > present + 50)
        full -= 100;
    return full;
}

void TListingDate::Invalid(const QString& text) {
    throw EError(QStringLiteral("'%1' is not a valid date").arg(text),
                 QStringLiteral("EConvertError"));
}
