/*
 * Builds a chart's correction record from the database in three steps. ReadChart reads the chart's
 * row in the collection and its corrected-to mark. ReadNotices reads every notice linked to the
 * chart and sorts the notices by year, week and number. MarkCorrected then flags the notices up to
 * the mark, before the rows are split into current and earlier parts. ReadChart must run first,
 * because ReadNotices compares each notice's edition with OnBoard and MarkCorrected uses the mark
 * that ReadChart stored.
 */
#include "journal/TChartRecord.h"

#include "base/TException.h"
#include "journal/TNotesList.h"
#include "platform/sql/TDatabase.h"
#include "platform/sql/TQuery.h"

#include <algorithm>
#include <limits>
#include <tuple>

namespace {

// Gives one row per matching collection ref. The outer joins keep that row when the chart, folio,
// edition or corrected-to notice is absent, and leave those columns null.
const QString kChartStatement = QStringLiteral(
    R"SQL(SELECT
  COLLECTIONS.CAPTION as COLLECTION_CAPTION,
  CHARTS.PREFIX as CHART_PREFIX,
  CHARTS.NUMBER as CHART_NUMBER,
  CHARTS.SUFFIX as CHART_SUFFIX,
  CHARTS.CAPTION as CHART_CAPTION,
  FOLIOS.NUMBER as FOLIO_NUMBER,
  FOLIOS.SUFFIX as FOLIO_SUFFIX,
  EDITIONS.PUBLISHED as ON_BOARD,
  COLLECTION_REFS.CORRECTED_TO as CORRECTED_TO_ID,
  NOTES.NUMBER as CORRECTED_TO_NUMBER,
  ISSUES."YEAR" as CORRECTED_TO_YEAR,
  ISSUES.NUMBER as CORRECTED_TO_WEEK
FROM
  COLLECTION_REFS
JOIN
  COLLECTIONS ON COLLECTIONS.ID = COLLECTION_REFS.COLLECTION
LEFT OUTER JOIN
  CHARTS ON CHARTS.ID = COLLECTION_REFS.CHART
LEFT OUTER JOIN
  FOLIOS ON FOLIOS.ID = CHARTS.FOLIO
LEFT OUTER JOIN
  EDITIONS ON EDITIONS.ID = COLLECTION_REFS.EDITION
LEFT OUTER JOIN
  NOTES ON NOTES.ID = COLLECTION_REFS.CORRECTED_TO
LEFT OUTER JOIN
  ISSUES ON ISSUES.ID = NOTES.ISSUE
WHERE
  COLLECTION_REFS.COLLECTION = :COLLECTION AND COLLECTION_REFS.CHART = :CHART)SQL");

// Every notice linked to the chart, of any loaded issue, with the edition in
// force for it by the journal's rule: the newest edition whose week key is
// not later than the issue's.
const QString kNoticesStatement = QStringLiteral(
    R"SQL(SELECT
  NOTES.ID as NOTE_ID,
  NOTES.NUMBER as NOTE_NUMBER,
  ISSUES.NUMBER as ISSUE_NUMBER,
  ISSUES."YEAR" as ISSUE_YEAR,
  (SELECT FIRST 1 PUBLISHED FROM EDITIONS WHERE (CHART = NOTE_REFS.CHART) AND ((ISSUES."YEAR" * 100 + ISSUES.NUMBER) >= (EXTRACT(YEAR FROM PUBLISHED) * 100 + EXTRACT(WEEK FROM PUBLISHED))) ORDER BY PUBLISHED DESC) as CHART_PUBLISHED
FROM
  NOTE_REFS
JOIN
  NOTES ON NOTES.ID = NOTE_REFS.NOTE
JOIN
  ISSUES ON ISSUES.ID = NOTES.ISSUE
WHERE
  NOTE_REFS.CHART = :CHART
ORDER BY
  ISSUES."YEAR", ISSUES.NUMBER, NOTE_REFS.ID)SQL");

// An invalid date maps to day 0, below the Julian day of any modern date, so a missing edition or
// on-board date compares as the earliest.
qint64 DayOf(const QDate& date) {
    return date.isValid() ? date.toJulianDay() : 0;
}

// Within an issue notices go in the order of the journal's notices list: by
// the digits of the number, marks aside; a number without digits goes last.
struct TNumberKey {
    QString Marks;
    qint64 Number = std::numeric_limits<qint64>::max();
};

// The week is appended so the text takes the number/week form that ParseNoteRef reads. On success
// the marks come back with one enclosing character at each end, which mid strips. On failure the
// key falls back to empty marks and the largest number, so the notice sorts last in its week.
TNumberKey NumberKeyOf(const QString& number, int week) {
    TNumberKey key;
    qint64 ignored = 0;
    if (TNotesList::ParseNoteRef(number + QLatin1Char('/') + QString::number(week), key.Marks,
                                 key.Number, ignored))
        key.Marks = key.Marks.mid(1, key.Marks.size() - 2);
    else
        key = TNumberKey();
    return key;
}

// Marks take no part in the order. A notice with marks and one without, with the same digits in
// the same issue, compare equal, and the stable sort keeps them in query order.
auto OrderOf(int year, int week, const QString& number) {
    return std::make_tuple(year, week, NumberKeyOf(number, week).Number);
}

} // namespace

