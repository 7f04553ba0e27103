/*
 * Holds the collection editor's three in-memory tables (the admiralty's chart catalogue, the
 * collection's on-board references and the admiralty's folios), fills them from queries in the
 * read transaction, edits the on-board table and writes it back. Changing the database, admiralty
 * or collection closes every table and reloads through RefreshDataSet, which refuses while the
 * write transaction is active and closes everything again on any failure. Include, Remove and the
 * edition and correction setters change only FOnBoard in memory. Save turns the filter off, clears
 * and re-adds every on-board row in one write transaction, but only while FLoaded is true.
 * ForEveryRow and Save put back the filter and the current row through a local guard's destructor,
 * so this also happens when they leave by an exception.
 */
#include "collection/TCollectionEditorData.h"

#include "base/TException.h"
#include "collection/TTitleFilter.h"
#include "platform/memtable/TDisabledControls.h"
#include "platform/memtable/TMemTable.h"
#include "platform/os/TBusyIndicator.h"
#include "platform/sql/TDatabase.h"
#include "platform/sql/TQuery.h"
#include "platform/sql/TTransaction.h"

namespace {

// Column names of the on-board table. The first five also name the ADD_CHART_TO_COLL parameters in
// Save, so each must match both the OnBoardStatement result columns and the procedure's parameter
// names.
const QString kRefId = QStringLiteral("REF_ID");
const QString kCollectionId = QStringLiteral("COLLECTION_ID");
const QString kChartId = QStringLiteral("CHART_ID");
const QString kEditionId = QStringLiteral("EDITION_ID");
const QString kCorrectedTo = QStringLiteral("CORRECTED_TO");
const QString kPublished = QStringLiteral("PUBLISHED");
const QString kCorrectedToNo = QStringLiteral("CORRECTEDTO_NO");

// Shared by RefreshDataSet and Save, so both refusals read the same.
QString BusyWriting() {
    return QStringLiteral("DataBase already used for writing!");
}

} // namespace

// Only FOnBoard gets field definitions here, because RefreshCollection loads it in Append mode
// into these columns; the catalogue and folios are loaded in Copy mode. CHART_NUMBER and
// FOLIO_NUMBER are integers, so the sort keys order chart 9 before chart 10, which text would not.
// TERMINATED holds the statement's 'YES' or ''.
TCollectionEditorData::TCollectionEditorData()
    : FCatalog(std::make_unique<TMemTable>()), FOnBoard(std::make_unique<TMemTable>()),
      FFolios(std::make_unique<TMemTable>()) {
    FOnBoard->AddFieldDef(kRefId, ftString, 20);
    FOnBoard->AddFieldDef(kCollectionId, ftString, 20);
    FOnBoard->AddFieldDef(kChartId, ftString, 20);
    FOnBoard->AddFieldDef(kEditionId, ftString, 20);
    FOnBoard->AddFieldDef(kCorrectedTo, ftString, 20);
    FOnBoard->AddFieldDef(QStringLiteral("CHART_NUMBER"), ftInteger);
    FOnBoard->AddFieldDef(QStringLiteral("CHART_SUFFIX"), ftString, 32);
    FOnBoard->AddFieldDef(QStringLiteral("FOLIO_NUMBER"), ftInteger);
    FOnBoard->AddFieldDef(QStringLiteral("FOLIO_SUFFIX"), ftString, 20);
    FOnBoard->AddFieldDef(QStringLiteral("CHART_NO"), ftString, 20);
    FOnBoard->AddFieldDef(QStringLiteral("FOLIO_NO"), ftString, 20);
    FOnBoard->AddFieldDef(kPublished, ftDate);
    FOnBoard->AddFieldDef(kCorrectedToNo, ftString, 20);
    FOnBoard->AddFieldDef(QStringLiteral("TERMINATED"), ftString, 3);
    // The filters keep references to tables created in the initializer list; being declared after
    // the tables, they are destroyed before them.
    FCatalogFilter = std::make_unique<TTitleFilter>(*FCatalog);
    FOnBoardFilter = std::make_unique<TTitleFilter>(*FOnBoard);
}

TCollectionEditorData::~TCollectionEditorData() = default;

// Properties.

