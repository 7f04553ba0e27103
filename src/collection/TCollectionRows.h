#pragma once

#include <QString>
#include <QVector>

class TDatabase;

// The rows of COLLECTIONS: listing them for the choosers, adding one and
// deleting one (its chart references go with it).
class TCollectionRows {
  public:
    struct TRow {
        QString Id;
        QString Caption;
    };
    // In a read transaction of its own.
    static QVector<TRow> List(TDatabase& database);
    // One write transaction; "Add new collection failed!" unless exactly one
    // row was inserted, 'The collection name "..." is longer than 255
    // characters.' over the engine's refusal of a longer caption. The
    // database gives the identifier.
    static void Add(TDatabase& database, const QString& caption, const QString& description);
    static QString AddStatement();
    // One write transaction; "Collection deleting are failed!" unless exactly
    // one row was deleted.
    static void Delete(TDatabase& database, const QString& id);
};
