#pragma once

// The process's one ODBC environment of the driver manager, set to ODBC 3.
// It is made on first use, from whichever thread comes first, and lives
// until the process ends; connections on any thread share it.
class TOdbcEnvironment {
  public:
    // The environment handle; raises TOdbcException when the driver manager
    // cannot make one.
    static void* Handle();
};
