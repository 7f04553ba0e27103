// bench_journal: times the journal for one year and for eleven years against
// references measured in the same run, in alternating order:
//   - the reference statement (the journal statement in its original form),
//     fetched through the SQL layer, every column read;
//   - the journal statement fetched the same way;
//   - the journal refresh (fetch, value hook, sort), the companion's path;
//   - a plain join of the rows the statement groups, fetched the same way
//     (the faster of two forms).
// Before timing, the journal statement's rows are checked against the
// reference statement's, value for value.
//   bench_journal DATABASE [YEAR] [CHARTS] [RUNS]
// The one-year period is weeks 1 to 53 of YEAR (default 2020), the
// eleven-year one from YEAR-5 to YEAR+5. The database holds generated data
// (vendra-generate, then vendra-cli package import); a collection of CHARTS
// charts (default 1500) is made once under the identifier BENCH-<CHARTS>.
// RUNS (default 5) timed runs per period follow one warm-up run.
#include "TBenchFigures.h"
#include "TDemoCollection.h"
#include "TReferenceJournalStatement.h"

#include "collection/TPeriod.h"
#include "diag/TExceptionInfo.h"
#include "journal/TJournal.h"
#include "platform/sql/TDatabase.h"
#include "platform/sql/TQuery.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

// The rows the journal statement groups, joined without grouping, list or
// edition lookup. Two forms: the engine plans each period better with one of
// them, and the faster one is the reference. The second finds a link's
// collection reference by the chart's index alone.
const char* const kPlainJoin =
    "SELECT CR.CHART, CR.ID, CR.EDITION, CR.CORRECTED_TO, C.NUMBER, C.SUFFIX, C.CAPTION, "
    "F.NUMBER, F.SUFFIX, F.CAPTION, I.\"YEAR\", I.NUMBER, N.NUMBER, R.ID "
    "FROM COLLECTION_REFS CR JOIN CHARTS C ON C.ID = CR.CHART "
    "JOIN FOLIOS F ON F.ID = C.FOLIO "
    "JOIN NOTE_REFS R ON R.CHART = CR.CHART JOIN NOTES N ON N.ID = R.NOTE "
    "JOIN ISSUES I ON I.ID = N.ISSUE "
    "WHERE CR.COLLECTION%1 = :COLLECTION AND F.ADMIRALTY = :ADMIRALTY_ID "
    "AND (I.\"YEAR\"*100+I.NUMBER) BETWEEN (:FROM_YEAR*100+:FROM_NUM) AND (:TO_YEAR*100+:TO_NUM)";

QString PlainJoin(bool byChartIndex) {
    return QString::fromLatin1(kPlainJoin).arg(byChartIndex ? QStringLiteral("||''") : QString());
}

struct TRange {
    QString Name;
    int FromYear;
    int ToYear;
};

struct TSubject {
    QString Name;
    std::function<int()> Run; // returns the rows it fetched
    QVector<double> Seconds;
};

void SetParams(TQuery& query, const QString& collection, const QString& admiralty,
               const TRange& range) {
    query.SetParam("COLLECTION", collection);
    query.SetParam("ADMIRALTY_ID", admiralty);
    query.SetParam("FROM_NUM", 1);
    query.SetParam("FROM_YEAR", range.FromYear);
    query.SetParam("TO_NUM", 53);
    query.SetParam("TO_YEAR", range.ToYear);
}

// Every row of a statement, each value read; the rows as text when asked.
int Fetch(TDatabase& database, const QString& sql, const QString& collection,
          const QString& admiralty, const TRange& range, QStringList* rows = nullptr) {
    TQuery query(database, database.ReadTransaction(), sql);
    SetParams(query, collection, admiralty, range);
    int fetched = 0;
    for (query.ExecQuery(); !query.Eof(); query.Next()) {
        QStringList cells;
        for (int c = 0; c < query.FieldCount(); ++c) {
            if (TJournal::IsLongListColumn(query.FieldDef(c).Name))
                continue;
            const QVariant value = TJournal::StatementValue(query, c);
            if (rows)
                cells << (value.isNull() ? QStringLiteral("<null>") : value.toString());
        }
        if (rows)
            rows->append(cells.join(QLatin1Char('\t')));
        ++fetched;
    }
    return fetched;
}

int RefreshJournal(TDatabase& database, const QString& collection, const QString& admiralty,
                   const TRange& range) {
    TJournal journal;
    TPeriod period;
    period.From().SetTimePoint(1, TYear(range.FromYear));
    period.To().SetTimePoint(53, TYear(range.ToYear));
    journal.Refresh(database, collection, admiralty, period, TOrderBy::obChart);
    return journal.Table().RecordCount();
}

