#pragma once

#include <QString>

// What the engine's database files look like on disk: the first page is the
// header page, with its page size and the on-disk structure's version.
class TDatabaseFile {
  public:
    // The file starts with a database header page. A file that cannot be
    // read does not.
    static bool HasHeader(const QString& fileName);
};