void TCollectionEditorData::SetDataBase(TDatabase* value) {
    // The same pointer reloads nothing. Passing null still reloads, and RefreshDataSet then only
    // closes the tables.
    if (value == FDataBase)
        return;
    FDataBase = value;
    RefreshDataSet();
}

void TCollectionEditorData::SetAdmiralty(const QString& value) {
    // Cutting before the comparison means a 25-character value whose first 20 characters equal the
    // held admiralty changes nothing and causes no reload.
    const QString id = value.left(20);
    if (id == FAdmiralty)
        return;
    FAdmiralty = id;
    RefreshDataSet();
}

void TCollectionEditorData::SetCollection(const QString& value) {
    const QString id = value.left(20);
    if (id == FCollection)
        return;
    FCollection = id;
    RefreshDataSet();
}

// A pointer rather than a reference, so that callers get null when no database is set.
TTransaction* TCollectionEditorData::UpdateTransaction() const {
    return FDataBase ? &FDataBase->WriteTransaction() : nullptr;
}

// Statements.

QString TCollectionEditorData::CatalogStatement() {
    // Only visible, non-terminated charts on folios of the given admiralty. The inner join drops
    // charts whose folio belongs to another admiralty. CHART_NO and FOLIO_NO are display text,
    // while the numeric parts stay separate for ordering.
    return QStringLiteral(R"SQL(SELECT
  CHARTS.*,
  CHART_PREFIX||CHART_NUMBER||CHART_SUFFIX as CHART_NO,
  FOLIOS.FOLIO_NUMBER,
  FOLIOS.FOLIO_SUFFIX,
  FOLIO_NUMBER||FOLIO_SUFFIX as FOLIO_NO
FROM
  (SELECT
    ID as CHART_ID,
    FOLIO as FOLIO_ID,
    PREFIX as CHART_PREFIX,
    NUMBER as CHART_NUMBER,
    SUFFIX as CHART_SUFFIX,
    CAPTION as CHART_CAPTION
  FROM
    CHARTS
  WHERE (VISIBLE > 0) and (TERMINATED=0)) as CHARTS
JOIN
  (SELECT
    ID as FOLIO_ID,
    NUMBER as FOLIO_NUMBER,
    SUFFIX as FOLIO_SUFFIX
  FROM
    FOLIOS
  WHERE ADMIRALTY = :ADMIRALTY_ID) as FOLIOS
ON FOLIOS.FOLIO_ID = CHARTS.FOLIO_ID
order BY CHART_NUMBER, CHART_SUFFIX, FOLIO_NUMBER, FOLIO_SUFFIX)SQL");
}

// Inner joins to CHARTS and the admiralty's FOLIOS drop references to charts outside that
// admiralty. Left joins to EDITIONS, NOTES and ISSUES keep a reference that lacks an edition or a
// correction, with nulls in those columns. CORRECTEDTO_NO is built as the note number, a slash,
// then the issue year.
QString TCollectionEditorData::OnBoardStatement() {
    return QStringLiteral(
        R"SQL(SELECT
  COLLECTION.*,
  /*Data view*/
  CHART_PREFIX||CHART_NUMBER||CHART_SUFFIX as CHART_NO,
  FOLIO_NUMBER||FOLIO_SUFFIX as FOLIO_NO,
  NOTE_NUMBER||'/'||ISSUES."YEAR" as CORRECTEDTO_NO
FROM
  (SELECT
    COLLECTION.*,
    NOTES.NUMBER as NOTE_NUMBER,
    NOTES.ISSUE as ISSUE_ID
  FROM
    (SELECT
      COLLECTION.*,
      EDITIONS.PUBLISHED as PUBLISHED
    FROM
      (SELECT
        COLLECTION.*,
        FOLIOS.NUMBER as FOLIO_NUMBER,
        FOLIOS.SUFFIX as FOLIO_SUFFIX
      FROM
        (SELECT
          COLLECTION.*,
          CHARTS.PREFIX as CHART_PREFIX,
          CHARTS.NUMBER as CHART_NUMBER,
          CHARTS.SUFFIX as CHART_SUFFIX,
          CHARTS.FOLIO as FOLIO_ID,
          IIF(CHARTS.terminated > 0, 'YES', '') as TERMINATED
        FROM
          (SELECT ID as REF_ID, CHART as CHART_ID, EDITION as EDITION_ID, CORRECTED_TO, COLLECTION as COLLECTION_ID FROM COLLECTION_REFS WHERE COLLECTION = :COLLECTION_ID) as COLLECTION
        JOIN
          CHARTS
        ON COLLECTION.CHART_ID = CHARTS.ID) as COLLECTION
      JOIN
        (SELECT ID as FOLIO_ID, NUMBER||SUFFIX as FOLIO_No, NUMBER, SUFFIX FROM FOLIOS WHERE ADMIRALTY = :ADMIRALTY_ID) as FOLIOS
      ON COLLECTION.FOLIO_ID = FOLIOS.FOLIO_ID) as COLLECTION
    LEFT OUTER JOIN
      EDITIONS
    ON COLLECTION.EDITION_ID = EDITIONS.ID) as COLLECTION
  LEFT OUTER JOIN
    NOTES
  ON COLLECTION.CORRECTED_TO = NOTES.ID) as COLLECTION
LEFT OUTER JOIN
  ISSUES
ON COLLECTION.ISSUE_ID = ISSUES.ID)SQL");
}

