/*
 * Implements the catalogue tool's commands over five in-memory tables: two read from the database
 * through statements filtered by the admiralty, and three whose fields are defined here. The load,
 * calculate, import and update commands return at once while FBusy is set, and the termination
 * update sets it for its whole run. The commands that write hand the work to TEditionImport or
 * TTerminationUpdate. When one of those fails, the table it touches is read again, and any failure
 * of that read is swallowed so the command's own exception is the one that reaches the caller.
 */
#include "catalogue/TRuCatalog.h"

#include "base/TException.h"
#include "catalogue/TCatalogListing.h"
#include "catalogue/TEditionImport.h"
#include "catalogue/TNewEditionSearch.h"
#include "catalogue/TRuCatalogTables.h"
#include "catalogue/TTerminationUpdate.h"
#include "platform/memtable/TMemTable.h"
#include "platform/sql/TDatabase.h"
#include "platform/sql/TQuery.h"

#include <QScopedValueRollback>

// The fields of the three local tables are defined here, but only the terms table is opened. The
// listing and new-editions tables open in Open, and the two database tables open when ReadTable
// loads them.
TRuCatalog::TRuCatalog(TDatabase* database)
    : FDataBase(database), FCatalog(std::make_unique<TMemTable>()),
      FNewEditions(std::make_unique<TMemTable>()), FDBEditions(std::make_unique<TMemTable>()),
      FDBCatalog(std::make_unique<TMemTable>()), FTermsEh(std::make_unique<TMemTable>()) {
    TRuCatalogTables::DefineCatalog(*FCatalog);
    TRuCatalogTables::DefineNewEditions(*FNewEditions);
    TRuCatalogTables::DefineTerms(*FTermsEh);
    // TTerminationUpdate empties and appends to this table without opening it, and nothing else
    // here opens it, so it has to be open from construction.
    FTermsEh->Open();
}

TRuCatalog::~TRuCatalog() = default;

// The charts in force of the admiralty, one row per chart and edition; the
// order (chart identifier, then date) is the order the search walks them.
QString TRuCatalog::EditionsStatement() {
    return QStringLiteral("SELECT CHARTS.*, EDITIONS.ID AS EDITION, EDITIONS.PUBLISHED FROM CHARTS "
                          "INNER JOIN FOLIOS ON CHARTS.FOLIO = FOLIOS.ID "
                          "LEFT OUTER JOIN EDITIONS ON EDITIONS.CHART = CHARTS.ID "
                          "WHERE FOLIOS.ADMIRALTY = :ADMIRALTY_ID AND CHARTS.TERMINATED = 0 "
                          "ORDER BY CHARTS.ID, EDITIONS.PUBLISHED, EDITIONS.ID");
}

QString TRuCatalog::CatalogStatement() {
    // Unlike EditionsStatement there is no TERMINATED filter, so withdrawn charts stay in
    // dsDBCatalog, where the termination update can set their flag back to false.
    return QStringLiteral("SELECT CHARTS.* FROM CHARTS "
                          "INNER JOIN FOLIOS ON CHARTS.FOLIO = FOLIOS.ID "
                          "WHERE FOLIOS.ADMIRALTY = :ADMIRALTY_ID ORDER BY CHARTS.ID");
}

void TRuCatalog::SetDataBase(TDatabase* database) {
    FDataBase = database;
    // This is taken before closing because Close ends Active. The tables are read again only if
    // they had been open and the new connection is not null; setting null leaves them closed.
    const bool wereOpen = FDBEditions->Active() || FDBCatalog->Active();
    FDBEditions->Close();
    FDBCatalog->Close();
    if (wereOpen && FDataBase)
        ReadDataBaseTables();
}

void TRuCatalog::SetAdmiralty(const QString& admiralty) {
    // A 25-character name keeps its first 20 characters, and shorter ones are unchanged. The value
    // is bound only in ReadTable, so it takes effect at the next read.
    FAdmiralty = admiralty.left(kAdmiraltyLength);
}

void TRuCatalog::Open() {
    // The database tables are read first, so when there is no connection Connected throws before
    // the listing and new-editions tables are opened.
    ReadDataBaseTables();
    if (!FCatalog->Active())
        FCatalog->Open();
    if (!FNewEditions->Active())
        FNewEditions->Open();
}

void TRuCatalog::ReadDataBaseTables() {
    ReadTable(*FDBEditions, EditionsStatement());
    ReadTable(*FDBCatalog, CatalogStatement());
}

