/*
 * Records which notice a chart in a collection is corrected to, both in the database and in an
 * open journal table. MarkChart writes one collection ref's mark, and MarkChartToNote checks a
 * chosen notice before passing it to MarkChart. AutoCorrect marks many charts at once, each with
 * its notice of the largest key. MarkChart and AutoCorrect can echo the new "number/year" text
 * into the journal's CORRECTED_TO field through SetCorrectedToInView, inside the same write
 * transaction. A journal row takes the text only when its edition on board matches the edition in
 * force, a test that Refusal and ChartsToCorrect also make.
 */
#include "journal/TCorrectedTo.h"

#include "base/TException.h"
#include "platform/memtable/TMemTable.h"
#include "platform/memtable/TMemValue.h"
#include "platform/os/TCancellation.h"
#include "platform/regex/TRegex.h"
#include "platform/sql/TDatabase.h"
#include "platform/sql/TQuery.h"
#include "platform/sql/TTransaction.h"

#include <QMap>
#include <QSet>
#include <optional>

namespace {

// Invalid dates map to 0, so two missing dates compare equal and a missing date is earlier than
// any set one.
qint64 DayOf(const QDate& date) {
    return date.isValid() ? date.toJulianDay() : 0;
}

// kMarkByRef marks one collection ref by its id; kMarkByChart marks the ref of a chart within a
// collection.
const QString kMarkByRef = QStringLiteral(
    "UPDATE COLLECTION_REFS SET CORRECTED_TO = :NOTE_ID WHERE ID = :COLLECTION_REF;");
const QString kMarkByChart =
    QStringLiteral("UPDATE COLLECTION_REFS SET CORRECTED_TO = :NOTE_ID WHERE  (COLLECTION = "
                   ":COLLECTION) and (CHART = :CHART);");

// The journal keeps its current row; its display is suspended meanwhile.
class TRowKeeper {
  public:
    // The row number is taken before display is suspended. The destructor puts it back only if it
    // still lies within the remaining rows, and enables controls again either way, including when
    // an exception unwinds.
    explicit TRowKeeper(TMemTable& table) : FTable(table), FRecNo(table.RecNo()) {
        FTable.DisableControls();
    }
    ~TRowKeeper() {
        if (FRecNo >= 0 && FRecNo < FTable.RecordCount())
            FTable.SetRecNo(FRecNo);
        FTable.EnableControls();
    }

  private:
    TMemTable& FTable;
    int FRecNo;
};

// The journal's fields that marking reads and writes, by visible row.
class TJournalFields {
  public:
    // Field indexes are resolved once, so each read by row uses an index rather than a name.
    explicit TJournalFields(const TMemTable& journal)
        : FJournal(journal), FChart(IndexOf(QStringLiteral("CHART_ID"))),
          FOnBoard(IndexOf(QStringLiteral("ON_BOARD"))),
          FChartPublished(IndexOf(QStringLiteral("CHART_PUBLISHED"))),
          FCorrectedTo(IndexOf(QStringLiteral("CORRECTED_TO"))) {}

    // Converts through the field's declared type, so the comparison is made against the chart id
    // as text.
    QString Chart(int row) const {
        return TMemValue::ToString(FJournal.FieldDef(FChart).DataType,
                                   FJournal.RecordValue(row, FChart));
    }
    QDate OnBoard(int row) const { return FJournal.RecordValue(row, FOnBoard).toDate(); }
    QDate ChartPublished(int row) const {
        return FJournal.RecordValue(row, FChartPublished).toDate();
    }
    int CorrectedToField() const { return FCorrectedTo; }

  private:
    // A journal without the field is refused as the table refuses the name.
    int IndexOf(const QString& name) const {
        const int index = FJournal.FieldIndex(name);
        if (index < 0)
            FJournal.Value(name);
        return index;
    }

    const TMemTable& FJournal;
    const int FChart;
    const int FOnBoard;
    const int FChartPublished;
    const int FCorrectedTo;
};

} // namespace

// Example: with 2023-03-01 on board, an edition in force from 2024-01-05 is refused as old and one
// from 2022 is refused as new. Equal dates, or both missing, give an empty text, which callers
// take as allowed.
QString TCorrectedTo::Refusal(const QDate& onBoard, const QDate& chartPublished) {
    if (DayOf(chartPublished) > DayOf(onBoard))
        return QStringLiteral(
            "You have old publication of the chart on the board. You can't correct this item!");
    if (DayOf(chartPublished) < DayOf(onBoard))
        return QStringLiteral(
            "You have new publication of the chart on the board. You can't correct this item!");
    return QString();
}

