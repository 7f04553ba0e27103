/*
 * Loads the journal into an in-memory table. Refresh runs the statement for a collection, an
 * admiralty and a week range in a read transaction, and every copied value passes through
 * AssignFieldValue, which reads overlong lists from their _LONG blob column, puts the notes list
 * in order and derives the corrected-to text from the edition dates. The rows are then sorted by
 * the keys SortKeys gives. FTable and FQueryOpen are the shared state; Close resets both, and
 * StateOf reads a loaded row back to pick its colour.
 */
#include "journal/TJournal.h"

#include "base/TException.h"
#include "collection/TPeriod.h"
#include "journal/TNotesList.h"
#include "platform/sql/TDatabase.h"
#include "platform/sql/TQuery.h"
#include "platform/text/TWin1251Codec.h"

namespace {

// Width of every identifier field defined below.
constexpr int kIdSize = 20;

// Whole days of a date; a null date counts as day 0.
qint64 DayOf(const QVariant& value) {
    // A valid date gives its Julian day, so a null date sorts below any modern date, and two null
    // dates are equal.
    const QDate date = value.toDate();
    return date.isValid() ? date.toJulianDay() : 0;
}

const QString kLongList = QStringLiteral("_LONG");

// A non-null value is returned as is. A null one is replaced by the value of the column named name
// + "_LONG" when the query has that column, and otherwise stays null. For example, a null
// NOTES_LIST with NOTES_LIST_LONG present yields that blob.
QVariant ListValue(TQuery& query, const QString& name, const QVariant& value) {
    if (!value.isNull())
        return value;
    const int longList = query.FieldIndex(name + kLongList);
    return longList < 0 ? value : query.Value(longList);
}

// Compares whole days. On board before published gives empty text, after it a text derived from
// the notes, and equal days (both null included) give the stored CORRECTED_TO. A null ON_BOARD
// with a valid publication date is day 0, so it gives empty text.
QString CorrectedToValue(TQuery& query, const QVariant& value) {
    const qint64 onBoard = DayOf(query.Value(QStringLiteral("ON_BOARD")));
    const qint64 published = DayOf(query.Value(QStringLiteral("CHART_PUBLISHED")));
    if (onBoard < published)
        return QString(); // an older edition on board: these notices are not applied
    if (onBoard > published) {
        // A newer edition on board carries these notices already.
        QString derived;
        const QString list = QStringLiteral("NOTES_LIST");
        // The list, taken from the blob column when it is overlong, is put in number order before
        // DeriveCorrectedTo reads it with ISSUE_YEAR.
        const QString sorted =
            TNotesList::SortNotesList(ListValue(query, list, query.Value(list)).toString());
        if (!TNotesList::DeriveCorrectedTo(
                sorted, query.Value(QStringLiteral("ISSUE_YEAR")).toInt(), derived))
            return QStringLiteral("Error");
        return derived;
    }
    return value.toString();
}

} // namespace

// Uses the column's own name to find its _LONG partner.
QVariant TJournal::StatementValue(TQuery& query, int column) {
    return ListValue(query, query.FieldDef(column).Name, query.Value(column));
}

// Any name ending in _LONG matches, CHART_PREVIOUS_LONG included.
bool TJournal::IsLongListColumn(const QString& name) {
    return name.endsWith(kLongList);
}

TJournal::TJournal() {
    DefineFields(FTable);
    // Every value LoadFromQuery copies passes through AssignFieldValue; the column index argument
    // is ignored.
    FTable.SetAssignFieldValue(
        [](const TMemFieldDef& field, TQuery& query, int, const QVariant& value) {
            return AssignFieldValue(field, query, value);
        });
}

TJournal::~TJournal() = default;

void TJournal::DefineFields(TMemTable& table) {
    // Clearing first lets the call redefine a table that already has fields.
    table.ClearFieldDefs();
    table.AddFieldDef(QStringLiteral("ADMIRALTY_CAPTION"), ftString, 255);
    table.AddFieldDef(QStringLiteral("CHART_CAPTION"), ftString, 255);
    table.AddFieldDef(QStringLiteral("FOLIO_CAPTION"), ftString, 278);
    table.AddFieldDef(QStringLiteral("EDITION_YEAR"), ftInteger);
    table.AddFieldDef(QStringLiteral("ISSUE_YEAR"), ftInteger);
    table.AddFieldDef(QStringLiteral("NOTES_LIST"), ftMemo);
    table.AddFieldDef(QStringLiteral("CHART_TERMINATED"), ftBoolean);
    table.AddFieldDef(QStringLiteral("FOLIO_ID"), ftString, kIdSize);
    table.AddFieldDef(QStringLiteral("CHART_ID"), ftString, kIdSize);
    table.AddFieldDef(QStringLiteral("ADMIRALTY_ID"), ftString, kIdSize);
    table.AddFieldDef(QStringLiteral("NOTES_ID_LIST"), ftMemo);
    table.AddFieldDef(QStringLiteral("FOLIO_NUMBER"), ftInteger);
    table.AddFieldDef(QStringLiteral("FOLIO_SUFFIX"), ftString, 10);
    table.AddFieldDef(QStringLiteral("CORRECTED_TO_ID"), ftString, kIdSize);
    table.AddFieldDef(QStringLiteral("CORRECTED_TO_NUMBER"), ftString, 50);
    table.AddFieldDef(QStringLiteral("CORRECTED_TO_YEAR"), ftInteger);
    table.AddFieldDef(QStringLiteral("CORRECTED_TO"), ftString, 57);
    table.AddFieldDef(QStringLiteral("FOLIO_FULLNUMBER"), ftString, 20);
    table.AddFieldDef(QStringLiteral("CHART_PREFIX"), ftString, 20);
    table.AddFieldDef(QStringLiteral("CHART_NUMBER"), ftInteger);
    table.AddFieldDef(QStringLiteral("CHART_SUFFIX"), ftString, 20);
    table.AddFieldDef(QStringLiteral("ON_BOARD"), ftDate);
    table.AddFieldDef(QStringLiteral("CHART_PUBLISHED"), ftDate);
}

