/*
 * Handlers for printing the journal and for marking charts as corrected. Journal checks its
 * options, reads the period, sets an optional filter on the journal table before refreshing it
 * from the connected database, and writes the table as tab-separated text to the output stream or
 * to a file. Correct marks one chart of a collection as corrected to a notice. CorrectAll
 * refreshes the journal for a period in chart order, takes the charts it finds needing correction,
 * corrects them all and prints their count.
 */
#include "cli/TJournalCommands.h"

#include "base/EError.h"
#include "cli/TCliApplication.h"
#include "cli/TCliArguments.h"
#include "cli/TCliContext.h"
#include "cli/TCliUsageError.h"
#include "cli/TJournalTsv.h"
#include "collection/TPeriod.h"
#include "journal/TCorrectedTo.h"
#include "journal/TJournal.h"

#include <QFile>

namespace {

// Fills the period's start from --from and its end from --to, reusing one week and year pair for
// both ends.
void ReadPeriod(const TCliArguments& args, TPeriod& period) {
    int week = 0, year = 0;
    TCliArguments::ParseWeek(args.Value(QStringLiteral("from")), week, year);
    period.From().SetTimePoint(TWeek(week), TYear(year));
    TCliArguments::ParseWeek(args.Value(QStringLiteral("to")), week, year);
    period.To().SetTimePoint(TWeek(week), TYear(year));
}

// An empty output name writes to the context's output stream; otherwise the file is created or
// truncated, and a failed open or write throws EError of kind EFCreateError carrying the file's
// error text.
void Write(TCliContext& context, const QString& text, const QString& output) {
    if (output.isEmpty()) {
        context.Out() << text;
        return;
    }
    QFile file(output);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text.toUtf8()) < 0)
        throw EError(
            QStringLiteral("Cannot create file \"%1\". %2").arg(output, file.errorString()),
            QStringLiteral("EFCreateError"));
}

} // namespace

void TJournalCommands::Register() {
    auto& commands = TCliApplication::Commands();
    commands.insert(QStringLiteral("journal"), &TJournalCommands::Journal);
    commands.insert(QStringLiteral("correct"), &TJournalCommands::Correct);
    commands.insert(QStringLiteral("correct-all"), &TJournalCommands::CorrectAll);
}

void TJournalCommands::Journal(TCliContext& context, const QStringList& arguments) {
    const TCliArguments args(arguments, {QStringLiteral("collection"), QStringLiteral("admiralty"),
                                         QStringLiteral("from"), QStringLiteral("to"),
                                         QStringLiteral("order"), QStringLiteral("filter"),
                                         QStringLiteral("format"), QStringLiteral("output")});
    args.ExpectPositional(0, QStringLiteral("journal"));
    TPeriod period;
    ReadPeriod(args, period);
    const QStringList order = args.Values(QStringLiteral("order"));
    // At most one --order, and only chart or folio: giving --order twice, even with the same
    // value, is a usage error.
    if (order.size() > 1 || (!order.isEmpty() && order.first() != QStringLiteral("chart") &&
                             order.first() != QStringLiteral("folio")))
        throw TCliUsageError(QStringLiteral("--order is chart or folio"));
    const QStringList format = args.Values(QStringLiteral("format"));
    if (format.size() > 1 || (!format.isEmpty() && format.first() != QStringLiteral("tsv")))
        throw TCliUsageError(QStringLiteral("--format: this version writes tsv"));
    const QStringList output = args.Values(QStringLiteral("output"));
    TJournal journal;
    const QStringList filter = args.Values(QStringLiteral("filter"));
    // The last --filter wins; it is set on the table before Refresh fills it.
    if (!filter.isEmpty()) {
        journal.Table().SetFilter(filter.last());
        journal.Table().SetFiltered(true);
    }
    // Without --order the journal is sorted by chart.
    journal.Refresh(context.Connected(), args.Value(QStringLiteral("collection")),
                    args.Value(QStringLiteral("admiralty")), period,
                    !order.isEmpty() && order.first() == QStringLiteral("folio")
                        ? TOrderBy::obFolio
                        : TOrderBy::obChart);
    // The last --output wins; without it the text goes to the output stream.
    Write(context, TJournalTsv::Text(journal), output.isEmpty() ? QString() : output.last());
}

void TJournalCommands::Correct(TCliContext& context, const QStringList& arguments) {
    const TCliArguments args(
        arguments, {QStringLiteral("collection"), QStringLiteral("chart"), QStringLiteral("note")});
    args.ExpectPositional(0, QStringLiteral("correct"));
    const QString text = TCorrectedTo::MarkChartToNote(
        context.Connected(), args.Value(QStringLiteral("collection")),
        args.Value(QStringLiteral("chart")), args.Value(QStringLiteral("note")));
    context.Out() << args.Value(QStringLiteral("chart")) << " corrected to " << text << '\n';
}

void TJournalCommands::CorrectAll(TCliContext& context, const QStringList& arguments) {
    const TCliArguments args(arguments, {QStringLiteral("collection"), QStringLiteral("admiralty"),
                                         QStringLiteral("from"), QStringLiteral("to")});
    args.ExpectPositional(0, QStringLiteral("correct-all"));
    TPeriod period;
    ReadPeriod(args, period);
    TJournal journal;
    TDatabase& database = context.Connected();
    const QString collection = args.Value(QStringLiteral("collection"));
    journal.Refresh(database, collection, args.Value(QStringLiteral("admiralty")), period,
                    TOrderBy::obChart);
    // The charts are taken from the freshly refreshed table, and that same table goes to
    // AutoCorrect; the printed number is how many charts were chosen.
    const QStringList charts = TCorrectedTo::ChartsToCorrect(journal.Table());
    TCorrectedTo::AutoCorrect(database, collection, charts, &journal.Table());
    context.Out() << charts.size() << '\n';
}