QString TCollectionEditorData::FoliosStatement() {
    // Feeds FFolios, ordered by number and then suffix.
    return QStringLiteral("SELECT ID, NUMBER||SUFFIX as FOLIO_No FROM FOLIOS WHERE ADMIRALTY = "
                          ":ADMIRALTY_ID ORDER BY NUMBER, SUFFIX;");
}

// Loading.

void TCollectionEditorData::Unload() {
    // FLoaded is cleared first, so Save writes nothing once any list is closed.
    FLoaded = false;
    FCatalog->Close();
    FOnBoard->Close();
    FFolios->Close();
}

void TCollectionEditorData::RefreshDataSet() {
    // Unloading comes before every check, so a skipped or refused load never leaves the previous
    // collection's rows visible.
    Unload();
    if (!FDataBase || !FDataBase->Connected())
        return;
    // The refusal throws with the tables already closed.
    if (FDataBase->WriteTransaction().InTransaction())
        throw TException(BusyWriting());
    // Without an admiralty or a collection the tables simply stay closed; this is not an error.
    if (FAdmiralty.isEmpty() || FCollection.isEmpty())
        return;
    try {
        {
            // The inner scope ends this query before RefreshCollection runs its own query in the
            // same read transaction.
            TQuery catalog(*FDataBase, FDataBase->ReadTransaction(), CatalogStatement());
            catalog.SetParam(QStringLiteral("ADMIRALTY_ID"), FAdmiralty);
            catalog.ExecQuery();
            FCatalog->LoadFromQuery(catalog, TMemTable::TLoadMode::Copy);
        }
        // RefreshCollection sets FLoaded. If the folios query fails after it, the Unload below
        // clears FLoaded again, so a partial load never counts as loaded.
        RefreshCollection();
        TQuery folios(*FDataBase, FDataBase->ReadTransaction(), FoliosStatement());
        folios.SetParam(QStringLiteral("ADMIRALTY_ID"), FAdmiralty);
        folios.ExecQuery();
        FFolios->LoadFromQuery(folios, TMemTable::TLoadMode::Copy);
    } catch (...) {
        // The original exception passes on unchanged after the tables are closed.
        Unload();
        throw;
    }
}

void TCollectionEditorData::RefreshCollection() {
    // Sort state is reset because the reloaded rows arrive in query order.
    FLoaded = false;
    FSortColumn.clear();
    FSortDescending = false;
    // A missing precondition also closes the catalogue and folios, not only the on-board table.
    if (!FDataBase || !FDataBase->Connected() || FAdmiralty.isEmpty() || FCollection.isEmpty()) {
        Unload();
        return;
    }
    try {
        TDisabledControls frozen(*FOnBoard);
        // An open table is emptied so its field definitions stay; a closed one is opened onto the
        // definitions made in the constructor.
        if (FOnBoard->Active())
            FOnBoard->EmptyTable();
        else
            FOnBoard->Open();
        TQuery query(*FDataBase, FDataBase->ReadTransaction(), OnBoardStatement());
        query.SetParam(kCollectionId, FCollection);
        query.SetParam(QStringLiteral("ADMIRALTY_ID"), FAdmiralty);
        query.ExecQuery();
        FOnBoard->LoadFromQuery(query, TMemTable::TLoadMode::Append);
    } catch (...) {
        Unload();
        throw;
    }
    // Only reached after the whole load succeeds; any exception leaves FLoaded false.
    FLoaded = true;
}

