#pragma once

#include <QStringList>

class TCliContext;

// "backup FILE" and "restore FILE": the application's backup and restore
// without dialogs.
class TCliBackupCommands {
  public:
    static void Register();
    static void Backup(TCliContext& context, const QStringList& arguments);
    static void Restore(TCliContext& context, const QStringList& arguments);
};
