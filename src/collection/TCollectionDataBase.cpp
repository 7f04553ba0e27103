// The collection's database operations: loading a stored collection,
// merging a collection into the database and removing its stored charts.
#include "collection/TCollection.h"

#include "collection/TCollectionException.h"
#include "platform/os/TCancellation.h"
#include "platform/sql/TDatabase.h"
#include "platform/sql/TQuery.h"
#include "platform/sql/TTransaction.h"

namespace {

// One row per chart of the collection, a single row with a null CHART_ID
// for a collection without charts, no row for an unknown identifier.
const QString kLoadStatement =
    QStringLiteral("SELECT   COLLECTION_ID, COLLECTION_CAPTION, COLLECTION_DESCRIPTION, CHART_ID, "
                   "EDITION, CORRECTED_TO, "
                   "CHARTS.NUMBER as CHART_CAPTION  FROM    (SELECT COLLECTION_ID, "
                   "COLLECTION_CAPTION, COLLECTION_DESCRIPTION, "
                   "REFS.CHART as CHART_ID, REFS.EDITION as EDITION, REFS.CORRECTED_TO as "
                   "CORRECTED_TO  FROM      (SELECT ID as "
                   "COLLECTION_ID, CAPTION as COLLECTION_CAPTION, DESCRIPTION as  "
                   "COLLECTION_DESCRIPTION FROM COLLECTIONS WHERE "
                   "ID = :COLLECTION_ID) as COLLECTION   LEFT OUTER JOIN     (SELECT * FROM "
                   "COLLECTION_REFS WHERE COLLECTION = "
                   ":COLLECTION_ID) As REFS   ON COLLECTION.COLLECTION_ID = REFS.COLLECTION) as "
                   "COLLECTION LEFT OUTER JOIN   "
                   "CHARTS ON CHARTS.ID = COLLECTION.CHART_ID;");

const QString kClearStatement =
    QStringLiteral("DELETE FROM COLLECTION_REFS WHERE COLLECTION = :COLLECTION_ID;");

// Empty text is passed as empty text, never as a null.
QString Text(const QString& value) {
    return value.isNull() ? QStringLiteral("") : value;
}

} // namespace

QString TCollection::ImportChartStatement() {
    return QStringLiteral("EXECUTE PROCEDURE IMPORT_CHART_TO_COLLECTION :ID, :CAPTION, "
                          ":DESCRIPTION, :CHART, :EDITION, :CORRECTED_TO;");
}

void TCollection::LoadFromDataBase(const QString& id) {
    try {
        if (!FDataBase)
            throw TCollectionException(QStringLiteral("The collection has no database."));
        TQuery query(*FDataBase, FDataBase->ReadTransaction(), kLoadStatement);
        query.SetParam(QStringLiteral("COLLECTION_ID"), Text(id.left(kIdLength)));
        query.ExecQuery();
        if (query.Eof())
            return;
        SetId(query.AsString(QStringLiteral("COLLECTION_ID")));
        SetCaption(query.AsString(QStringLiteral("COLLECTION_CAPTION")));
        for (; !query.Eof(); query.Next()) {
            if (query.IsNull(QStringLiteral("CHART_ID")))
                continue;
            FCharts.push_back(std::make_unique<TChartInfo>(
                query.AsString(QStringLiteral("CHART_ID")),
                query.AsString(QStringLiteral("CHART_CAPTION")).left(kNumberLength),
                query.AsString(QStringLiteral("EDITION")),
                query.AsString(QStringLiteral("CORRECTED_TO"))));
        }
    } catch (...) {
        Reset();
        throw TCollectionException(QStringLiteral("Loading collection from db failed!"));
    }
}

void TCollection::SaveToDataBase() {
    if (!FDataBase || !FDataBase->Connected())
        return;
    TTransaction& transaction = FDataBase->WriteTransaction();
    // Another command holds the write transaction: refuse rather than join
    // it or wait, and leave it alone.
    if (transaction.InTransaction()) {
        try {
            throw TCollectionException(
                QStringLiteral("Updating data transaction already in used! Pls, try later!"));
        } catch (...) {
            throw TCollectionException(QStringLiteral("Chart collection import failed!"));
        }
    }
    try {
        transaction.Run([&] {
            if (ClearBeforeImport)
                ClearDataBaseRefs();
            TQuery query(*FDataBase, transaction, ImportChartStatement());
            query.Prepare();
            for (const auto& chart : FCharts) {
                TCancellation::ThrowIfRequested();
                query.SetParam(QStringLiteral("ID"), Text(FId));
                query.SetParam(QStringLiteral("CAPTION"), Text(FCaption));
                query.SetNull(QStringLiteral("DESCRIPTION"));
                query.SetParam(QStringLiteral("CHART"), Text(chart->Id));
                query.SetParam(QStringLiteral("EDITION"), Text(chart->Edition));
                query.SetParam(QStringLiteral("CORRECTED_TO"), Text(chart->CorrectedTo));
                query.ExecQuery();
            }
        });
    } catch (...) {
        throw TCollectionException(QStringLiteral("Chart collection import failed!"));
    }
}

void TCollection::ClearDataBaseRefs() {
    if (!FDataBase)
        throw TCollectionException(QStringLiteral("The collection has no database."));
    TQuery query(*FDataBase, FDataBase->WriteTransaction(), kClearStatement);
    query.SetParam(QStringLiteral("COLLECTION_ID"), Text(FId));
    query.ExecQuery();
}
