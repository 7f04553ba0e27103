#pragma once

#include "platform/sql/TEngineTypes.h"

#include <QStringList>
#include <functional>

class TDatabase;

// One engine transaction with explicit parameters, written as the engine's
// names ("isc_tpb_concurrency", "isc_tpb_write", ...).
class TTransaction {
  public:
    TTransaction(TDatabase& database, const QStringList& params, bool autoStart);
    ~TTransaction();
    TTransaction(const TTransaction&) = delete;
    TTransaction& operator=(const TTransaction&) = delete;

    void StartTransaction();
    // Raises "Interrupted." instead, the transaction still open, once the
    // process was asked to stop (TCancellation).
    void Commit();
    void Rollback();
    // Starts the transaction, runs work and commits once; any failure rolls
    // back and passes on unchanged (a failing rollback does not hide it).
    void Run(const std::function<void()>& work);
    bool InTransaction() const { return FHandle != 0; }
    // A statement run on a transaction that starts itself (the read
    // transaction) opens it when needed; the write transaction must be started
    // explicitly by the command that writes.
    bool AutoStart() const { return FAutoStart; }
    QStringList Params() const { return FParams; }

    TEngineHandle* Handle() { return &FHandle; }
    TDatabase& Database() { return FDatabase; }

  private:
    QByteArray BuildTpb() const;

    TDatabase& FDatabase;
    QStringList FParams;
    bool FAutoStart;
    TEngineHandle FHandle = 0;
};