// Rows of the journal statement that differ from the reference statement's.
int DifferingRows(TDatabase& database, const QString& collection, const QString& admiralty,
                  const TRange& range, int& rows) {
    QStringList reference, rewritten;
    Fetch(database, TReferenceJournalStatement::Text(), collection, admiralty, range, &reference);
    Fetch(database, TJournal::Statement(), collection, admiralty, range, &rewritten);
    rows = int(reference.size());
    int differing = int(qAbs(reference.size() - rewritten.size()));
    for (int r = 0; r < qMin(reference.size(), rewritten.size()); ++r)
        differing += reference.at(r) != rewritten.at(r) ? 1 : 0;
    return differing;
}

void MeasureRange(TDatabase& database, const QString& collection, const QString& admiralty,
                  const TRange& range, int runs) {
    int rows = 0;
    const int differing = DifferingRows(database, collection, admiralty, range, rows);
    std::printf("%s (1/%d..53/%d): %d journal rows; rows differing from the reference "
                "statement's: %d\n",
                qPrintable(range.Name), range.FromYear, range.ToYear, rows, differing);
    QVector<TSubject> subjects{
        {"reference statement",
         [&] {
             return Fetch(database, TReferenceJournalStatement::Text(), collection, admiralty,
                          range);
         },
         {}},
        {"journal statement",
         [&] { return Fetch(database, TJournal::Statement(), collection, admiralty, range); },
         {}},
        {"journal refresh",
         [&] { return RefreshJournal(database, collection, admiralty, range); },
         {}},
        {"plain join",
         [&] { return Fetch(database, PlainJoin(false), collection, admiralty, range); },
         {}},
        {"plain join, chart index",
         [&] { return Fetch(database, PlainJoin(true), collection, admiralty, range); },
         {}}};
    for (int run = 0; run <= runs; ++run) {
        // Alternate: each run starts with the next subject.
        for (int k = 0; k < subjects.size(); ++k) {
            TSubject& subject = subjects[(run + k) % subjects.size()];
            QElapsedTimer timer;
            timer.start();
            subject.Run();
            if (run > 0) // the first run warms the engine's cache
                subject.Seconds << timer.nsecsElapsed() / 1e9;
        }
    }
    for (const TSubject& subject : subjects)
        std::printf("  %-20s median %.3f s of %d runs\n", qPrintable(subject.Name),
                    TBenchFigures::Median(subject.Seconds), int(subject.Seconds.size()));
    const double reference = TBenchFigures::Median(subjects.at(0).Seconds);
    const double statement = TBenchFigures::Median(subjects.at(1).Seconds);
    const double journal = TBenchFigures::Median(subjects.at(2).Seconds);
    const double plain = qMin(TBenchFigures::Median(subjects.at(3).Seconds),
                              TBenchFigures::Median(subjects.at(4).Seconds));
    TBenchFigures::Print(QStringLiteral("journal statement, %1").arg(range.Name), statement,
                         QStringLiteral("prescribed statement"), reference, "0.8");
    TBenchFigures::Print(QStringLiteral("journal, %1, companion").arg(range.Name), journal,
                         QStringLiteral("prescribed statement"), reference, "0.8");
    TBenchFigures::Print(
        QStringLiteral("journal statement, %1, against a plain join").arg(range.Name), statement,
        QStringLiteral("plain join"), plain, "-");
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "Usage: bench_journal DATABASE [YEAR] [CHARTS] [RUNS]\n");
        return 2;
    }
    const int year = args.size() > 2 ? args.at(2).toInt() : 2020;
    const int charts = args.size() > 3 ? args.at(3).toInt() : 1500;
    const int runs = args.size() > 4 ? qMax(1, args.at(4).toInt()) : 5;
    const QString collection = QStringLiteral("BENCH-%1").arg(charts);
    const QString admiralty = QStringLiteral("UKHO");
    try {
        TDatabase database;
        database.DBName = args.at(1);
        database.RoleName = "SYSDBA";
        database.Password = "quillfern";
        // A database on a server ("host/port:path") needs the server's login.
        if (qEnvironmentVariableIsSet("ISC_USER"))
            database.UserName = qEnvironmentVariable("ISC_USER");
        if (qEnvironmentVariableIsSet("ISC_PASSWORD"))
            database.Password = qEnvironmentVariable("ISC_PASSWORD");
        database.Open();
        TQuery exists(database, database.ReadTransaction(),
                      "SELECT COUNT(*) FROM COLLECTION_REFS WHERE COLLECTION = :ID");
        exists.SetParam("ID", collection);
        if (exists.ExecScalar().toInt() == 0)
            TDemoCollection::Create(database, admiralty, charts, collection, collection);
        exists.SetParam("ID", collection);
        std::printf("collection %s: %d charts on board\n", qPrintable(collection),
                    exists.ExecScalar().toInt());
        MeasureRange(database, collection, admiralty, {QStringLiteral("1 year"), year, year}, runs);
        MeasureRange(database, collection, admiralty,
                     {QStringLiteral("11 years"), year - 5, year + 5}, runs);
        return 0;
    } catch (...) {
        std::fprintf(stderr, "%s\n",
                     qPrintable(TExceptionInfo(std::current_exception()).Message()));
        return 1;
    }
}
