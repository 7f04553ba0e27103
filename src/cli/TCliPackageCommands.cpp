/*
 * Puts four handlers into the application's command table and runs them against a package file and
 * the connected database. Info only reads the file and prints its summary lines, a row count per
 * table in TableOrder, then the filter statements. Import loads the file and writes it into the
 * database. Export extracts rows by admiralty, week range and catalogue flag, then saves the file.
 * Issues prints issue data per year or the missing weeks. Each handler parses its arguments and
 * checks the positional count before anything else.
 */
#include "cli/TCliPackageCommands.h"

#include "cli/TCliApplication.h"
#include "cli/TCliArguments.h"
#include "cli/TCliContext.h"
#include "exchange/TJEPackage.h"
#include "exchange/TLoadedIssues.h"
#include "exchange/TMissingWeeks.h"
#include "exchange/TPackageSummary.h"
#include "platform/memtable/TMemTable.h"

void TCliPackageCommands::Register() {
    auto& commands = TCliApplication::Commands();
    // Keys are the full command text, so a two-word name such as "package info" is a single key.
    commands.insert(QStringLiteral("package info"), &TCliPackageCommands::Info);
    commands.insert(QStringLiteral("package import"), &TCliPackageCommands::Import);
    commands.insert(QStringLiteral("package export"), &TCliPackageCommands::Export);
    commands.insert(QStringLiteral("issues"), &TCliPackageCommands::Issues);
}

void TCliPackageCommands::Info(TCliContext& context, const QStringList& arguments) {
    const TCliArguments args(arguments, {});
    args.ExpectPositional(1, QStringLiteral("package info"));
    // Built without a database, unlike Import and Export, so Info never needs a connection.
    TJEPackage package;
    package.LoadFromFile(args.Positional(0, QStringLiteral("FILE")));
    for (const QString& line : TPackageSummary::Lines(package))
        context.Out() << line << '\n';
    for (int kind : TJEPackage::TableOrder())
        context.Out() << TJEPackage::TableName(kind) << ": " << package.Table(kind).RecordCount()
                      << " rows\n";
    // The SQL the import would run, each after an empty line and its caption.
    for (const TPackageSummary::TFilter& filter : TPackageSummary::Filters(package))
        context.Out() << '\n' << filter.Caption.toUpper() << ":\n" << filter.Statement << '\n';
}

void TCliPackageCommands::Import(TCliContext& context, const QStringList& arguments) {
    const TCliArguments args(arguments, {});
    args.ExpectPositional(1, QStringLiteral("package import"));
    TJEPackage package(&context.Connected());
    package.LoadFromFile(args.Positional(0, QStringLiteral("FILE")));
    package.ImportToDataBase();
    context.Out() << "Package successful loaded to database!\n";
}

void TCliPackageCommands::Export(TCliContext& context, const QStringList& arguments) {
    // The second list names options that carry a value and may repeat; the third names plain
    // flags.
    const TCliArguments args(
        arguments, {QStringLiteral("admiralty"), QStringLiteral("from"), QStringLiteral("to")},
        {QStringLiteral("full-catalog")});
    args.ExpectPositional(1, QStringLiteral("package export"));
    int fromWeek = 0, fromYear = 0, toWeek = 0, toYear = 0;
    TCliArguments::ParseWeek(args.Value(QStringLiteral("from")), fromWeek, fromYear);
    TCliArguments::ParseWeek(args.Value(QStringLiteral("to")), toWeek, toYear);
    TJEPackage package(&context.Connected());
    package.ExportAdmiralties() = args.Values(QStringLiteral("admiralty"));
    package.Period().From().SetTimePoint(TWeek(fromWeek), TYear(fromYear));
    package.Period().To().SetTimePoint(TWeek(toWeek), TYear(toYear));
    package.SetExtractFullCatalog(args.Flag(QStringLiteral("full-catalog")));
    package.ExportFromDataBase();
    const QString file = args.Positional(0, QStringLiteral("FILE"));
    package.SaveToFile(file);
    context.Out() << file << ": " << package.TotalRecordCount() << " rows\n";
}

void TCliPackageCommands::Issues(TCliContext& context, const QStringList& arguments) {
    const TCliArguments args(arguments, {QStringLiteral("admiralty")}, {QStringLiteral("missing")});
    args.ExpectPositional(0, QStringLiteral("issues"));
    // With --missing each key from TMissingWeeks is printed as week text, and the return skips the
    // per-year listing below.
    if (args.Flag(QStringLiteral("missing"))) {
        for (int key :
             TMissingWeeks::Load(context.Connected(), args.Value(QStringLiteral("admiralty"))))
            context.Out() << TMissingWeeks::WeekText(key) << '\n';
        return;
    }
    TMemTable table;
    TLoadedIssues::Load(context.Connected(), args.Value(QStringLiteral("admiralty")), table);
    // One line per row: the YEAR and ISSUES columns separated by a tab.
    for (table.First(); !table.Eof(); table.Next())
        context.Out() << table.AsString(QStringLiteral("YEAR")) << '\t'
                      << table.AsString(QStringLiteral("ISSUES")) << '\n';
}