bool TRuCatalog::CanCalculate() const {
    return FDBEditions->Active() && FCatalog->Active();
}

bool TRuCatalog::CanImportEditions() const {
    // FEditionsImported is set only after a successful import, so the button stays off until
    // RefreshControls clears it.
    return !FEditionsImported && FDBEditions->Active() && FNewEditions->Active();
}

void TRuCatalog::LoadCatalog(const QString& fileName) {
    if (FBusy)
        return;
    TCatalogListing::LoadFromFile(fileName, *FCatalog, FOnStatus);
}

void TRuCatalog::LoadCatalogFromBytes(const QByteArray& bytes) {
    if (FBusy)
        return;
    TCatalogListing::Load(bytes, *FCatalog, FOnStatus);
}

void TRuCatalog::CalcNewEditions() {
    if (FBusy)
        return;
    // Each run builds a new search object over the tables as they are at that moment.
    TNewEditionSearch(*FCatalog, *FDBEditions, *FDBCatalog, *FNewEditions).Run(FOnStatus);
}

int TRuCatalog::ImportNewEditions() {
    if (FBusy)
        return 0;
    int imported = 0;
    try {
        imported = TEditionImport::Run(Connected(), *FNewEditions, FOnStatus, FShowMessages);
    } catch (...) {
        ReadAnewAfterFailure(*FDBEditions, EditionsStatement());
        throw;
    }
    FEditionsImported = true;
    // This read is not guarded: its failure reaches the caller after FEditionsImported was already
    // set.
    ReadTable(*FDBEditions, EditionsStatement());
    return imported;
}

int TRuCatalog::UpdateTerminations(const QVector<TUdbChart>& rows, TBusyIndicator* busy) {
    if (FBusy)
        return 0;
    // FBusy is set to true and restored to its previous value when the scope ends, including by
    // exception, so a failed update does not leave the other commands locked.
    const QScopedValueRollback<bool> running(FBusy, true);
    try {
        return TTerminationUpdate(Connected(), *FDBCatalog, *FTermsEh)
            .Run(rows, FOnStatus, busy, FShowMessages);
    } catch (...) {
        // The rollback object is still alive here, so this read happens while FBusy is still set.
        ReadAnewAfterFailure(*FDBCatalog, CatalogStatement());
        throw;
    }
}

void TRuCatalog::SetNewEditionChart(int recNo, const QString& chartId) {
    QVariant number;
    const int id = FDBCatalog->FieldIndex(QStringLiteral("ID"));
    // This searches dsDBCatalog for the chart ID in order. The loop ends at the first matching row
    // with a non-null NUMBER; a match whose NUMBER is null lets the search go on to later rows.
    // With no match, CHART is set to null.
    for (int row = 0; row < FDBCatalog->RecordCount() && number.isNull(); ++row)
        if (FDBCatalog->RecordValue(row, id).toString() == chartId)
            number = FDBCatalog->RecordValue(row, FDBCatalog->FieldIndex(QStringLiteral("NUMBER")));
    FNewEditions->SetRecNo(recNo);
    FNewEditions->Edit();
    FNewEditions->SetValue(QStringLiteral("CHART_ID"), chartId);
    // NUMBER is stored as text; for example 1234 becomes "1234".
    FNewEditions->SetValue(QStringLiteral("CHART"),
                           number.isNull() ? QVariant() : number.toString());
    FNewEditions->Post();
}

TDatabase& TRuCatalog::Connected() const {
    // Every read and write path goes through here, so without a connection each command fails with
    // this message.
    if (!FDataBase)
        throw TException(QStringLiteral("The catalogue tool has no database."));
    return *FDataBase;
}

void TRuCatalog::ReadTable(TMemTable& table, const QString& statement) {
    TDatabase& database = Connected();
    TQuery query(database, database.ReadTransaction(), statement);
    // Both statements take :ADMIRALTY_ID, so both database tables hold only this admiralty's
    // charts.
    query.SetParam(QStringLiteral("ADMIRALTY_ID"), FAdmiralty);
    query.ExecQuery();
    table.LoadFromQuery(query, TMemTable::TLoadMode::Copy);
}

void TRuCatalog::ReadAnewAfterFailure(TMemTable& table, const QString& statement) {
    try {
        ReadTable(table, statement);
    } catch (...) {
    }
}
