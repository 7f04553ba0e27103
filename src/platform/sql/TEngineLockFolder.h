#pragma once

// The folder where the embedded engine keeps its lock and shared-memory
// files, named in the environment (FIREBIRD_LOCK), where the client library
// and the engine's own tools read it.
class TEngineLockFolder {
  public:
    // Names a folder of this user's own unless the environment names one
    // already. Takes effect for a client library loaded afterwards and for
    // the processes started afterwards.
    static void UseUserFolder();
};
