#pragma once

#include <QByteArrayView>
#include <QString>
#include <functional>

class QIODevice;

// Files written whole or not at all: the bytes go to a hidden temporary file
// in the target's folder, reach the disk, and only then take the target's
// name in one rename. A failure at any point, or a killed process, leaves an
// existing target as it was; a temporary file left by a killed writer is
// removed by the next write of the same target.
class TAtomicFile {
  public:
    // Writes all of data; throws TException when the device is not open for
    // writing or takes less than all of it, with the device's own reason.
    static void WriteAll(QIODevice& device, QByteArrayView data);

    struct TOptions {
        // Database files (a copy of the database, a backup) may be replaced;
        // any other write refuses a target that holds a database.
        bool ReplaceDatabaseFile = false;
        // Runs on the complete temporary file, flushed to disk, before it
        // takes the target's name; a failure here leaves the target as it
        // was.
        std::function<void(const QString& writtenFile)> BeforeReplace;
    };

    // Creates or replaces fileName with what write puts into the device it is
    // handed. A target that exists and is not a regular file (a folder, a
    // device, a pipe) is refused before anything is opened. Throws TException
    // naming the file and the cause.
    static void Save(const QString& fileName, const std::function<void(QIODevice&)>& write,
                     const TOptions& options);
    static void Save(const QString& fileName, const std::function<void(QIODevice&)>& write) {
        Save(fileName, write, TOptions());
    }
};
