#include "platform/sql/TEngineLockFolder.h"

#include "platform/os/TRuntimeFolder.h"

#include <QString>
#include <cstdlib>

// By default the engine uses one folder for the whole machine; once another
// user (root above all) has created it, nobody else may write there and every
// attach fails. Two programs still never share a database file: the engine,
// in its default Super mode, holds an exclusive lock on the file itself while
// it has it open, whichever lock folder each program uses.
void TEngineLockFolder::UseUserFolder() {
    if (!qEnvironmentVariableIsEmpty("FIREBIRD_LOCK"))
        return;
    const QByteArray folder =
        TRuntimeFolder::UserFileName(QStringLiteral("firebird")).toLocal8Bit();
    ::setenv("FIREBIRD_LOCK", folder.constData(), 1);
}
