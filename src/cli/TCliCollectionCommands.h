/*
 * Static entry points of the collection commands, which Register adds to
 * TCliApplication::Commands() under their names.
 */
#pragma once

#include <QStringList>

class TCliContext;

// "collection list", "collection export" and "collection import".
class TCliCollectionCommands {
  public:
    static void Register();
    static void List(TCliContext& context, const QStringList& arguments);
    static void Export(TCliContext& context, const QStringList& arguments);
    static void Import(TCliContext& context, const QStringList& arguments);
};
