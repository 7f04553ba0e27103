// Writing a package into the database.
#include "exchange/TJEPackage.h"

#include "exchange/TJEPException.h"
#include "platform/os/TCancellation.h"
#include "platform/sql/EValueTooLong.h"
#include "platform/sql/TDatabase.h"
#include "platform/sql/TQuery.h"
#include "platform/sql/TTransaction.h"

// Writes a loaded package's tables into the database inside one write transaction.
// ImportToDataBase checks the connection and refuses to start while the write transaction is
// already open. It then runs every pre-filter script, upserts each table in TableOrder() through
// one shared query, runs every post-filter script, commits and refreshes the index statistics. Any
// failure rolls the transaction back, fires the failure event and leaves as a TJEPException.
// Progress counts records across all tables in F_RecNum against F_RecCount.
void TJEPackage::CheckDataBase() const {
    if (!FDataBase)
        throw TJEPException(QStringLiteral("Database connection is not setted!"));
    if (!FDataBase->Connected())
        throw TJEPException(QStringLiteral("Database connection closed!"));
}

QString TJEPackage::BuildUpsertStatement(const QString& tableName, const QString& keyField,
                                         const TMemTable& table) const {
    QStringList columns;
    QStringList params;
    for (int i = 0; i < table.FieldDefCount(); ++i) {
        const QString& name = table.FieldDef(i).Name;
        // Columns are quoted so names such as YEAR stand as they are, and each parameter is named
        // after its field so ImportTable can find it with ParamIndex. Fields ID and NAME of FOLIOS
        // give UPDATE OR INSERT INTO FOLIOS ("ID","NAME") VALUES (:ID, :NAME) MATCHING (ID);. The
        // key field goes in unquoted.
        columns << QLatin1Char('"') + name + QLatin1Char('"');
        params << QLatin1Char(':') + name;
    }
    return QStringLiteral("UPDATE OR INSERT INTO %1 (%2) VALUES (%3) MATCHING (%4);")
        .arg(tableName, columns.join(QLatin1Char(',')), params.join(QStringLiteral(", ")),
             keyField);
}

void TJEPackage::ExecuteFilter(TQuery& query, int kind, int index) {
    try {
        if (kind != pkPreFilter && kind != pkPostFilter)
            throw TJEPException(QStringLiteral("Wrong filter kind!"));
        // The index is not checked here; the callers loop from 0 to the list's size.
        query.SetSQL((kind == pkPreFilter ? FPreFilters : FPostFilters).at(index));
        query.ExecQuery();
        query.Close();
    } catch (...) {
        // Every failure, the wrong kind included, leaves with this one message.
        throw TJEPException(QStringLiteral("Execution of package filter script are failed!"));
    }
}

void TJEPackage::ImportTable(TQuery& query, int kind) {
    const QString name = TableName(kind);
    try {
        TMemDataSet& table = Table(kind);
        // The statement is built and prepared before the empty check, so it is prepared even for a
        // table that brings no rows.
        query.SetSQL(BuildUpsertStatement(name, QStringLiteral("ID"), table));
        query.Prepare();
        if (!table.Active() || table.RecordCount() == 0)
            return;
        const int fieldCount = table.FieldDefCount();
        // Each field's memo flag and parameter index are found once per table, not once per row.
        QVector<bool> isMemo(fieldCount);
        QVector<int> param(fieldCount);
        for (int f = 0; f < fieldCount; ++f) {
            const TFieldDataType type = table.FieldDef(f).DataType;
            isMemo[f] = type == ftMemo || type == ftFmtMemo;
            param[f] = query.ParamIndex(table.FieldDef(f).Name);
        }
        for (table.First(); !table.Eof(); table.Next()) {
            // A cancellation becomes this table's failure, and ImportToDataBase then rolls back
            // the whole import.
            TCancellation::ThrowIfRequested();
            for (int f = 0; f < fieldCount; ++f) {
                // Memo bytes are 8-bit text; the column takes them as text.
                query.SetParam(param[f], isMemo[f]
                                             ? QVariant(table.AsString(table.FieldDef(f).Name))
                                             : table.Value(f));
            }
            query.ExecQuery();
            // F_RecNum is not reset per table, so the progress runs over the whole package against
            // TotalRecordCount.
            ++F_RecNum;
            Fire(OnImportToDb, F_RecNum, F_RecCount);
        }
    } catch (...) {
        // Whatever failed is replaced by an exception that names the table.
        throw TJEPException::CreateFmt(QStringLiteral("Import table [%s] are failed!"), {name});
    }
}

// The optimiser's figures are refreshed after every import so that the
// journal's plan follows the data as it grows. They are only a hint: a
// failure here leaves the imported data as committed and is not an import
// failure.
void TJEPackage::RefreshIndexStatistics() {
    try {
        TTransaction& transaction = FDataBase->WriteTransaction();
        TQuery refresh(*FDataBase, transaction,
                       QStringLiteral("EXECUTE PROCEDURE REFRESH_INDEX_STATISTICS;"));
        transaction.Run([&] { refresh.ExecQuery(); });
    } catch (...) {
    }
}

void TJEPackage::ImportToDataBase() {
    try {
        CheckDataBase();
        TTransaction& transaction = FDataBase->WriteTransaction();
        TQuery query(*FDataBase, transaction);
        // An update that is already open is refused rather than joined, so this import's commit or
        // rollback never takes another caller's changes with it.
        if (transaction.InTransaction())
            throw TJEPException(QStringLiteral("Other update transaction are opened!"));
        transaction.StartTransaction();
        try {
            F_RecNum = 0;
            // The total is fixed before the filters run, so it counts only the package's rows.
            F_RecCount = TotalRecordCount();
            for (int i = 0; i < FPreFilters.size(); ++i)
                ExecuteFilter(query, pkPreFilter, i);
            for (int kind : TableOrder())
                ImportTable(query, kind);
            for (int i = 0; i < FPostFilters.size(); ++i)
                ExecuteFilter(query, pkPostFilter, i);
            transaction.Commit();
            RefreshIndexStatistics();
            Fire(OnImportToDbSuccess);
        } catch (...) {
            try {
                transaction.Rollback();
            } catch (...) {
                // The import's own failure is the one to report.
            }
            Fire(OnImportToDbFailed);
            // The failure goes on to the outer handler once the rollback and the event are done.
            throw;
        }
    } catch (...) {
        // Every failure reaches this handler, the refusals above included. The package exception,
        // with a way to describe an EValueTooLong, goes to EValueTooLong::Raise.
        EValueTooLong::Raise(TJEPException(QStringLiteral("Import to database failed!")),
                             [](const EValueTooLong& tooLong) { return tooLong.Describe(); });
    }
}
