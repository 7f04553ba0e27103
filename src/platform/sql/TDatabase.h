#pragma once

#include "platform/sql/TEngineTypes.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>
#include <mutex>

class TFbClient;
class TTransaction;
class TQuery;

// The program's database connection: the file, the client library and the
// login parameters, and the two transactions that every read and every write
// goes through. Queries and transactions register themselves so that closing
// the connection releases their engine handles first.
class TDatabase : public QObject {
    Q_OBJECT
  public:
    explicit TDatabase(QObject* parent = nullptr);
    ~TDatabase() override;

    // Connection parameters.
    QString DBName;
    QString LibraryName = QStringLiteral("libfbclient.so.2");
    QString UserName;
    QString Password;
    QString RoleName;
    QString CharSet;
    int SQLDialect = 3;
    // Settings of data-access features this layer does not have; they are
    // kept so that the configuration round-trips, and otherwise ignored.
    bool AutoReconnect = false;
    QString AliasName;
    bool BlobSwapActive = false;
    bool BlobSwapAutoValidate = false;
    int BlobSwapMinSize = 0;
    QString BlobSwapTables;
    bool CacheSchemaAutoLoad = false;
    bool CacheSchemaAutoSave = false;
    QString CacheSchemaLocalFile;
    bool CacheSchemaValidateAfterLoad = true;
    bool IsFirebird = true;
    bool SaveAliasParamsAfterConnect = true;
    bool SynchronizeTime = true;
    int Timeout = 0;
    int WaitForRestoreConnect = 0;

    void Open();
    // Rolls back active transactions, frees statements and detaches.
    void Close();
    bool Connected() const { return FHandle != 0; }
    // Asks the engine to stop the statement running on the connection, which
    // then fails; callable from any thread while the connection's own thread
    // runs it.
    void CancelOperation();

    // Every query of the program reads through this transaction; it sees what
    // the write transaction has committed.
    TTransaction& ReadTransaction() { return *FRead; }
    // "isc_tpb_concurrency", "isc_tpb_write", "isc_tpb_wait".
    TTransaction& WriteTransaction() { return *FWrite; }

    // Internal plumbing for transactions and queries.
    TEngineHandle* Handle() { return &FHandle; }
    TFbClient& Client() const;
    bool IsFlagColumn(const QString& relation, const QString& column) const;
    void RegisterQuery(TQuery* query);
    void UnregisterQuery(TQuery* query);
    void RegisterTransaction(TTransaction* transaction);
    void UnregisterTransaction(TTransaction* transaction);
    // The engine closes the cursors of a transaction when it ends.
    void TransactionEnded(TTransaction* transaction);

  signals:
    void AfterConnect();
    void BeforeDisconnect();
    void AfterDisconnect();

  private:
    QByteArray BuildDpb() const;
    void LoadFlagColumns();

    TEngineHandle FHandle = 0;
    std::mutex FHandleLock; // attaching, detaching and cancelling from another thread
    std::shared_ptr<TFbClient> FClient;
    std::unique_ptr<TTransaction> FRead;
    std::unique_ptr<TTransaction> FWrite;
    QSet<QString> FFlagColumns; // "RELATION.COLUMN" of every flag-domain column
    QSet<TQuery*> FQueries;
    QSet<TTransaction*> FTransactions;
};
