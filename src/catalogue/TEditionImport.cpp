/*
 * Writes the new-editions table into EDITIONS inside the connection's write transaction. Run
 * starts the transaction, StoreAll executes one parameterised insert per row, and Run then commits
 * or rolls back, so either all rows are stored or none are.
 */
#include "catalogue/TEditionImport.h"

#include "base/TException.h"
#include "base/TFormat.h"
#include "platform/memtable/TMemTable.h"
#include "platform/os/TDialogs.h"
#include "platform/sql/TDatabase.h"
#include "platform/sql/TQuery.h"
#include "platform/sql/TTransaction.h"

QString TEditionImport::InsertStatement() {
    return QStringLiteral("INSERT INTO EDITIONS (CHART, PUBLISHED) VALUES (:ID, :PUBLISHED);");
}

int TEditionImport::Run(TDatabase& database, TMemTable& newEditions, const TCatalogStatus& status,
                        bool showMessage) {
    TTransaction& transaction = database.WriteTransaction();
    // Started outside the try, so a failing start leaves as it is and the rollback never touches a
    // transaction that was already running.
    transaction.StartTransaction();
    int imported = 0;
    try {
        imported = StoreAll(database, newEditions, status);
        transaction.Commit();
    } catch (...) {
        try {
            // A failed rollback is swallowed so that the import's own failure is the one raised.
            transaction.Rollback();
        } catch (...) {
            // The import's own failure is the one to report.
        }
        // Raised inside the handler, so the new exception's Previous holds the failure that
        // stopped the import.
        throw TException(QStringLiteral("Failed to import charts publications"));
    }
    if (showMessage)
        TDialogs::Current().MessageDlg(QStringLiteral("Import edition successfuly done!"),
                                       TMsgDlgType::mtCustom, mbOK);
    return imported;
}

int TEditionImport::StoreAll(TDatabase& database, TMemTable& newEditions,
                             const TCatalogStatus& status) {
    // The insert runs in the same write transaction that Run started, so Run's commit or rollback
    // covers every row.
    TQuery insert(database, database.WriteTransaction(), InsertStatement());
    // Field indexes are found once, before the loop over the rows.
    const int chartId = newEditions.FieldIndex(QStringLiteral("CHART_ID"));
    const int published = newEditions.FieldIndex(QStringLiteral("PUBLISHED"));
    const int count = newEditions.RecordCount();
    for (int recNo = 0; recNo < count; ++recNo) {
        insert.SetParam(QStringLiteral("ID"), newEditions.RecordValue(recNo, chartId));
        insert.SetParam(QStringLiteral("PUBLISHED"), newEditions.RecordValue(recNo, published));
        insert.ExecQuery();
        if (status)
            status(TFormat::Format(QStringLiteral("Imported %d/%d charts to database."),
                                   {recNo + 1, count}));
    }
    // Reached only when every insert succeeded; for 3 rows the status shows "Imported 1/3", "2/3"
    // and "3/3", and 3 is returned.
    return count;
}
