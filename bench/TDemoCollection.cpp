/*
 * Builds a demonstration collection in two phases. ChartsOf reads up to a given count of an
 * admiralty's charts that are not terminated and have note links, each with its editions newest
 * first and its latest note. Create then passes each row to the database's import procedure inside
 * one write transaction. A chart's position in the list decides what goes on board, so the mix
 * repeats every ten charts, and any failure rolls back the whole collection.
 */
#include "TDemoCollection.h"

#include "platform/sql/TDatabase.h"
#include "platform/sql/TQuery.h"
#include "platform/sql/TTransaction.h"

#include <QStringList>
#include <QVector>

namespace {

// One chart as read before writing: its editions by publication date, descending, and its most
// recent note by issue year, issue number and note id.
struct TChartRow {
    QString Id;
    QStringList Editions; // newest first
    QString LatestNote;
};

// Charts are ordered by number and limited to count; only charts with at least one note link
// qualify, so fewer than count rows can come back.
QVector<TChartRow> ChartsOf(TDatabase& database, const QString& admiralty, int count) {
    TQuery charts(
        database, database.ReadTransaction(),
        QStringLiteral(
            "SELECT FIRST (:N) CHARTS.ID FROM CHARTS JOIN FOLIOS ON CHARTS.FOLIO = FOLIOS.ID "
            "WHERE FOLIOS.ADMIRALTY = :ADMIRALTY AND CHARTS.TERMINATED = 0 "
            "AND EXISTS (SELECT 1 FROM NOTE_REFS WHERE NOTE_REFS.CHART = CHARTS.ID) "
            "ORDER BY CHARTS.NUMBER"));
    charts.SetParam(QStringLiteral("N"), count);
    charts.SetParam(QStringLiteral("ADMIRALTY"), admiralty);
    QVector<TChartRow> rows;
    for (charts.ExecQuery(); !charts.Eof(); charts.Next())
        rows.append({charts.AsString(QStringLiteral("ID")), {}, {}});
    // Both per-chart queries are prepared once and re-run for each chart with a new CHART
    // parameter.
    TQuery editions(
        database, database.ReadTransaction(),
        QStringLiteral("SELECT ID FROM EDITIONS WHERE CHART = :CHART ORDER BY PUBLISHED DESC"));
    TQuery latest(
        database, database.ReadTransaction(),
        QStringLiteral(
            "SELECT FIRST 1 NOTES.ID FROM NOTE_REFS JOIN NOTES ON NOTES.ID = NOTE_REFS.NOTE "
            "JOIN ISSUES ON ISSUES.ID = NOTES.ISSUE WHERE NOTE_REFS.CHART = :CHART "
            "ORDER BY ISSUES.\"YEAR\" DESC, ISSUES.NUMBER DESC, NOTES.ID DESC"));
    for (TChartRow& row : rows) {
        editions.SetParam(QStringLiteral("CHART"), row.Id);
        for (editions.ExecQuery(); !editions.Eof(); editions.Next())
            row.Editions << editions.AsString(QStringLiteral("ID"));
        latest.SetParam(QStringLiteral("CHART"), row.Id);
        // The EXISTS filter above means every chart here has at least one note link for this query
        // to find.
        row.LatestNote = latest.ExecScalar().toString();
    }
    return rows;
}

} // namespace

int TDemoCollection::Create(TDatabase& database, const QString& admiralty, int charts,
                            const QString& caption, const QString& id) {
    // All reading finishes before the write transaction starts, so the reads never interleave with
    // the procedure calls.
    const QVector<TChartRow> rows = ChartsOf(database, admiralty, charts);
    TTransaction& transaction = database.WriteTransaction();
    TQuery add(
        database, transaction,
        QStringLiteral(
            "EXECUTE PROCEDURE IMPORT_CHART_TO_COLLECTION :ID, :CAPTION, :DESCRIPTION, :CHART, "
            ":EDITION, :CORRECTED_TO;"));
    transaction.StartTransaction();
    try {
        for (int i = 0; i < rows.size(); ++i) {
            const TChartRow& row = rows.at(i);
            // value(0) gives an empty string for a chart with no editions, which then goes in as
            // no edition whatever the case below.
            QString edition = row.Editions.value(0);
            QString correctedTo;
            // Of every ten charts, index 0 gets no edition, 1–2 the second-newest edition (or the
            // newest when there is only one), 3–5 the newest corrected to its latest note, and 6–9
            // the newest uncorrected; e.g. i = 12 gives case 2, an older edition.
            switch (i % 10) {
            case 0:
                edition.clear();
                break; // nothing recorded
            case 1:
            case 2:
                edition = row.Editions.value(1, edition);
                break; // an older edition
            case 3:
            case 4:
            case 5:
                correctedTo = row.LatestNote;
                break; // corrected
            default:
                break; // newest, not corrected
            }
            add.SetParam(QStringLiteral("ID"), id);
            add.SetParam(QStringLiteral("CAPTION"), caption);
            // Every parameter is set again on each call, including an empty description and an
            // empty correction for charts that are not corrected.
            add.SetParam(QStringLiteral("DESCRIPTION"), QString());
            add.SetParam(QStringLiteral("CHART"), row.Id);
            add.SetParam(QStringLiteral("EDITION"), edition);
            add.SetParam(QStringLiteral("CORRECTED_TO"), correctedTo);
            add.ExecQuery();
        }
        transaction.Commit();
    } catch (...) {
        transaction.Rollback();
        throw;
    }
    // Counts every chart read, since each row makes exactly one procedure call.
    return int(rows.size());
}
