#pragma once

#include "catalogue/TUdbChart.h"
#include "platform/odbc/TOdbcConnection.h"
#include "platform/odbc/TOdbcRows.h"

#include <QString>
#include <QVector>

// The catalogue server: the connection to it and its one statement, whose
// chart records the catalogue tool keeps in memory. Nothing here touches the
// screen or state shared with other objects, so a window may connect and
// fetch on a worker thread while it shows progress.
class TUdbServer {
  public:
    TUdbServer();
    ~TUdbServer();
    TUdbServer(const TUdbServer&) = delete;
    TUdbServer& operator=(const TUdbServer&) = delete;

    // The statement that FetchCharts runs; ChartsStatement() unless replaced
    // (a test server that speaks another SQL returns the same columns).
    QString Statement = ChartsStatement();

    // The connection, whose time-outs may be set before Connect.
    TOdbcConnection& Connection() { return FConnection; }

    // Opens the connection from the catalogue tool's connection string, in
    // the SQL Server provider's OLE DB form or in ODBC form; never asks for a
    // login. Raises TOdbcException with the driver's message.
    void Connect(const QString& connectionString);
    void Disconnect();
    bool Connected() const { return FConnection.Connected(); }

    // Runs Statement and returns its rows in the statement's order; progress
    // is told the number of rows fetched so far after every row.
    QVector<TUdbChart> FetchCharts(const TOdbcStatement::TProgress& progress = {});

    // The chart records of rows, read by column name.
    static QVector<TUdbChart> ChartsOf(const TOdbcRows& rows);
    static TUdbChart ChartOf(const TOdbcRows& rows, qsizetype row);

    // The statement that reads the chart objects of the server with their
    // properties from its typed value tables.
    static QString ChartsStatement();

  private:
    TOdbcConnection FConnection;
};
