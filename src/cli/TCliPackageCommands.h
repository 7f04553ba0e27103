/*
 * Static handlers for the package and issues commands, each taking the shared CLI context and its
 * argument list; Register enters them in the application's command table.
 */
#pragma once

#include <QStringList>

class TCliContext;

// "package info", "package import", "package export" and "issues".
class TCliPackageCommands {
  public:
    static void Register();
    static void Info(TCliContext& context, const QStringList& arguments);
    static void Import(TCliContext& context, const QStringList& arguments);
    static void Export(TCliContext& context, const QStringList& arguments);
    static void Issues(TCliContext& context, const QStringList& arguments);
};