// Rows.

QString TCollectionEditorData::CurrentRef() const {
    // An empty QString means there is no current row; Locate treats that as nothing to find.
    if (!FOnBoard->Active() || FOnBoard->RecNo() < 0 || FOnBoard->RecordCount() == 0)
        return QString();
    return FOnBoard->AsString(kRefId);
}

// Linear scan over the rows the table currently counts, so while a filter is on, hidden rows are
// not searched.
bool TCollectionEditorData::Locate(const QString& refId) {
    if (!FOnBoard->Active() || refId.isEmpty())
        return false;
    const int field = FOnBoard->FieldIndex(kRefId);
    for (int r = 0; r < FOnBoard->RecordCount(); ++r)
        if (FOnBoard->RecordValue(r, field).toString() == refId) {
            FOnBoard->SetRecNo(r);
            return true;
        }
    return false;
}

// Without a filter f runs straight over the rows. With one, the current reference is remembered
// and the filter switched off. TRestore's destructor turns the filter back on and relocates the
// row even when f throws. Errors there are swallowed so that a destructor running during unwinding
// does not throw.
template <typename F> void TCollectionEditorData::ForEveryRow(F f) {
    if (!FOnBoard->Active())
        return;
    if (!FOnBoard->Filtered()) {
        for (int r = 0; r < FOnBoard->RecordCount(); ++r)
            f(r);
        return;
    }
    const QString current = CurrentRef();
    TDisabledControls frozen(*FOnBoard);
    FOnBoard->SetFiltered(false);
    struct TRestore {
        TCollectionEditorData& Data;
        // Refers to the local current, which is declared before restore and so outlives it.
        const QString& Current;
        ~TRestore() {
            try {
                Data.FOnBoard->SetFiltered(true);
                Data.Locate(Current);
            } catch (...) {
            }
        }
    } restore{*this, current};
    for (int r = 0; r < FOnBoard->RecordCount(); ++r)
        f(r);
}

// Exact comparison of CHART_ID text; an inactive table gives false.
bool TCollectionEditorData::IsOnBoard(const QString& chart) {
    const int field = FOnBoard->FieldIndex(kChartId);
    bool found = false;
    ForEveryRow(
        [&](int r) { found = found || FOnBoard->RecordValue(r, field).toString() == chart; });
    return found;
}

QString TCollectionEditorData::NewIdentifierStatement() {
    return QStringLiteral("Select * FROM GET_IDENTIFIER;");
}

QString TCollectionEditorData::ClearCollectionStatement() {
    return QStringLiteral("EXECUTE PROCEDURE CLEAR_COLLECTION :COLLECTION_ID, :ADMIRALTY_ID;");
}

QString TCollectionEditorData::AddChartToCollStatement() {
    return QStringLiteral("EXECUTE PROCEDURE ADD_CHART_TO_COLL :REF_ID, :COLLECTION_ID, :CHART_ID, "
                          ":EDITION_ID, :CORRECTED_TO;");
}

// Any query failure is replaced by the one message. Only the first row's ID is read, cut to 20
// characters, and an empty result also fails.
QString TCollectionEditorData::NewIdentifier() {
    const QString failure = QStringLiteral("New id value can not be generated!");
    if (!FDataBase || !FDataBase->Connected())
        throw TException(failure);
    QString id;
    try {
        TQuery query(*FDataBase, FDataBase->ReadTransaction(), NewIdentifierStatement());
        query.ExecQuery();
        if (!query.Eof())
            id = query.AsString(QStringLiteral("ID")).left(20);
    } catch (...) {
        throw TException(failure);
    }
    if (id.isEmpty())
        throw TException(failure);
    return id;
}