// Both ids are cut to 20 characters before they become query parameters.
TChartRecord TChartRecord::Read(TDatabase& database, const QString& collection,
                                const QString& chart) {
    TChartRecord record;
    record.CollectionId = collection.left(20);
    record.ChartId = chart.left(20);
    record.ReadChart(database);
    record.ReadNotices(database);
    return record;
}

QString TChartRecord::PartName(TPart part) {
    return part == TPart::Current ? QStringLiteral("current") : QStringLiteral("earlier");
}

int TChartRecord::CountOf(TPart part) const {
    return int(std::count_if(Rows.cbegin(), Rows.cend(),
                             [part](const TRow& row) { return row.Part == part; }));
}

// An empty result is explained by a second query: a collection that does not exist is reported as
// such, otherwise the chart is reported as not in it.
void TChartRecord::ReadChart(TDatabase& database) {
    TQuery query(database, database.ReadTransaction(), kChartStatement);
    query.SetParam(QStringLiteral("COLLECTION"), CollectionId);
    query.SetParam(QStringLiteral("CHART"), ChartId);
    query.ExecQuery();
    if (query.Eof()) {
        query.Close();
        TQuery exists(database, database.ReadTransaction(),
                      QStringLiteral("SELECT COUNT(*) FROM COLLECTIONS WHERE ID = :ID"));
        exists.SetParam(QStringLiteral("ID"), CollectionId);
        if (exists.ExecScalar().toInt() == 0)
            throw TException::CreateFmt(QStringLiteral("Collection %s does not exist!"),
                                        {CollectionId});
        throw TException::CreateFmt(QStringLiteral("Chart %s is not in collection %s!"),
                                    {ChartId, CollectionId});
    }
    CollectionCaption = query.AsString(QStringLiteral("COLLECTION_CAPTION"));
    ChartNumber = query.AsString(QStringLiteral("CHART_PREFIX")) +
                  query.AsString(QStringLiteral("CHART_NUMBER")) +
                  query.AsString(QStringLiteral("CHART_SUFFIX"));
    ChartTitle = query.AsString(QStringLiteral("CHART_CAPTION"));
    FolioNumber = query.AsString(QStringLiteral("FOLIO_NUMBER")) +
                  query.AsString(QStringLiteral("FOLIO_SUFFIX"));
    OnBoard = query.AsDate(QStringLiteral("ON_BOARD"));
    CorrectedToId = query.AsString(QStringLiteral("CORRECTED_TO_ID"));
    const QString number = query.AsString(QStringLiteral("CORRECTED_TO_NUMBER"));
    // The mark counts only when its notice has an issue year. A corrected-to notice without an
    // issue leaves the record unmarked even though CorrectedToId is set.
    const bool marked = !query.IsNull(QStringLiteral("CORRECTED_TO_YEAR"));
    const int year = query.AsInt32(QStringLiteral("CORRECTED_TO_YEAR"));
    const int week = query.AsInt32(QStringLiteral("CORRECTED_TO_WEEK"));
    query.Close();
    // For example, notice 88 of 2023 gives "88/2023".
    if (marked)
        CorrectedToText = number + QLatin1Char('/') + QString::number(year);
    FMark = {marked, year, week, number};
}

