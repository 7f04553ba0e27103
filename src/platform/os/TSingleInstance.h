#pragma once

#include <QString>

// Lets one copy of the program run at a time for each user: the first copy
// holds an exclusive lock on a file named after the instance name and the
// user in the runtime folder until it ends; the system releases the lock
// with the process. A lock file of another user does not count.
class TSingleInstance {
  public:
    explicit TSingleInstance(const QString& name, const QString& folder = DefaultFolder());
    ~TSingleInstance();
    TSingleInstance(const TSingleInstance&) = delete;
    TSingleInstance& operator=(const TSingleInstance&) = delete;

    // True when this process now holds the lock; false when another copy
    // holds it.
    bool Acquire();
    QString FileName() const { return FFileName; }
    static QString DefaultFolder();
    // A debugger traces this process.
    static bool DebuggerAttached();

  private:
    QString FFileName;
    int FHandle = -1;
};
