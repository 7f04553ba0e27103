#pragma once

// The process's request to stop what it is doing: a termination signal asks
// for it, and the long loops of the program (importing a package or a
// collection, filling a table from a query) and every commit look at it, so
// that the operation under way fails, rolls back and leaves the database as
// it was. The request stays until Clear.
class TCancellation {
  public:
    // Safe to call from a signal handler.
    static void Request() noexcept;
    static bool Requested() noexcept;
    static void Clear() noexcept;
    // Raises TException "Interrupted." once stopping was requested.
    static void ThrowIfRequested();
};
