/*
 * Owns a connection to a Firebird database. Open loads the client library, attaches with a
 * parameter block built from the public fields and reads which columns use the D_FLAG domain.
 * Close unprepares every registered query, rolls back open transactions and detaches. Queries and
 * transactions register themselves so the database can reach them at close and when a transaction
 * ends. A mutex guards the engine handle, so CancelOperation sees either an attached handle or
 * zero.
 */
#include "platform/sql/TDatabase.h"

#include "base/EError.h"
#include "platform/sql/TFbClient.h"
#include "platform/sql/TParameterBlock.h"
#include "platform/sql/TQuery.h"
#include "platform/sql/TTransaction.h"
#include "platform/sql/TUtf8ThreadLocale.h"

TDatabase::TDatabase(QObject* parent) : QObject(parent) {
    // Reads see every committed change, so a query reopened after a commit
    // of the write transaction shows the new data.
    FRead = std::make_unique<TTransaction>(
        *this,
        QStringList{QStringLiteral("isc_tpb_read_committed"), QStringLiteral("isc_tpb_rec_version"),
                    QStringLiteral("isc_tpb_read"), QStringLiteral("isc_tpb_nowait")},
        true);
    // Writes use concurrency (snapshot) isolation and wait on lock conflicts, whereas reads use
    // nowait and fail at once.
    FWrite = std::make_unique<TTransaction>(*this,
                                            QStringList{QStringLiteral("isc_tpb_concurrency"),
                                                        QStringLiteral("isc_tpb_write"),
                                                        QStringLiteral("isc_tpb_wait")},
                                            false);
}

TDatabase::~TDatabase() {
    try {
        // Close may throw, from a query, a rollback or the detach check, and destruction must not.
        Close();
    } catch (...) {
        // A failing detach at destruction has nobody left to report to.
    }
    // Unprepared again here because Close does nothing when no connection is open and may have
    // thrown part-way, and the queries must let go before the transactions below are destroyed.
    for (TQuery* query : FQueries)
        query->Unprepare();
    FRead.reset();
    FWrite.reset();
}

TFbClient& TDatabase::Client() const {
    if (!FClient)
        throw EError(QStringLiteral("Database not connected"), QStringLiteral("EDatabaseError"));
    return *FClient;
}

// Every text of the parameter block, the file name among them, is UTF-8.
QByteArray TDatabase::BuildDpb() const {
    // The block starts with the version byte; each item after it is a code, a length byte and the
    // value.
    QByteArray dpb(1, char(isc_dpb_version1));
    // isc_dpb_utf8_filename with a length of 0 tells the engine that the file name passed to
    // attach is UTF-8.
    dpb.append(char(isc_dpb_utf8_filename));
    dpb.append(char(0));
    if (!UserName.isEmpty())
        TParameterBlock::AppendShortText(dpb, isc_dpb_user_name, UserName);
    if (!Password.isEmpty())
        TParameterBlock::AppendShortText(dpb, isc_dpb_password, Password);
    if (!RoleName.isEmpty())
        TParameterBlock::AppendShortText(dpb, isc_dpb_sql_role_name, RoleName);
    if (!CharSet.isEmpty())
        TParameterBlock::AppendShortText(dpb, isc_dpb_lc_ctype, CharSet);
    // Dialect item: code, length 1, then the dialect number as one byte.
    dpb.append(char(isc_dpb_sql_dialect));
    dpb.append(char(1));
    dpb.append(char(SQLDialect));
    return dpb;
}

void TDatabase::Open() {
    if (Connected())
        return;
    FClient = TFbClient::Load(LibraryName);
    const QByteArray dpb = BuildDpb();
    // Linux file names are UTF-8 bytes, as Qt writes them whatever the locale.
    const QByteArray name = DBName.toUtf8();
    ISC_STATUS_ARRAY status;
    TEngineHandle handle = 0;
    {
        const TUtf8ThreadLocale utf8;
        FClient->isc_attach_database(status, short(name.size()), name.constData(), &handle,
                                     short(dpb.size()), dpb.constData());
    }
    // The first element of a status vector is 1 and the second holds the error code; only a
    // nonzero code means the attach failed.
    if (status[0] == 1 && status[1] != 0)
        FClient->Check(status);
    {
        const std::lock_guard<std::mutex> lock(FHandleLock);
        // The handle is set under the lock only after the attach succeeded, so CancelOperation
        // never works with a handle that is still being set.
        FHandle = handle;
    }
    try {
        LoadFlagColumns();
    } catch (...) {
        // A connection whose flag columns could not be read is not left open, and the original
        // error is rethrown.
        Close();
        throw;
    }
    emit AfterConnect();
}

void TDatabase::LoadFlagColumns() {
    FFlagColumns.clear();
    TQuery query(
        *this, *FRead,
        QStringLiteral("SELECT TRIM(RDB$RELATION_NAME) AS REL, TRIM(RDB$FIELD_NAME) AS FLD "
                       "FROM RDB$RELATION_FIELDS WHERE RDB$FIELD_SOURCE = 'D_FLAG'"));
    for (query.ExecQuery(); !query.Eof(); query.Next())
        FFlagColumns.insert(query.AsString(QStringLiteral("REL")) + QLatin1Char('.') +
                            query.AsString(QStringLiteral("FLD")));
}

bool TDatabase::IsFlagColumn(const QString& relation, const QString& column) const {
    // A column without a relation is never a flag column.
    return !relation.isEmpty() && FFlagColumns.contains(relation + QLatin1Char('.') + column);
}

void TDatabase::Close() {
    if (!Connected())
        return;
    // BeforeDisconnect goes out while the connection still works, so its handlers can still use
    // it.
    emit BeforeDisconnect();
    for (TQuery* query : FQueries)
        query->Unprepare();
    // Open transactions are rolled back, not committed, so uncommitted work is lost when the
    // connection closes.
    for (TTransaction* transaction : FTransactions)
        if (transaction->InTransaction())
            transaction->Rollback();
    ISC_STATUS_ARRAY status;
    {
        const std::lock_guard<std::mutex> lock(FHandleLock);
        // The detach status is checked only after FHandle is zeroed and AfterDisconnect is sent,
        // so the handle is cleared and the signal sent even when the detach fails.
        FClient->isc_detach_database(status, &FHandle);
        FHandle = 0;
    }
    emit AfterDisconnect();
    FClient->Check(status);
}

void TDatabase::CancelOperation() {
    const std::lock_guard<std::mutex> lock(FHandleLock);
    if (FHandle == 0)
        return;
    // "Nothing to cancel" when no statement runs: the caller looks at
    // TCancellation between statements.
    ISC_STATUS_ARRAY status;
    // A copy is passed so that the engine call cannot change FHandle.
    TEngineHandle handle = FHandle;
    // fb_cancel_raise makes the running statement fail with a cancel error; the status of this
    // call is not checked.
    FClient->fb_cancel_operation(status, &handle, fb_cancel_raise);
}

void TDatabase::RegisterQuery(TQuery* query) {
    FQueries.insert(query);
}
void TDatabase::UnregisterQuery(TQuery* query) {
    FQueries.remove(query);
}
void TDatabase::RegisterTransaction(TTransaction* transaction) {
    FTransactions.insert(transaction);
}
void TDatabase::UnregisterTransaction(TTransaction* transaction) {
    FTransactions.remove(transaction);
}

void TDatabase::TransactionEnded(TTransaction* transaction) {
    // After a commit or rollback the engine has closed every cursor of that transaction, so each
    // query that holds this transaction is told.
    for (TQuery* query : FQueries)
        if (&query->Transaction() == transaction)
            query->CursorClosedByEngine();
}