// The rows are read in place; the cursor goes only to the rows that change.
// A row that the journal's filter drops once changed leaves the next row at
// its place, which is read next.
void TCorrectedTo::SetCorrectedToInView(TMemTable& journal, const QString& chart,
                                        const QString& text) {
    if (!journal.Active() || journal.RecordCount() == 0)
        return;
    const TJournalFields fields(journal);
    TRowKeeper keeper(journal);
    for (int row = 0; row < journal.RecordCount(); ++row) {
        // Only rows of this chart whose edition on board is the edition in force take the text;
        // the other rows keep theirs.
        if (fields.Chart(row) != chart ||
            DayOf(fields.OnBoard(row)) != DayOf(fields.ChartPublished(row)))
            continue;
        // Example: with 10 rows, posting row 5 drops it under the filter and leaves 9, so row
        // steps back to 4 and the loop then reads the former row 6 at index 5.
        const int rows = journal.RecordCount();
        journal.SetRecNo(row);
        try {
            journal.SetValue(fields.CorrectedToField(), text);
            journal.Post();
        } catch (...) {
            // The pending edit is cancelled before the error goes on to the caller.
            journal.Cancel();
            throw;
        }
        if (journal.RecordCount() < rows)
            --row;
    }
}

void TCorrectedTo::MarkChart(TDatabase& database, const QString& collectionRef,
                             const QString& noteId, TMemTable* journal, const QString& chart,
                             const QString& noteText) {
    // A choice without a notice (the dialog listed none) writes no empty
    // correction.
    if (noteId.isEmpty() || collectionRef.isEmpty())
        return;
    // The database update and the journal update run inside one Run call, so an exception from
    // either leaves Run through it.
    database.WriteTransaction().Run([&] {
        TQuery mark(database, database.WriteTransaction(), kMarkByRef);
        mark.SetParam(QStringLiteral("NOTE_ID"), noteId);
        mark.SetParam(QStringLiteral("COLLECTION_REF"), collectionRef);
        mark.ExecQuery();
        if (journal)
            SetCorrectedToInView(*journal, chart, noteText);
    });
}

// The rows are read in place: the cursor stays where it is, and the grid
// has no change to hear of.
QStringList TCorrectedTo::ChartsToCorrect(TMemTable& journal) {
    QStringList charts;
    if (!journal.Active())
        return charts;
    const TJournalFields fields(journal);
    QSet<QString> seen;
    for (int row = 0; row < journal.RecordCount(); ++row) {
        // This is a plain QDate comparison: two missing dates are equal, so a chart with neither
        // an edition on board nor one in force is listed.
        if (fields.OnBoard(row) != fields.ChartPublished(row))
            continue;
        const QString chart = fields.Chart(row);
        // Each chart is listed once, in the order of its first row.
        if (!seen.contains(chart)) {
            seen.insert(chart);
            charts << chart;
        }
    }
    return charts;
}

QString TCorrectedTo::AutoCorrectNotesStatement() {
    // Returns the notices linked to the chart, newest issue first and then by number descending. A
    // linked id with no notice gives a row of nulls through the outer join.
    return QStringLiteral(
        R"SQL(SELECT   NOTES.* FROM   (SELECT NOTE as NOTE_ID, CHART as CHART_ID FROM note_refs WHERE CHART = :CHART_ID) )SQL"
        R"SQL(as NOTE_REFS LEFT OUTER JOIN   (SELECT      NOTES.ID as ID,      NOTES.NUMBER as NUMBER,      ISSUES.NUMBER )SQL"
        R"SQL(as ISSUE_NUMBER,      ISSUES."YEAR" as ISSUE_YEAR    FROM      NOTES    LEFT OUTER JOIN      ISSUES    )SQL"
        R"SQL(ON NOTES.ISSUE = ISSUES.ID   ) as NOTES ON NOTES.ID = NOTE_REFS.NOTE_ID ORDER BY ISSUE_YEAR DESC, )SQL"
        R"SQL(ISSUE_NUMBER DESC, NUMBER DESC; )SQL");
}

