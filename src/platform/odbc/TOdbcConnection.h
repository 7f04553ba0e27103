#pragma once

#include "platform/odbc/TOdbcRows.h"
#include "platform/odbc/TOdbcStatement.h"

#include <QString>

// A connection through the ODBC driver manager, opened from an ODBC
// connection string without ever asking for a login. It uses no state shared
// with other connections but the process's ODBC environment, so that it may
// be opened, used and closed on a worker thread; one connection is used by
// one thread at a time.
class TOdbcConnection {
  public:
    TOdbcConnection();
    ~TOdbcConnection();
    TOdbcConnection(const TOdbcConnection&) = delete;
    TOdbcConnection& operator=(const TOdbcConnection&) = delete;

    // Seconds that a login, any other wait for the server, and a statement
    // may take before the driver gives up; 0 leaves it to the driver. Taken
    // when the connection opens (the first two) and when a statement runs.
    // The defaults are those of an ADO connection and command.
    int LoginTimeout = 15;
    int ConnectionTimeout = 15;
    int QueryTimeout = 30;

    // Opens the connection from an ODBC connection string (a connection open
    // before is closed first). Raises TOdbcException with the driver's
    // records, the string's password masked in them.
    void Open(const QString& connectionString);
    // Disconnects and frees the connection; does nothing when closed.
    void Close();
    bool Connected() const { return FHandle != nullptr; }

    // Runs sql and returns all its rows; raises TOdbcException with the
    // driver's records when the connection is closed or a step fails.
    TOdbcRows Select(const QString& sql, const TOdbcStatement::TProgress& progress = {});

  private:
    void SetTimeout(int attribute, int seconds);

    void* FHandle = nullptr;
    QString FPassword; // masked in the driver's messages
};
