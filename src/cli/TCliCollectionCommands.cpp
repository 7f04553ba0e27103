/*
 * Registers the three collection commands: list prints each collection's id and caption
 * tab-separated, export writes collection ID to FILE through TCollectionTransfer and reports its
 * caption, import reads FILE into the database. All three open the connection through Connected
 * and reject any option, since none is declared.
 */
#include "cli/TCliCollectionCommands.h"

#include "cli/TCliApplication.h"
#include "cli/TCliArguments.h"
#include "cli/TCliContext.h"
#include "cli/TTsvCell.h"
#include "collection/TCollectionRows.h"
#include "collection/TCollectionTransfer.h"

void TCliCollectionCommands::Register() {
    auto& commands = TCliApplication::Commands();
    commands.insert(QStringLiteral("collection list"), &TCliCollectionCommands::List);
    commands.insert(QStringLiteral("collection export"), &TCliCollectionCommands::Export);
    commands.insert(QStringLiteral("collection import"), &TCliCollectionCommands::Import);
}

void TCliCollectionCommands::List(TCliContext& context, const QStringList& arguments) {
    const TCliArguments args(arguments, {});
    args.ExpectPositional(0, QStringLiteral("collection list"));
    // One output line per collection: the id, a tab, the caption, both passed through
    // TTsvCell::OneLine.
    for (const TCollectionRows::TRow& row : TCollectionRows::List(context.Connected()))
        context.Out() << TTsvCell::OneLine(row.Id) << '\t' << TTsvCell::OneLine(row.Caption)
                      << '\n';
}

void TCliCollectionCommands::Export(TCliContext& context, const QStringList& arguments) {
    const TCliArguments args(arguments, {});
    // Exactly two positionals, the collection ID first, then FILE.
    args.ExpectPositional(2, QStringLiteral("collection export"));
    const TCollectionTransfer::TExported exported =
        TCollectionTransfer::Export(context.Connected(), args.Positional(0, QStringLiteral("ID")),
                                    args.Positional(1, QStringLiteral("FILE")));
    // The caption comes from what Export returns, not from the ID given.
    context.Out() << QStringLiteral("Collection \"%1\" successful exported!").arg(exported.Caption)
                  << '\n';
}

void TCliCollectionCommands::Import(TCliContext& context, const QStringList& arguments) {
    const TCliArguments args(arguments, {});
    args.ExpectPositional(1, QStringLiteral("collection import"));
    // Reports success only if Import returned without throwing.
    TCollectionTransfer::Import(context.Connected(), args.Positional(0, QStringLiteral("FILE")));
    context.Out() << "Collection successful imported!\n";
}
