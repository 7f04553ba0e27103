#pragma once

#include <QString>

class TDatabase;

// Moving a collection between installations: a stored collection is written
// to a collection file, and a collection file is merged into the database.
// The Collection menu and vendra-cli run these.
class TCollectionTransfer {
  public:
    struct TExported {
        QString Caption;  // of the collection written
        QString FileName; // the file written
    };

    // The name with ".xml" appended unless its extension, in lower case,
    // already is ".xml".
    static QString XmlFileName(const QString& fileName);

    // Loads the stored collection and writes its file (XmlFileName of
    // fileName), replacing an existing file. An identifier that no
    // collection has fails with "Loading collection from db failed!" and
    // writes nothing, instead of writing the file of an empty collection.
    static TExported Export(TDatabase& database, const QString& id, const QString& fileName);

    // Reads the file (its failures pass unchanged, before anything is
    // written) and merges its charts into the stored collection with the
    // file's identifier, keeping the charts stored already; a failure of the
    // database write raises "Chart collection import failed!".
    static void Import(TDatabase& database, const QString& fileName);
};
