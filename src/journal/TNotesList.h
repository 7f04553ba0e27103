#pragma once

#include <QString>

// The text rules of a notices list such as "120/7; 45/3; 45/2": each entry a
// notice number (perhaps with a prefix such as "(T)"), "/" and the week of
// its issue.
class TNotesList {
  public:
    // The entries in ascending order of their number (the digits before
    // "/"), equal numbers in their order of appearance; each entry followed
    // by "; ". No entry gives the empty text.
    static QString SortNotesList(const QString& text);
    // The last entry's number with "/" and the year: "3/5; 12/5; " and 2016
    // give " 12/2016". False when the list holds no entry.
    static bool DeriveCorrectedTo(const QString& sortedList, int year, QString& result);
    // The last entry of a text: its prefix (such as "(T)", or empty), its
    // number and the number after "/". False without such an entry.
    static bool ParseNoteRef(const QString& text, QString& prefix, qint64& number, qint64& second);
};