// Each chart goes to its notice with the largest key, year * 100000 + the
// first run of digits of its number; among equal keys the last in the
// query's order wins, and notices without digits are skipped.
int TCorrectedTo::AutoCorrect(TDatabase& database, const QString& collection,
                              const QStringList& charts, TMemTable* journal) {
    // The pattern finds the first run of digits in the number, and it is built once for all calls.
    static const TRegex digits(QStringLiteral("[\\d]+"));
    int marked = 0;
    TQuery notes(database, database.ReadTransaction(), AutoCorrectNotesStatement());
    // The query is prepared once and run again for each chart with a new CHART_ID.
    notes.Prepare();
    // The journal's rows change chart by chart, but its display hears of
    // them once, after the commit or the rollback: a view told of every
    // chart would lay out all its rows again each time.
    std::optional<TRowKeeper> keeper;
    if (journal)
        keeper.emplace(*journal);
    database.WriteTransaction().Run([&] {
        TQuery mark(database, database.WriteTransaction(), kMarkByChart);
        for (const QString& chart : charts) {
            // Cancellation is checked for each chart inside the transaction, so a request throws
            // out of Run before the next chart is read.
            TCancellation::ThrowIfRequested();
            QMap<qint64, QString> ids;
            QMap<qint64, QString> texts;
            notes.SetParam(QStringLiteral("CHART_ID"), chart);
            for (notes.ExecQuery(); !notes.Eof(); notes.Next()) {
                const QString number = notes.AsString(QStringLiteral("NUMBER"));
                const TRegex::TMatch match = digits.Search(number);
                if (!match.Found)
                    continue;
                const int year = notes.AsInt32(QStringLiteral("ISSUE_YEAR"));
                // Example: notice "(T)88" of 2023 has digits 88 and key 88 + 202300000 =
                // 202300088, above every key of 2022. The week is not part of the key.
                const qint64 key = match.Group(0).toLongLong() + qint64(year) * 100000;
                ids.insert(key, notes.AsString(QStringLiteral("ID")));
                texts.insert(key, QStringLiteral("%1/%2").arg(number).arg(year));
            }
            notes.Close();
            // A chart without a numbered notice is neither written nor counted.
            if (ids.isEmpty())
                continue;
            // QMap keeps its keys ascending, so the last key is the largest.
            const qint64 newest = ids.lastKey();
            mark.SetParam(QStringLiteral("NOTE_ID"), ids.value(newest));
            mark.SetParam(QStringLiteral("COLLECTION"), collection);
            mark.SetParam(QStringLiteral("CHART"), chart);
            mark.ExecQuery();
            ++marked;
            if (journal)
                SetCorrectedToInView(*journal, chart, texts.value(newest));
        }
    });
    // Returns the number of charts written. The keeper, if any, restores the journal's row and
    // display once the function returns.
    return marked;
}

QString TCorrectedTo::MarkChartToNote(TDatabase& database, const QString& collection,
                                      const QString& chart, const QString& noteId) {
    // Reads the chart's collection ref and its edition on board; a chart absent from the
    // collection is refused below.
    TQuery onBoard(
        database, database.ReadTransaction(),
        QStringLiteral(
            "SELECT COLLECTION_REFS.ID AS REF_ID, EDITIONS.PUBLISHED AS ON_BOARD "
            "FROM COLLECTION_REFS LEFT OUTER JOIN EDITIONS ON EDITIONS.ID = "
            "COLLECTION_REFS.EDITION "
            "WHERE COLLECTION_REFS.COLLECTION = :COLLECTION AND COLLECTION_REFS.CHART = :CHART"));
    onBoard.SetParam(QStringLiteral("COLLECTION"), collection);
    onBoard.SetParam(QStringLiteral("CHART"), chart);
    onBoard.ExecQuery();
    if (onBoard.Eof())
        throw TException::CreateFmt(QStringLiteral("Chart %s is not in collection %s!"),
                                    {chart, collection});
    const QString ref = onBoard.AsString(QStringLiteral("REF_ID"));
    const QDate onBoardDate = onBoard.AsDate(QStringLiteral("ON_BOARD"));
    onBoard.Close();

    TQuery note(
        database, database.ReadTransaction(),
        QStringLiteral(
            R"SQL(SELECT NOTES.NUMBER, ISSUES."YEAR" AS ISSUE_YEAR, )SQL"
            R"SQL((SELECT COUNT(*) FROM NOTE_REFS WHERE NOTE_REFS.NOTE = NOTES.ID AND NOTE_REFS.CHART = :CHART) AS LINKS, )SQL"
            R"SQL((SELECT FIRST 1 PUBLISHED FROM EDITIONS WHERE (CHART = :CHART) AND )SQL"
            R"SQL(((ISSUES."YEAR" * 100 + ISSUES.NUMBER) >= (EXTRACT(YEAR FROM PUBLISHED) * 100 + )SQL"
            R"SQL(EXTRACT(WEEK FROM PUBLISHED))) ORDER BY PUBLISHED DESC) AS CHART_PUBLISHED )SQL"
            R"SQL(FROM NOTES LEFT OUTER JOIN ISSUES ON NOTES.ISSUE = ISSUES.ID WHERE NOTES.ID = :NOTE)SQL"));
    note.SetParam(QStringLiteral("CHART"), chart);
    note.SetParam(QStringLiteral("NOTE"), noteId);
    note.ExecQuery();
    // LINKS counts the note's links to this chart, so a missing note and a note without such a
    // link are refused alike.
    if (note.Eof() || note.AsInt32(QStringLiteral("LINKS")) == 0)
        throw TException::CreateFmt(QStringLiteral("Note %s does not concern chart %s!"),
                                    {noteId, chart});
    // The edition in force for the note comes from the same week-key rule that TChartRecord uses,
    // and Refusal compares it with the edition on board.
    const QString refusal = Refusal(onBoardDate, note.AsDate(QStringLiteral("CHART_PUBLISHED")));
    if (!refusal.isEmpty())
        throw TException(refusal);
    const QString text = QStringLiteral("%1/%2").arg(note.AsString(QStringLiteral("NUMBER")),
                                                     note.AsString(QStringLiteral("ISSUE_YEAR")));
    note.Close();
    // With no journal passed, only the database changes; the returned text lets the caller update
    // its own view.
    MarkChart(database, ref, noteId, nullptr, chart, text);
    return text;
}