QStringList TJournal::SortKeys(TOrderBy order) {
    // obFolio puts folio number and suffix first; any other order puts chart number first. Both
    // end with edition year and NtM year.
    if (order == TOrderBy::obFolio)
        return {QStringLiteral("FOLIO_NUMBER"), QStringLiteral("FOLIO_SUFFIX"),
                QStringLiteral("CHART_NUMBER"), QStringLiteral("EDITION_YEAR"),
                QStringLiteral("ISSUE_YEAR")};
    return {QStringLiteral("CHART_NUMBER"), QStringLiteral("FOLIO_NUMBER"),
            QStringLiteral("FOLIO_SUFFIX"), QStringLiteral("EDITION_YEAR"),
            QStringLiteral("ISSUE_YEAR")};
}

QVariant TJournal::AssignFieldValue(const TMemFieldDef& field, TQuery& query,
                                    const QVariant& value) {
    try {
        // Names match case-insensitively; fields not listed keep the query's value.
        const QString name = field.Name.toLower();
        if (name == QStringLiteral("notes_list"))
            return TNotesList::SortNotesList(ListValue(query, field.Name, value).toString());
        if (name == QStringLiteral("notes_id_list"))
            return ListValue(query, field.Name, value);
        if (name == QStringLiteral("corrected_to"))
            return CorrectedToValue(query, value);
        return value;
    } catch (...) {
        // Any failure in the conversions above surfaces as this one exception, without its cause.
        throw TException(QStringLiteral("Preparetion of user data sre failed!"));
    }
}

void TJournal::Refresh(TDatabase& database, const QString& collectionId, const QString& admiraltyId,
                       const TPeriod& period, TOrderBy order) {
    // Closing first leaves no rows from an earlier load and clears FQueryOpen.
    Close();
    TQuery query(database, database.ReadTransaction(), Statement());
    query.SetParam(QStringLiteral("COLLECTION"), collectionId);
    query.SetParam(QStringLiteral("FROM_NUM"), int(period.From().Week()));
    query.SetParam(QStringLiteral("FROM_YEAR"), int(period.From().Year()));
    query.SetParam(QStringLiteral("TO_NUM"), int(period.To().Week()));
    query.SetParam(QStringLiteral("TO_YEAR"), int(period.To().Year()));
    query.SetParam(QStringLiteral("ADMIRALTY_ID"), admiraltyId);
    query.ExecQuery();
    // Set once the query runs, so IsOpen holds even when the copy below fails.
    FQueryOpen = true;
    // Controls are enabled again on both the success path and the failure path.
    FTable.DisableControls();
    try {
        FTable.LoadFromQuery(query, TMemTable::TLoadMode::Append);
        FTable.SortOnFields(SortKeys(order));
    } catch (...) {
        // The rows copied so far go; the grid stays empty.
        FTable.Close();
        FTable.EnableControls();
        throw;
    }
    FTable.EnableControls();
}

void TJournal::Sort(TOrderBy order) {
    if (FTable.Active())
        FTable.SortOnFields(SortKeys(order));
}

void TJournal::Close() {
    FQueryOpen = false;
    FTable.Close();
}

TJournalState TJournal::StateOf(int recNo) const {
    auto value = [&](const char* name) {
        return FTable.RecordValue(recNo, FTable.FieldIndex(QString::fromLatin1(name)));
    };
    TJournalStates::TRowValues row;
    // The notes list is read as bytes and decoded as Windows-1251 text before it is parsed.
    row.NotesList = TWin1251Codec::Decode(value("NOTES_LIST").toByteArray());
    row.CorrectedTo = value("CORRECTED_TO").toString();
    row.IssueYear = value("ISSUE_YEAR").toInt();
    row.OnBoard = value("ON_BOARD").toDate();
    row.ChartPublished = value("CHART_PUBLISHED").toDate();
    return TJournalStates::StateOf(row);
}
