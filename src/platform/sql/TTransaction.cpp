/*
 * Turns the program's named transaction parameters into the engine's parameter block, starts one
 * transaction on its database with it, and ends it by commit or rollback, telling the database
 * when it has ended. Run wraps a unit of work between a start and a commit, rolling back on any
 * failure. The destructor rolls back a transaction still open.
 */
#include "platform/sql/TTransaction.h"

#include "base/EError.h"
#include "platform/os/TCancellation.h"
#include "platform/sql/TDatabase.h"
#include "platform/sql/TFbClient.h"

#include <QHash>

namespace {

// The transaction parameters the program names, by their engine names.
const QHash<QString, char>& TpbCodes() {
    static const QHash<QString, char> codes = {
        {QStringLiteral("isc_tpb_consistency"), isc_tpb_consistency},
        {QStringLiteral("isc_tpb_concurrency"), isc_tpb_concurrency},
        {QStringLiteral("isc_tpb_read_committed"), isc_tpb_read_committed},
        {QStringLiteral("isc_tpb_rec_version"), isc_tpb_rec_version},
        {QStringLiteral("isc_tpb_no_rec_version"), isc_tpb_no_rec_version},
        {QStringLiteral("isc_tpb_wait"), isc_tpb_wait},
        {QStringLiteral("isc_tpb_nowait"), isc_tpb_nowait},
        {QStringLiteral("isc_tpb_read"), isc_tpb_read},
        {QStringLiteral("isc_tpb_write"), isc_tpb_write},
    };
    return codes;
}

// Layout the client library expects for each database of a transaction.
struct TTransactionBlock {
    isc_db_handle* Database;
    int TpbLength;
    const char* Tpb;
};

} // namespace

TTransaction::TTransaction(TDatabase& database, const QStringList& params, bool autoStart)
    : FDatabase(database), FParams(params), FAutoStart(autoStart) {
    FDatabase.RegisterTransaction(this);
}

TTransaction::~TTransaction() {
    if (InTransaction()) {
        ISC_STATUS_ARRAY status;
        // The status is not checked, so a failing rollback never throws out of the destructor.
        FDatabase.Client().isc_rollback_transaction(status, &FHandle);
    }
    FDatabase.UnregisterTransaction(this);
}

QByteArray TTransaction::BuildTpb() const {
    // The block opens with the version byte, then one byte per parameter; an empty list gives just
    // that byte. For {"isc_tpb_concurrency", " ISC_TPB_WAIT "} it holds three bytes: version,
    // concurrency, wait.
    QByteArray tpb(1, char(isc_tpb_version3));
    for (const QString& param : FParams) {
        // Parameters are trimmed and lowered, so case and surrounding spaces do not matter; any
        // unknown name fails the whole start.
        const auto code = TpbCodes().constFind(param.trimmed().toLower());
        if (code == TpbCodes().constEnd())
            throw EError(QStringLiteral("Unknown transaction parameter: %1").arg(param),
                         QStringLiteral("EDatabaseError"));
        tpb.append(*code);
    }
    return tpb;
}

void TTransaction::StartTransaction() {
    if (!FDatabase.Connected())
        throw EError(QStringLiteral("Database not connected"), QStringLiteral("EDatabaseError"));
    if (InTransaction())
        throw EError(QStringLiteral("Transaction already active"),
                     QStringLiteral("EDatabaseError"));
    const QByteArray tpb = BuildTpb();
    TTransactionBlock block{FDatabase.Handle(), int(tpb.size()), tpb.constData()};
    ISC_STATUS_ARRAY status;
    // One database block, so the count is 1; Check raises when the status reports a failure,
    // leaving the handle as the engine set it.
    FDatabase.Client().isc_start_multiple(status, &FHandle, 1, &block);
    FDatabase.Client().Check(status);
}

void TTransaction::Commit() {
    if (!InTransaction())
        return;
    // An interrupted process commits nothing more: the failure makes the
    // caller roll back, so that no operation is left half written.
    TCancellation::ThrowIfRequested();
    ISC_STATUS_ARRAY status;
    FDatabase.Client().isc_commit_transaction(status, &FHandle);
    // Check comes before TransactionEnded: a failed commit raises with the transaction still
    // registered and open, so the caller can still roll it back.
    FDatabase.Client().Check(status);
    FDatabase.TransactionEnded(this);
}

void TTransaction::Rollback() {
    if (!InTransaction())
        return;
    ISC_STATUS_ARRAY status;
    FDatabase.Client().isc_rollback_transaction(status, &FHandle);
    // The database is told before the status is checked, so it learns of the end even when the
    // rollback reports a failure.
    FDatabase.TransactionEnded(this);
    FDatabase.Client().Check(status);
}

void TTransaction::Run(const std::function<void()>& work) {
    StartTransaction();
    try {
        work();
        Commit();
    } catch (...) {
        try {
            Rollback();
        } catch (...) {
        }
        throw;
    }
}
