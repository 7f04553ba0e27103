#pragma once

#include "platform/memtable/TMemFieldDef.h"

#include <QString>
#include <QVariant>

// One value of an in-memory table as a cell of the companion's
// tab-separated output: dates as YYYY-MM-DD, date-times as YYYY-MM-DD
// hh:mm:ss, nulls empty, booleans 0/1, memo text decoded, and tabs and line
// ends inside a text as one blank.
class TTsvCell {
  public:
    static QString Text(const TMemFieldDef& field, const QVariant& value);
    // A text on one line: tabs and line ends become one blank.
    static QString OneLine(QString text);

  private:
    static QString Plain(const TMemFieldDef& field, const QVariant& value);
};
