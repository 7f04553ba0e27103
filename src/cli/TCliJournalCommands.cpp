/*
 * Implements journal, correct, correct-all and chart-record. Journal and CorrectAll read a
 * WEEK/YEAR period from --from and --to and refresh a TJournal for a collection and admiralty;
 * Journal then writes it in one of seven formats, CorrectAll marks the charts it shows as
 * corrected. Correct marks one chart to a note, ChartRecord reads one chart's record as TSV or
 * PDF. Option checks come before Connected, so most wrong usage fails before the connection opens.
 */
#include "cli/TCliJournalCommands.h"

#include "cli/TChartRecordTsv.h"
#include "cli/TCliApplication.h"
#include "cli/TCliArguments.h"
#include "cli/TCliContext.h"
#include "cli/TCliUsageError.h"
#include "cli/TJournalTsv.h"
#include "collection/TPeriod.h"
#include "exchange/TMissingWeeks.h"
#include "journal/TChartRecord.h"
#include "journal/TChartRecordSheet.h"
#include "journal/TCorrectedTo.h"
#include "journal/TJournal.h"

#include "base/TException.h"
#include "collection/TCollectionRows.h"
#include "db/TAdmiraltyList.h"
#include "journal/TJournalColumns.h"
#include "journal/TJournalPrintHeader.h"
#include "journal/TJournalSheet.h"
#include "journal/TSaveAsFormats.h"
#include "platform/os/TAtomicFile.h"
#include "widgets/print/TGridPrinter.h"
#include "widgets/print/TPdfFile.h"

#include <QMap>

namespace {

// Both --from and --to are required exactly once, e.g. --from 5/2016 --to 10/2016; week and year
// are reused for the second.
void ReadPeriod(const TCliArguments& args, TPeriod& period) {
    int week = 0, year = 0;
    TCliArguments::ParseWeek(args.Value(QStringLiteral("from")), week, year);
    period.From().SetTimePoint(TWeek(week), TYear(year));
    TCliArguments::ParseWeek(args.Value(QStringLiteral("to")), week, year);
    period.To().SetTimePoint(TWeek(week), TYear(year));
}

// The formats Journal accepts, tsv being its default; the usage message lists them in this order.
const QStringList kFormats = {QStringLiteral("tsv"), QStringLiteral("txt"), QStringLiteral("html"),
                              QStringLiteral("rtf"), QStringLiteral("xls"), QStringLiteral("xls97"),
                              QStringLiteral("pdf")};

// The tab-separated rows go to standard output, or whole to the file.
void WriteTsv(TCliContext& context, const QString& text, const QString& output) {
    // No --output means standard output.
    if (output.isEmpty()) {
        context.Out() << text;
        return;
    }
    // The whole text is encoded as UTF-8 and handed to TAtomicFile::Save in one write.
    const QByteArray bytes = text.toUtf8();
    TAtomicFile::Save(output, [&](QIODevice& device) { TAtomicFile::WriteAll(device, bytes); });
}

// A linear search over all collections; an unknown id gives an empty caption rather than an error.
QString CollectionCaption(TDatabase& database, const QString& id) {
    for (const TCollectionRows::TRow& row : TCollectionRows::List(database))
        if (row.Id == id)
            return row.Caption;
    return QString();
}

// The admiralty list is opened anew on each call; an unknown id gives an empty caption.
QString AdmiraltyCaption(TDatabase& database, const QString& id) {
    TAdmiraltyList admiralties;
    admiralties.Open(database);
    for (const TAdmiraltyList::Row& row : admiralties.Rows())
        if (row.Id == id)
            return row.Caption;
    return QString();
}

// The printed pages, header lines included, as a PDF file.
void WritePdf(TDatabase& database, const TJournal& journal, const TExportTable& sheet,
              const QString& collection, const QString& admiralty, const TPeriod& period,
              TOrderBy order, const QString& output) {
    // The header names the collection and admiralty by caption and adds the period, the folio
    // filter and the order.
    const QStringList header = TJournalPrintHeader::Lines(
        CollectionCaption(database, collection), AdmiraltyCaption(database, admiralty), period,
        TJournalPrintHeader::FilterFolios(database, collection, admiralty, journal.Table()), order);
    // The sheet's title is passed to TPdfFile::Write alongside the printer.
    TPdfFile::Write(TGridPrinter(sheet, header), sheet.Title, output);
}

} // namespace

