#pragma once

#include <QString>

class TDatabase;

// Puts a demonstration collection into a database that holds an
// admiralty's catalogue and notices: a few hundred of its charts, most with
// the newest edition on board and some of those corrected, some with an
// older edition, some whose newest edition came out within the loaded
// notices (older notices show a newer edition on board), a few without any
// edition recorded. Made through the database's own procedure.
class TDemoCollection {
  public:
    static constexpr const char* Id = "DEMO-VESSEL";
    // Returns the number of charts put on board.
    static int Create(TDatabase& database, const QString& admiralty, int charts,
                      const QString& caption, const QString& id = QString::fromLatin1(Id));
};