// The duplicate check runs before NewIdentifier, so a chart already on board uses up no
// identifier.
bool TCollectionEditorData::Include() {
    if (!FCatalog->Active() || FCatalog->RecordCount() == 0 || FCatalog->RecNo() < 0)
        return false;
    const QString chart = FCatalog->AsString(kChartId).left(20);
    const QString chartNo = FCatalog->AsString(QStringLiteral("CHART_NO"));
    if (IsOnBoard(chart))
        return false;
    // Called before Insert, so if it throws the on-board table is untouched.
    const QString refId = NewIdentifier();
    try {
        FOnBoard->Insert();
        FOnBoard->SetValue(kRefId, refId);
        FOnBoard->SetValue(kCollectionId, FCollection);
        // Copies each catalogue column that the on-board table also has, except the two set above.
        // For example, CHART_ID, CHART_NUMBER, CHART_SUFFIX, CHART_NO, FOLIO_NUMBER, FOLIO_SUFFIX
        // and FOLIO_NO are copied, while CHART_PREFIX, CHART_CAPTION and FOLIO_ID have no on-board
        // column and are skipped.
        for (int c = 0; c < FCatalog->FieldDefCount(); ++c) {
            const QString name = FCatalog->FieldDef(c).Name;
            if (FOnBoard->FieldIndex(name) >= 0 && name.compare(kRefId, Qt::CaseInsensitive) != 0 &&
                name.compare(kCollectionId, Qt::CaseInsensitive) != 0)
                FOnBoard->SetValue(name, FCatalog->Value(c));
        }
        // The catalogue offers charts in force only.
        FOnBoard->SetValue(QStringLiteral("TERMINATED"), QString());
        FOnBoard->Post();
    } catch (...) {
        // Discards the half-filled row before reporting the failure.
        FOnBoard->Cancel();
        throw TException::CreateFmt(
            QStringLiteral("Chart \"%s\" can not be added to the collection!"), {chartNo});
    }
    return true;
}

void TCollectionEditorData::Remove() {
    if (!FOnBoard->Active() || FOnBoard->RecordCount() == 0 || FOnBoard->RecNo() < 0)
        return;
    // Only in memory; the stored references change when Save runs.
    FOnBoard->Delete();
}

namespace {

// Edits the current row; a failure cancels the edit and passes on.
template <typename F> void EditCurrent(TMemTable& table, F change) {
    // Without a current row nothing is edited and nothing fails.
    if (!table.Active() || table.RecordCount() == 0 || table.RecNo() < 0)
        return;
    try {
        table.Edit();
        change();
        table.Post();
    } catch (...) {
        table.Cancel();
        throw;
    }
}

} // namespace

void TCollectionEditorData::SetEdition(const QString& editionId, const QDate& published) {
    EditCurrent(*FOnBoard, [&] {
        // An invalid date is stored as null, so PUBLISHED shows empty rather than an invalid
        // value.
        FOnBoard->SetValue(kEditionId, editionId.left(20));
        FOnBoard->SetValue(kPublished, published.isValid() ? QVariant(published) : QVariant());
    });
}

void TCollectionEditorData::ClearEdition() {
    EditCurrent(*FOnBoard, [&] {
        FOnBoard->SetValue(kPublished, QVariant());
        // EDITION_ID becomes empty text; Save sends it as text like every other value.
        FOnBoard->SetValue(kEditionId, QString());
    });
}

void TCollectionEditorData::SetCorrectedTo(const QString& noteId, const QString& noteNo) {
    EditCurrent(*FOnBoard, [&] {
        FOnBoard->SetValue(kCorrectedTo, noteId.left(20));
        // Only the identifier is cut to 20 characters. CORRECTEDTO_NO is display text and is not
        // among the fields Save sends.
        FOnBoard->SetValue(kCorrectedToNo, noteNo);
    });
}

// Sorting.

