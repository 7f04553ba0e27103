/*
 * Lists, adds and deletes rows of COLLECTIONS. Listing runs in its own read-committed, read-only
 * transaction, which is rolled back once the rows are read. Adding and deleting go through
 * WriteOneRow in the connection's write transaction, which fails unless exactly one row changed.
 */
#include "collection/TCollectionRows.h"

#include "base/TException.h"
#include "collection/TCollectionException.h"
#include "platform/sql/EValueTooLong.h"
#include "platform/sql/TDatabase.h"
#include "platform/sql/TQuery.h"
#include "platform/sql/TTransaction.h"

namespace {

// Runs one statement in the write transaction and checks it touched exactly
// one row; any failure rolls back and passes on unchanged.
template <typename SetParams>
void WriteOneRow(TDatabase& database, const QString& statement, SetParams setParams,
                 const QString& failure) {
    // The query is built outside Run but prepared inside it, so a preparation failure also rolls
    // back.
    TQuery query(database, database.WriteTransaction(), statement);
    database.WriteTransaction().Run([&] {
        query.Prepare();
        setParams(query);
        query.ExecQuery();
        // Zero rows, as for a delete of an unknown ID, or more than one, both throw inside Run and
        // so roll back.
        if (query.RowsAffected() != 1)
            throw TException(failure);
    });
}

} // namespace

QVector<TCollectionRows::TRow> TCollectionRows::List(TDatabase& database) {
    TTransaction transaction(database,
                             {QStringLiteral("isc_tpb_read_committed"),
                              QStringLiteral("isc_tpb_rec_version"),
                              QStringLiteral("isc_tpb_read")},
                             true);
    QVector<TRow> rows;
    {
        TQuery query(database, transaction, QStringLiteral("SELECT ID, CAPTION FROM COLLECTIONS;"));
        for (query.ExecQuery(); !query.Eof(); query.Next())
            rows.append(
                {query.AsString(QStringLiteral("ID")), query.AsString(QStringLiteral("CAPTION"))});
    }
    // Nothing was written, so rolling back only ends the read-only transaction.
    transaction.Rollback();
    return rows;
}

QString TCollectionRows::AddStatement() {
    return QStringLiteral(
        "INSERT INTO COLLECTIONS (CAPTION, DESCRIPTION) VALUES(:CAPTION, :DESCRIPTION);");
}

void TCollectionRows::Add(TDatabase& database, const QString& caption, const QString& description) {
    try {
        WriteOneRow(
            database, AddStatement(),
            [&](TQuery& query) {
                query.SetParam(QStringLiteral("CAPTION"), caption);
                query.SetParam(QStringLiteral("DESCRIPTION"), description);
            },
            QStringLiteral("Add new collection failed!"));
    } catch (const EValueTooLong& tooLong) {
        // Only a too-long value is reworded; other failures pass on unchanged.
        throw TCollectionException(tooLong.Describe(QStringLiteral("The collection name")));
    }
}

void TCollectionRows::Delete(TDatabase& database, const QString& id) {
    // An unknown ID affects no row and so fails with this message.
    WriteOneRow(
        database, QStringLiteral("DELETE FROM COLLECTIONS WHERE ID = :ID;"),
        [&](TQuery& query) { query.SetParam(QStringLiteral("ID"), id); },
        QStringLiteral("Collection deleting are failed!"));
}