void TCliJournalCommands::Register() {
    auto& commands = TCliApplication::Commands();
    commands.insert(QStringLiteral("journal"), &TCliJournalCommands::Journal);
    commands.insert(QStringLiteral("correct"), &TCliJournalCommands::Correct);
    commands.insert(QStringLiteral("correct-all"), &TCliJournalCommands::CorrectAll);
    commands.insert(QStringLiteral("chart-record"), &TCliJournalCommands::ChartRecord);
}

void TCliJournalCommands::Journal(TCliContext& context, const QStringList& arguments) {
    const TCliArguments args(arguments, {QStringLiteral("collection"), QStringLiteral("admiralty"),
                                         QStringLiteral("from"), QStringLiteral("to"),
                                         QStringLiteral("order"), QStringLiteral("filter"),
                                         QStringLiteral("format"), QStringLiteral("output")});
    args.ExpectPositional(0, QStringLiteral("journal"));
    TPeriod period;
    ReadPeriod(args, period);
    const QStringList order = args.Values(QStringLiteral("order"));
    // --order at most once and only chart or folio; absent means chart, as orderBy below shows.
    if (order.size() > 1 || (!order.isEmpty() && order.first() != QStringLiteral("chart") &&
                             order.first() != QStringLiteral("folio")))
        throw TCliUsageError(QStringLiteral("--order is chart or folio"));
    const QStringList formats = args.Values(QStringLiteral("format"));
    const QString format = formats.isEmpty() ? QStringLiteral("tsv") : formats.last();
    // A repeated --format is rejected even when the copies agree.
    if (formats.size() > 1 || !kFormats.contains(format))
        throw TCliUsageError(QStringLiteral("--format is one of ") +
                             kFormats.join(QStringLiteral(", ")));
    const QStringList outputs = args.Values(QStringLiteral("output"));
    const QString output = outputs.isEmpty() ? QString() : outputs.last();
    // Only tsv may go to standard output: --format pdf without --output fails here, before the
    // connection opens.
    if (format != QStringLiteral("tsv") && output.isEmpty())
        throw TCliUsageError(
            QStringLiteral("--format %1 writes a file: give --output FILE").arg(format));
    TJournal journal;
    const QStringList filter = args.Values(QStringLiteral("filter"));
    // The last --filter wins; it is set on the journal's table before Refresh fills it.
    if (!filter.isEmpty()) {
        journal.Table().SetFilter(filter.last());
        journal.Table().SetFiltered(true);
    }
    // Opened only after every option check above has passed.
    TDatabase& database = context.Connected();
    // Read after the connection opened, so a missing --collection or --admiralty fails with it
    // open.
    const QString collection = args.Value(QStringLiteral("collection"));
    const QString admiralty = args.Value(QStringLiteral("admiralty"));
    const TOrderBy orderBy = !order.isEmpty() && order.first() == QStringLiteral("folio")
                                 ? TOrderBy::obFolio
                                 : TOrderBy::obChart;
    journal.Refresh(database, collection, admiralty, period, orderBy);
    // Weeks of the period without a loaded issue are warned of, as the main
    // window's status bar does; the journal itself goes on.
    const QString missing = TMissingWeeks::Warning(
        TMissingWeeks::InPeriod(TMissingWeeks::Load(database, admiralty), period));
    // On standard error, so the TSV on standard output holds journal rows only.
    if (!missing.isEmpty())
        context.Err() << missing << '\n';
    // TSV is written from the journal itself; the sheet below is built only for the other six
    // formats.
    if (format == QStringLiteral("tsv")) {
        WriteTsv(context, TJournalTsv::Text(journal), output);
        return;
    }
    // The default visible columns, titled with the collection's caption.
    const TExportTable sheet = TJournalSheet::Build(journal, TJournalColumns::VisibleDefaults(),
                                                    CollectionCaption(database, collection));
    if (format == QStringLiteral("pdf")) {
        WritePdf(database, journal, sheet, collection, admiralty, period, orderBy, output);
        return;
    }
    // The five remaining formats; format was checked against kFormats and tsv and pdf returned
    // earlier, so value() finds each.
    const QMap<QString, TSaveAsFormats::TFormat> files = {
        {QStringLiteral("txt"), TSaveAsFormats::TFormat::Text},
        {QStringLiteral("html"), TSaveAsFormats::TFormat::Html},
        {QStringLiteral("rtf"), TSaveAsFormats::TFormat::Rtf},
        {QStringLiteral("xls"), TSaveAsFormats::TFormat::Xls},
        {QStringLiteral("xls97"), TSaveAsFormats::TFormat::Xls97}};
    TSaveAsFormats::Write(sheet, files.value(format), output);
}

