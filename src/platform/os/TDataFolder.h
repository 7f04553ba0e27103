#pragma once

#include <QString>

// The folder of the files the program keeps for its user: the settings
// (database.ini), the window layout (gui.ini), the error log, the daily copy,
// the backup folder and, by default, the database. It is the program folder
// when the user may write there, as in a copy the user unpacked or built;
// else, as in an installed package, the user's data folder,
// $XDG_DATA_HOME/vendra/ or ~/.local/share/vendra/. The help file and the
// empty database delivered with the program stay in the program folder.
class TDataFolder {
  public:
    // The folder, with a trailing "/"; nothing is created.
    static QString Path(const QString& programFolder);
    // The folder, made ready for a first start: the user's data folder is
    // created when missing (readable by the user alone) and, when it holds
    // neither database.ini nor database.fdb, receives a copy of the empty
    // database of the program folder. Throws EError when the folder
    // cannot be created or the database cannot be copied.
    static QString Prepare(const QString& programFolder);
    // $XDG_DATA_HOME/vendra/, else ~/.local/share/vendra/; an XDG_DATA_HOME
    // that is not an absolute path is ignored.
    static QString UserFolder();
    // Whether the running user may create files in folder, as the kernel
    // judges it for that user.
    static bool UserMayWrite(const QString& folder);

  private:
    static void CreateUserFolder(const QString& folder);
    static void CopyEmptyDatabase(const QString& programFolder, const QString& folder);
};