QStringList TCollectionEditorData::SortKeys(const QString& field) {
    // Matching is case-insensitive through toUpper. CHART_NO sorts on number then suffix, so chart
    // 9 comes before chart 10.
    const QString name = field.toUpper();
    if (name == QLatin1String("CHART_NO"))
        return {QStringLiteral("CHART_NUMBER"), QStringLiteral("CHART_SUFFIX")};
    if (name == QLatin1String("FOLIO_NO"))
        return {QStringLiteral("FOLIO_NUMBER"), QStringLiteral("FOLIO_SUFFIX"),
                QStringLiteral("CHART_NUMBER"), QStringLiteral("CHART_SUFFIX")};
    if (name == QLatin1String("TERMINATED"))
        return {QStringLiteral("TERMINATED"), QStringLiteral("FOLIO_NUMBER"),
                QStringLiteral("FOLIO_SUFFIX"), QStringLiteral("CHART_NUMBER"),
                QStringLiteral("CHART_SUFFIX")};
    return {};
}

bool TCollectionEditorData::SortByTitle(const QString& field) {
    const QStringList keys = SortKeys(field);
    if (keys.isEmpty() || !FOnBoard->Active())
        return false;
    const QString name = field.toUpper();
    // Example: with FSortColumn empty, the first click on CHART_NO gives ascending, the second
    // gives descending and the third ascending again. A click on FOLIO_NO afterwards starts
    // ascending, because the column differs.
    FSortDescending = name == FSortColumn && !FSortDescending;
    FSortColumn = name;
    const QString current = CurrentRef();
    TDisabledControls frozen(*FOnBoard);
    FOnBoard->SortOnFields(keys, true, FSortDescending);
    // Sorting moves rows, so the row is found again by its reference rather than by its position.
    Locate(current);
    return true;
}

// Saving and closing.

void TCollectionEditorData::Save(TBusyIndicator* busy) {
    // Constructed first, so the notice also covers the early returns below.
    TBusyScope notice(busy, QStringLiteral("SAVING..."));
    if (!FOnBoard->Active()) // nothing loaded, so nothing of the user's to save
        return;
    const bool filtered = FOnBoard->Filtered();
    const QString current = CurrentRef();
    TDisabledControls frozen(*FOnBoard);
    struct TRestore {
        TCollectionEditorData& Data;
        bool Filtered;
        const QString& Current;
        ~TRestore() {
            try {
                Data.FOnBoard->SetFiltered(Filtered);
                Data.Locate(Current);
            } catch (...) {
            }
        }
    } restore{*this, filtered, current};
    // With the filter off, RecordCount and RecordValue cover hidden rows too, so every row is
    // saved.
    FOnBoard->SetFiltered(false);
    // Returning here still restores the filter, through TRestore.
    if (!FDataBase || !FDataBase->Connected() || !FLoaded)
        return;

    TTransaction& transaction = FDataBase->WriteTransaction();
    // Refuses before any statement runs; the filter is still restored.
    if (transaction.InTransaction())
        throw TException(BusyWriting());
    // Both queries are bound to the write transaction before Run, so the clearing and the
    // additions share one unit.
    TQuery clear(*FDataBase, transaction, ClearCollectionStatement());
    TQuery add(*FDataBase, transaction, AddChartToCollStatement());
    transaction.Run([&] {
        clear.SetParam(kCollectionId, FCollection);
        clear.SetParam(QStringLiteral("ADMIRALTY_ID"), FAdmiralty);
        clear.ExecQuery();
        const int rows = FOnBoard->RecordCount();
        // The field order matches the parameter names, and the indexes are looked up once rather
        // than per row.
        const QStringList fields{kRefId, kCollectionId, kChartId, kEditionId, kCorrectedTo};
        QVector<int> indexes;
        for (const QString& field : fields)
            indexes << FOnBoard->FieldIndex(field);
        for (int r = 0; r < rows; ++r) {
            for (int f = 0; f < fields.size(); ++f)
                add.SetParam(fields.at(f), FOnBoard->RecordValue(r, indexes.at(f)).toString());
            add.ExecQuery();
            // Counts from 1. For 3 rows the notice gets 1/3, 2/3 and 3/3.
            notice.Progress(r + 1, rows);
        }
    });
}

void TCollectionEditorData::ReleaseWriteTransaction() {
    // Rolls back only an active write transaction; without a connection this does nothing.
    if (FDataBase && FDataBase->Connected() && FDataBase->WriteTransaction().InTransaction())
        FDataBase->WriteTransaction().Rollback();
}