void TChartRecord::ReadNotices(TDatabase& database) {
    TQuery query(database, database.ReadTransaction(), kNoticesStatement);
    query.SetParam(QStringLiteral("CHART"), ChartId);
    QVector<TRow> rows;
    for (query.ExecQuery(); !query.Eof(); query.Next()) {
        TRow row;
        row.NoteId = query.AsString(QStringLiteral("NOTE_ID"));
        row.Number = query.AsString(QStringLiteral("NOTE_NUMBER"));
        row.Week = query.AsInt32(QStringLiteral("ISSUE_NUMBER"));
        row.Year = query.AsInt32(QStringLiteral("ISSUE_YEAR"));
        row.Marks = NumberKeyOf(row.Number, row.Week).Marks;
        row.Edition = query.AsDate(QStringLiteral("CHART_PUBLISHED"));
        // Example: with 2023-03-01 on board, a notice whose edition is 2021-06-10 is Earlier. With
        // no edition on board DayOf gives 0, no day is below it, and every notice is current. A
        // notice with no edition in force while an edition is on board counts as earlier.
        row.Part = DayOf(row.Edition) < DayOf(OnBoard) ? TPart::Earlier : TPart::Current;
        rows << row;
    }
    query.Close();
    // The sort is stable, so notices that compare equal keep the query's order, which ends on
    // NOTE_REFS.ID.
    std::stable_sort(rows.begin(), rows.end(), [](const TRow& a, const TRow& b) {
        return OrderOf(a.Year, a.Week, a.Number) < OrderOf(b.Year, b.Week, b.Number);
    });
    Rows = rows;
    // Marking runs before the partition, so "up to the corrected-to notice" follows week order
    // across both parts.
    MarkCorrected();
    // The current part first; each part keeps the week order.
    std::stable_partition(Rows.begin(), Rows.end(),
                          [](const TRow& row) { return row.Part == TPart::Current; });
}

// Rows in week order are corrected up to the corrected-to notice; a mark on
// a notice not linked to the chart counts by its week and number.
void TChartRecord::MarkCorrected() {
    // With no mark or no rows, every Corrected and CorrectedTo flag stays false.
    if (!FMark.Marked || Rows.isEmpty())
        return;
    const auto found = std::find_if(
        Rows.begin(), Rows.end(), [this](const TRow& row) { return row.NoteId == CorrectedToId; });
    if (found != Rows.end()) {
        found->CorrectedTo = true;
        // Every row from the first through the found one is corrected, whatever its part.
        for (auto row = Rows.begin(); row <= found; ++row)
            row->Corrected = true;
        return;
    }
    // Example: if notice 88 of week 10 of 2023 parses to 88, the mark is (2023, 10, 88). A row of
    // week 10 numbered 87 is corrected and one of week 11 is not. A row whose number has no digits
    // sorts as the largest number, so it stays uncorrected unless the mark's number has no digits
    // either.
    const auto mark = OrderOf(FMark.Year, FMark.Week, FMark.Number);
    for (TRow& row : Rows)
        row.Corrected = OrderOf(row.Year, row.Week, row.Number) <= mark;
}
