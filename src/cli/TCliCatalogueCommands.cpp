/*
 * Registers three catalogue commands. Listing and ImportEditions share Calculate, which opens
 * TRuCatalog on the connected database, loads the FILE listing and computes the new editions;
 * Listing then prints them as tab-separated text and ImportEditions prints what ImportNewEditions
 * returns. UpdateTermsFromServer reads the charts from TUdbServer, disconnects, and hands the rows
 * to UpdateTerms, which prints the terms table and the count of charts added.
 */
#include "cli/TCliCatalogueCommands.h"

#include "catalogue/TRuCatalog.h"
#include "catalogue/TUdbServer.h"
#include "cli/TCliApplication.h"
#include "cli/TCliArguments.h"
#include "cli/TCliContext.h"
#include "cli/TTsvCell.h"
#include "platform/memtable/TMemTable.h"

namespace {

// Column order and header line of NewEditionsTsv; each name is looked up in the table by
// FieldIndex.
const QStringList kNewEditionFields = {
    QStringLiteral("CHART_NUMBER"), QStringLiteral("CHART_SUFFIX"), QStringLiteral("FOLIO_NUMBER"),
    QStringLiteral("FOLIO_SUFFIX"), QStringLiteral("CHART_ID"),     QStringLiteral("PUBLISHED")};

} // namespace

void TCliCatalogueCommands::Register() {
    auto& commands = TCliApplication::Commands();
    commands.insert(QStringLiteral("catalogue listing"), &TCliCatalogueCommands::Listing);
    commands.insert(QStringLiteral("catalogue import-editions"),
                    &TCliCatalogueCommands::ImportEditions);
    commands.insert(QStringLiteral("catalogue update-terms"),
                    &TCliCatalogueCommands::UpdateTermsFromServer);
}

void TCliCatalogueCommands::Calculate(TCliContext& context, const QStringList& arguments,
                                      const QString& command, TRuCatalog& catalog) {
    const TCliArguments args(arguments, {});
    args.ExpectPositional(1, command);
    // Connected() opens the connection and installs the interrupt handlers before any catalogue
    // work starts.
    catalog.SetDataBase(&context.Connected());
    catalog.SetShowMessages(false);
    catalog.Open();
    // The one positional argument, already checked by ExpectPositional, is the listing file.
    catalog.LoadCatalog(args.Positional(0, QStringLiteral("FILE")));
    catalog.CalcNewEditions();
}

void TCliCatalogueCommands::Listing(TCliContext& context, const QStringList& arguments) {
    TRuCatalog catalog;
    Calculate(context, arguments, QStringLiteral("catalogue listing"), catalog);
    context.Out() << NewEditionsTsv(catalog);
}

void TCliCatalogueCommands::ImportEditions(TCliContext& context, const QStringList& arguments) {
    TRuCatalog catalog;
    Calculate(context, arguments, QStringLiteral("catalogue import-editions"), catalog);
    context.Out() << catalog.ImportNewEditions() << '\n';
}

void TCliCatalogueCommands::UpdateTermsFromServer(TCliContext& context,
                                                  const QStringList& arguments) {
    // The parser accepts --conn repeatedly; the last one given wins, and none falls back to the
    // settings' string.
    const TCliArguments args(arguments, {QStringLiteral("conn")});
    args.ExpectPositional(0, QStringLiteral("catalogue update-terms"));
    const QStringList given = args.Values(QStringLiteral("conn"));
    TUdbServer server;
    server.Connect(given.isEmpty() ? context.UDBConnString() : given.last());
    const QVector<TUdbChart> rows = server.FetchCharts();
    // The server is left before UpdateTerms, so its connection is not held during the database
    // update.
    server.Disconnect();
    UpdateTerms(context, rows);
}

void TCliCatalogueCommands::UpdateTerms(TCliContext& context, const QVector<TUdbChart>& rows) {
    TRuCatalog catalog;
    catalog.SetDataBase(&context.Connected());
    catalog.SetShowMessages(false);
    catalog.Open();
    const int added = catalog.UpdateTerminations(rows);
    const TMemTable& terms = catalog.mtbTermsEh();
    // Every field of every row of mtbTermsEh, in field-definition order and with no header line,
    // unlike NewEditionsTsv.
    for (int row = 0; row < terms.RecordCount(); ++row) {
        QStringList cells;
        for (int field = 0; field < terms.FieldDefCount(); ++field)
            cells << TTsvCell::Text(terms.FieldDef(field), terms.RecordValue(row, field));
        context.Out() << cells.join(QLatin1Char('\t')) << '\n';
    }
    context.Out() << "added: " << added << '\n';
}

QString TCliCatalogueCommands::NewEditionsTsv(TRuCatalog& catalog) {
    const TMemTable& table = catalog.dsNewEditions();
    QString text = kNewEditionFields.join(QLatin1Char('\t')) + QLatin1Char('\n');
    for (int row = 0; row < table.RecordCount(); ++row) {
        QStringList cells;
        for (const QString& field : kNewEditionFields) {
            // Looked up by name, so the cells follow kNewEditionFields rather than the table's own
            // field order.
            const int index = table.FieldIndex(field);
            cells << TTsvCell::Text(table.FieldDef(index), table.RecordValue(row, index));
        }
        text += cells.join(QLatin1Char('\t')) + QLatin1Char('\n');
    }
    return text;
}
