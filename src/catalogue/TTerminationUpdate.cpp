/*
 * Runs the termination update as one write transaction around a pass over dsDBCatalog followed by
 * a chart import. Run owns the transaction: it starts it, commits after UpdateAll returns, and
 * rolls back on any exception, discarding a rollback failure. UpdateAll moves the chart table's
 * cursor from the first row, looks each chart up in a hash index of the server rows, and writes
 * each changed flag through one update query reused for every chart. After the pass,
 * TUdbChartImport adds the new charts inside the same transaction.
 */
#include "catalogue/TTerminationUpdate.h"

#include "base/TFormat.h"
#include "catalogue/TUdbChartImport.h"
#include "catalogue/TUdbChartIndex.h"
#include "platform/memtable/TMemTable.h"
#include "platform/os/TBusyIndicator.h"
#include "platform/sql/TDatabase.h"
#include "platform/sql/TQuery.h"
#include "platform/sql/TTransaction.h"

#include <QCoreApplication>

TTerminationUpdate::TTerminationUpdate(TDatabase& database, TMemTable& dbCatalog, TMemTable& terms)
    : FDataBase(database), FDBCatalog(dbCatalog), FTerms(terms) {}

QString TTerminationUpdate::UpdateStatement() {
    return QStringLiteral("UPDATE CHARTS SET TERMINATED = :TERMINATED WHERE ID = :ID;");
}

int TTerminationUpdate::Run(const QVector<TUdbChart>& rows, const TCatalogStatus& status,
                            TBusyIndicator* busy, bool showMessage) {
    // The busy scope is created before the empty check, so the indicator also covers the early
    // return.
    const TBusyScope busyScope(busy, QStringLiteral("CALCULATING..."));
    // An empty chart table returns 0 without starting a transaction, so no new charts are imported
    // either.
    if (FDBCatalog.RecordCount() == 0)
        return 0;
    TTransaction& transaction = FDataBase.WriteTransaction();
    transaction.StartTransaction();
    try {
        const int added = UpdateAll(rows, status, showMessage);
        transaction.Commit();
        return added;
    } catch (...) {
        try {
            transaction.Rollback();
        } catch (...) {
            // The command's own failure is the one to report.
        }
        throw;
    }
}

int TTerminationUpdate::UpdateAll(const QVector<TUdbChart>& rows, const TCatalogStatus& status,
                                  bool showMessage) {
    FDBCatalog.First();
    // The terms table is emptied at the start, so it lists only the changes of this run.
    FTerms.EmptyTable();
    const int count = FDBCatalog.RecordCount();
    // The index is built once, so each chart's lookup is a hash search rather than a walk over the
    // server rows.
    const TUdbChartIndex index(rows);
    TQuery update(FDataBase, FDataBase.WriteTransaction(), UpdateStatement());
    // checked counts from 1 alongside the cursor, so the third chart reports "Termination checked:
    // 3 of N".
    for (int checked = 1; !FDBCatalog.Eof(); FDBCatalog.Next(), ++checked) {
        CheckChart(index, update);
        if (status)
            status(
                TFormat::Format(QStringLiteral("Termination checked: %d of %d"), {checked, count}));
        // This lets the window handle input in the middle of the loop, which is why TRuCatalog
        // blocks its other commands through FBusy.
        QCoreApplication::processEvents();
    }
    return TUdbChartImport(FDataBase, FDBCatalog).ImportNewCharts(rows, showMessage);
}

void TTerminationUpdate::CheckChart(const TUdbChartIndex& index, TQuery& update) {
    const TUdbChartIndex::TFound server =
        index.FindUDBChart(FDBCatalog.AsString(QStringLiteral("PREFIX")),
                           FDBCatalog.AsLargeInt(QStringLiteral("NUMBER")),
                           FDBCatalog.AsString(QStringLiteral("SUFFIX")));
    // Charts the server does not list, and charts whose flag already matches, are skipped. For
    // example, a server row with no OLD counts as false, so a chart with TERMINATED true is reset
    // to false.
    if (!server.Found || server.Old == FDBCatalog.AsBoolean(QStringLiteral("TERMINATED")))
        return;
    StoreTerminated(update, server.Old);
    ListChange(server.Old);
}

// The flag changes in the table only once the database took it.
void TTerminationUpdate::StoreTerminated(TQuery& update, bool terminated) {
    update.SetParam(QStringLiteral("TERMINATED"), terminated);
    // This binds the ID of the record under the cursor, which is the chart CheckChart just looked
    // up.
    update.SetParam(QStringLiteral("ID"), FDBCatalog.Value(QStringLiteral("ID")));
    update.ExecQuery();
    FDBCatalog.SetValue(QStringLiteral("TERMINATED"), terminated);
    FDBCatalog.Post();
}

// A change that cannot be listed is left out of the list.
void TTerminationUpdate::ListChange(bool terminated) {
    try {
        FTerms.Append();
        for (const char* field : {"PREFIX", "NUMBER", "SUFFIX"})
            FTerms.SetValue(QLatin1String(field), FDBCatalog.Value(QLatin1String(field)));
        FTerms.SetValue(QStringLiteral("TERMINATED"), terminated);
        FTerms.Post();
    } catch (...) {
        // Cancel throws away the partly filled appended row, so a failing row does not stay in the
        // terms table.
        FTerms.Cancel();
    }
}
