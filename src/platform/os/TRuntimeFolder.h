#pragma once

#include <QString>

// The folder for files that live only while the user's programs run (locks,
// the database engine's shared memory): the session's runtime folder when it
// belongs to the user, else the temporary folder that all users share. Names
// made here carry the user id, so that a file another user left behind in
// the shared folder never stands in the way.
class TRuntimeFolder {
  public:
    static QString Path();
    // The file "name-<user id>" in folder.
    static QString UserFileName(const QString& name, const QString& folder = Path());
};
