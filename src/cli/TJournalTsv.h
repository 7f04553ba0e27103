#pragma once

#include <QString>

class TJournal;

// The journal as tab-separated text: a line of the field names and STATE,
// then a line per row in the table's order; dates as YYYY-MM-DD, nulls
// empty, booleans 0/1, tabs and line ends inside a text as one blank.
class TJournalTsv {
  public:
    static QString Text(TJournal& journal);
};
