#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

class TCliContext;
class TRuCatalog;
struct TUdbChart;

// "catalogue listing" and "catalogue import-editions": the catalogue tool's
// commands on the national admiralty's charts.
class TCliCatalogueCommands {
  public:
    static void Register();
    // Loads the listing and runs "Calculate"; prints the new editions.
    static void Listing(TCliContext& context, const QStringList& arguments);
    // Loads the listing, runs "Calculate" and imports the new editions in
    // one transaction; prints the number imported.
    static void ImportEditions(TCliContext& context, const QStringList& arguments);

    // Connects to the catalogue server (--conn STRING, else the settings'
    // string), reads its charts, and updates the withdrawal flags and adds
    // the server's new charts in one transaction (UpdateTerms).
    static void UpdateTermsFromServer(TCliContext& context, const QStringList& arguments);
    // The update with the server's rows in hand; prints one line per changed
    // chart (PREFIX, NUMBER, SUFFIX, TERMINATED as 0/1), then "added: N".
    static void UpdateTerms(TCliContext& context, const QVector<TUdbChart>& rows);

    // The new editions as tab-separated text: a line of the field names,
    // then a line per row in the table's order.
    static QString NewEditionsTsv(TRuCatalog& catalog);

  private:
    // The tool on the connection, its tables open, the listing of the
    // command's one argument loaded and compared with the database.
    static void Calculate(TCliContext& context, const QStringList& arguments,
                          const QString& command, TRuCatalog& catalog);
};
