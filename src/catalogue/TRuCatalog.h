#pragma once

#include "catalogue/TCatalogStatus.h"
#include "catalogue/TUdbChart.h"

#include <QByteArray>
#include <QString>
#include <QVector>
#include <memory>

class TBusyIndicator;
class TDatabase;
class TMemTable;

// The catalogue tool of the national admiralty without its window: its
// tables and its commands. The window shows the tables in its grids and
// calls the commands, which write their progress through the status
// callback.
//
//   dsCatalog      the loaded listing (TCatalogListing)
//   dsNewEditions  the editions the database lacks ("Calculate")
//   dsDBEditions   the admiralty's charts in force, each with its editions
//                  (a chart without editions once, with empty EDITION and
//                  PUBLISHED): every CHARTS column, EDITION, PUBLISHED
//   dsDBCatalog    every chart of the admiralty, withdrawn ones included
//   mtbTermsEh     the charts whose withdrawal flag the last update changed
//
// The database tables are read through the connection's read transaction;
// every command that writes runs in one run of its write transaction.
class TRuCatalog {
  public:
    static inline const QString kDefaultAdmiralty = QStringLiteral("RU-UNiO");
    static constexpr int kAdmiraltyLength = 20;

    explicit TRuCatalog(TDatabase* database = nullptr);
    ~TRuCatalog();
    TRuCatalog(const TRuCatalog&) = delete;
    TRuCatalog& operator=(const TRuCatalog&) = delete;

    // The connection; the database tables read anew from a new connection
    // when they were open, and close without one.
    TDatabase* DataBase() const { return FDataBase; }
    void SetDataBase(TDatabase* database);
    // The admiralty whose charts the database tables hold (ADMIRALTY_ID),
    // cut to 20 characters; read at the next opening.
    QString Admiralty() const { return FAdmiralty; }
    void SetAdmiralty(const QString& admiralty);
    void SetOnStatus(TCatalogStatus status) { FOnStatus = std::move(status); }
    // Whether the commands show their messages through TDialogs (default
    // yes); the companion prints its own results instead.
    void SetShowMessages(bool show) { FShowMessages = show; }

    TMemTable& dsCatalog() { return *FCatalog; }
    TMemTable& dsNewEditions() { return *FNewEditions; }
    TMemTable& dsDBEditions() { return *FDBEditions; }
    TMemTable& dsDBCatalog() { return *FDBCatalog; }
    TMemTable& mtbTermsEh() { return *FTermsEh; }

    // Reads the two database tables and opens the other three, empty.
    void Open();
    // Reads dsDBEditions and dsDBCatalog anew.
    void ReadDataBaseTables();
    static QString EditionsStatement();
    static QString CatalogStatement();

    // What the window's buttons may do; CanImportEditions is false after a
    // successful import until RefreshControls.
    bool CanCalculate() const;
    bool CanImportEditions() const;
    // True while "Update terminations/reissues" runs: it lets the window
    // process pending messages after every chart, and relies on nothing
    // changing the tables meanwhile, so the window locks its other commands,
    // and the commands below do nothing while it is set.
    bool Busy() const { return FBusy; }
    void RefreshControls() { FEditionsImported = false; }

    // "Open": the listing from a file, or its bytes (TCatalogListing).
    void LoadCatalog(const QString& fileName);
    void LoadCatalogFromBytes(const QByteArray& bytes);
    // "Calculate" (TNewEditionSearch).
    void CalcNewEditions();
    // "Import new editions" (TEditionImport); the number stored. dsDBEditions
    // is read anew afterwards, also after a failure, so that it shows what
    // the database holds.
    int ImportNewEditions();
    // "Update terminations/reissues" with the catalogue server's rows
    // (TTerminationUpdate); the number of charts added. After a failure
    // dsDBCatalog is read anew, so that it shows what the database holds.
    int UpdateTerminations(const QVector<TUdbChart>& rows, TBusyIndicator* busy = nullptr);

    // Gives a new edition (visible record recNo of dsNewEditions) a chart:
    // CHART_ID and the chart's NUMBER in CHART, from dsDBCatalog.
    void SetNewEditionChart(int recNo, const QString& chartId);

  private:
    TDatabase& Connected() const;
    void ReadTable(TMemTable& table, const QString& statement);
    // Reads a database table anew after a failed command; a failure to read
    // does not hide the command's own.
    void ReadAnewAfterFailure(TMemTable& table, const QString& statement);

    TDatabase* FDataBase = nullptr;
    QString FAdmiralty = kDefaultAdmiralty;
    TCatalogStatus FOnStatus;
    bool FShowMessages = true;
    bool FEditionsImported = false;
    bool FBusy = false;
    std::unique_ptr<TMemTable> FCatalog;
    std::unique_ptr<TMemTable> FNewEditions;
    std::unique_ptr<TMemTable> FDBEditions;
    std::unique_ptr<TMemTable> FDBCatalog;
    std::unique_ptr<TMemTable> FTermsEh;
};
