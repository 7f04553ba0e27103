#pragma once

#include <QDateTime>
#include <QString>

class TDatabase;
class TMemTable;

// The notices a chart of a collection can be marked corrected to: those
// linked to the chart whose applicable edition is the edition on board,
// newest first (latest year, then highest number), notices without digits
// last.
class TNoteChoices {
  public:
    static QString Statement();
    static void Load(TDatabase& database, const QString& collection, const QString& chart,
                     const QDateTime& onBoard, TMemTable& table);
    static void Number(TMemTable& table);
};
