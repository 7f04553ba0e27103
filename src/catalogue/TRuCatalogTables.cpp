/*
 * Defines the columns of the catalogue tool's three local tables, and the grid captions for two of
 * them. Each Define method closes the table and clears its field definitions before adding fields,
 * so calling it again replaces the layout instead of extending it. The caller opens the table
 * afterwards. The new-editions table repeats the listing's four chart and folio columns and its
 * PUBLISHED, and adds CHART_ID and CHART. The text widths come from the constants in the class.
 */
#include "catalogue/TRuCatalogTables.h"

#include "platform/memtable/TMemTable.h"

void TRuCatalogTables::DefineCatalog(TMemTable& table) {
    table.Close();
    table.ClearFieldDefs();
    table.AddFieldDef(QStringLiteral("CHART_NUMBER"), ftInteger);
    table.AddFieldDef(QStringLiteral("CHART_SUFFIX"), ftString, kChartSuffixSize);
    table.AddFieldDef(QStringLiteral("FOLIO_NUMBER"), ftInteger);
    table.AddFieldDef(QStringLiteral("FOLIO_SUFFIX"), ftString, kFolioSuffixSize);
    table.AddFieldDef(QStringLiteral("PUBLISHED"), ftDate);
}

// The captions are keyed by field name and listed here in field order; NewEditionsCaptions instead
// follows the grid, with CHART first.
QVector<TFieldCaption> TRuCatalogTables::CatalogCaptions() {
    return {{QStringLiteral("CHART_NUMBER"), QStringLiteral("Chart No")},
            {QStringLiteral("CHART_SUFFIX"), QStringLiteral("Chart Suffix")},
            {QStringLiteral("FOLIO_NUMBER"), QStringLiteral("Folio No")},
            {QStringLiteral("FOLIO_SUFFIX"), QStringLiteral("Folio Suffix")},
            {QStringLiteral("PUBLISHED"), QStringLiteral("Publication date")}};
}

void TRuCatalogTables::DefineNewEditions(TMemTable& table) {
    table.Close();
    table.ClearFieldDefs();
    table.AddFieldDef(QStringLiteral("CHART_NUMBER"), ftInteger);
    table.AddFieldDef(QStringLiteral("CHART_SUFFIX"), ftString, kChartSuffixSize);
    table.AddFieldDef(QStringLiteral("FOLIO_NUMBER"), ftInteger);
    table.AddFieldDef(QStringLiteral("FOLIO_SUFFIX"), ftString, kFolioSuffixSize);
    table.AddFieldDef(QStringLiteral("CHART_ID"), ftString, kChartIdSize);
    table.AddFieldDef(QStringLiteral("PUBLISHED"), ftDate);
    // CHART is text, not an integer, because SetNewEditionChart stores the chart's NUMBER
    // converted to a string, or null.
    table.AddFieldDef(QStringLiteral("CHART"), ftString, kChartSize);
}

// In the order of the grid's columns.
QVector<TFieldCaption> TRuCatalogTables::NewEditionsCaptions() {
    return {{QStringLiteral("CHART"), QStringLiteral("Chart No")},
            {QStringLiteral("PUBLISHED"), QStringLiteral("Publication date")},
            {QStringLiteral("CHART_ID"), QStringLiteral("Chart ID")},
            {QStringLiteral("CHART_NUMBER"), QStringLiteral("Human chart No")},
            {QStringLiteral("CHART_SUFFIX"), QStringLiteral("Human chart num")},
            {QStringLiteral("FOLIO_NUMBER"), QStringLiteral("Human folio No")},
            {QStringLiteral("FOLIO_SUFFIX"), QStringLiteral("Humna folio suffix")}};
}

void TRuCatalogTables::DefineTerms(TMemTable& table) {
    table.Close();
    table.ClearFieldDefs();
    // ListChange copies PREFIX, NUMBER and SUFFIX by name from dsDBCatalog, so these names must
    // match that table's columns.
    table.AddFieldDef(QStringLiteral("PREFIX"), ftString, kTermsTextSize);
    table.AddFieldDef(QStringLiteral("NUMBER"), ftInteger);
    table.AddFieldDef(QStringLiteral("SUFFIX"), ftString, kTermsTextSize);
    // Holds the flag value written to the database for that chart, which is the server's OLD.
    table.AddFieldDef(QStringLiteral("TERMINATED"), ftBoolean);
}
