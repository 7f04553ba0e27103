#pragma once

#include <QDate>
#include <QString>

// Reads the publication dates of the national catalogue listing, written
// day.month.year with full stops. Blanks around the numbers and the stops are
// allowed; a year of one or two digits lies within fifty years of the present
// one. Anything else, a date that does not exist (31.02.2015) or one with
// fewer than three numbers, raises EError "'<text>' is not a valid date"
// ("EConvertError").
class TListingDate {
  public:
    static QDate Read(const QString& text);
    // PUBLISHED of one listing entry from its date field: blank gives
    // 1 January 1899, a text with a full stop is a whole date, anything else
    // is a year read as 1 January of that year.
    static QDate Published(const QString& field);

  private:
    static bool ReadNumber(const QString& text, qsizetype& at, int& number, int& digits);
    static bool ReadStop(const QString& text, qsizetype& at);
    static void SkipBlanks(const QString& text, qsizetype& at);
    static int FullYear(int year, int digits);
    [[noreturn]] static void Invalid(const QString& text);
};