void TCliJournalCommands::Correct(TCliContext& context, const QStringList& arguments) {
    const TCliArguments args(
        arguments, {QStringLiteral("collection"), QStringLiteral("chart"), QStringLiteral("note")});
    args.ExpectPositional(0, QStringLiteral("correct"));
    // --collection, --chart and --note are each required once; the returned text is what the chart
    // was corrected to.
    const QString text = TCorrectedTo::MarkChartToNote(
        context.Connected(), args.Value(QStringLiteral("collection")),
        args.Value(QStringLiteral("chart")), args.Value(QStringLiteral("note")));
    // The chart as given on the command line, then the text MarkChartToNote returned.
    context.Out() << args.Value(QStringLiteral("chart")) << " corrected to " << text << '\n';
}

void TCliJournalCommands::CorrectAll(TCliContext& context, const QStringList& arguments) {
    const TCliArguments args(arguments, {QStringLiteral("collection"), QStringLiteral("admiralty"),
                                         QStringLiteral("from"), QStringLiteral("to")});
    args.ExpectPositional(0, QStringLiteral("correct-all"));
    TPeriod period;
    ReadPeriod(args, period);
    TJournal journal;
    TDatabase& database = context.Connected();
    const QString collection = args.Value(QStringLiteral("collection"));
    // Ordered by chart; --admiralty is read here, after the connection opened.
    journal.Refresh(database, collection, args.Value(QStringLiteral("admiralty")), period,
                    TOrderBy::obChart);
    // The charts are chosen from the refreshed table before AutoCorrect runs; their count is what
    // is printed.
    const QStringList charts = TCorrectedTo::ChartsToCorrect(journal.Table());
    TCorrectedTo::AutoCorrect(database, collection, charts, &journal.Table());
    context.Out() << charts.size() << '\n';
}

void TCliJournalCommands::ChartRecord(TCliContext& context, const QStringList& arguments) {
    const TCliArguments args(arguments, {QStringLiteral("collection"), QStringLiteral("chart"),
                                         QStringLiteral("format"), QStringLiteral("output")});
    args.ExpectPositional(0, QStringLiteral("chart-record"));
    const QStringList formats = args.Values(QStringLiteral("format"));
    const QString format = formats.isEmpty() ? QStringLiteral("tsv") : formats.last();
    // Only tsv and pdf, at most one --format.
    if (formats.size() > 1 || (format != QStringLiteral("tsv") && format != QStringLiteral("pdf")))
        throw TCliUsageError(QStringLiteral("--format is tsv or pdf"));
    const QStringList outputs = args.Values(QStringLiteral("output"));
    const QString output = outputs.isEmpty() ? QString() : outputs.last();
    // Without --output, only tsv can be written, to standard output.
    if (format == QStringLiteral("pdf") && output.isEmpty())
        throw TCliUsageError(QStringLiteral("--format pdf writes a file: give --output FILE"));
    const QString collection = args.Value(QStringLiteral("collection"));
    const QString chart = args.Value(QStringLiteral("chart"));
    // Read after the usage checks, so they fail before the connection opens.
    const TChartRecord record = TChartRecord::Read(context.Connected(), collection, chart);
    if (format == QStringLiteral("tsv")) {
        WriteTsv(context, TChartRecordTsv::Text(record), output);
        return;
    }
    // The record is filled into a table, built into a sheet with header lines dated today, and
    // printed portrait under the chart number.
    TMemTable table;
    TChartRecordSheet::Fill(record, table);
    TPdfFile::Write(TGridPrinter(TChartRecordSheet::Build(record, table),
                                 TChartRecordSheet::HeaderLines(record, QDate::currentDate())),
                    record.ChartNumber, output, QPageLayout::Portrait);
}
