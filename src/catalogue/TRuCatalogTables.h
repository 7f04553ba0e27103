#pragma once

#include "catalogue/TFieldCaption.h"

#include <QVector>

class TMemTable;

// The fields of the catalogue tool's own in-memory tables, and the titles
// its grids show them under.
class TRuCatalogTables {
  public:
    // The loaded listing: CHART_NUMBER, CHART_SUFFIX, FOLIO_NUMBER,
    // FOLIO_SUFFIX, PUBLISHED.
    static void DefineCatalog(TMemTable& table);
    static QVector<TFieldCaption> CatalogCaptions();
    // The editions found missing: the listing's fields, CHART_ID, PUBLISHED
    // and CHART (the NUMBER of the chart CHART_ID names).
    static void DefineNewEditions(TMemTable& table);
    static QVector<TFieldCaption> NewEditionsCaptions();
    // The charts whose withdrawal flag changed: PREFIX, NUMBER, SUFFIX,
    // TERMINATED.
    static void DefineTerms(TMemTable& table);

    // Text widths.
    static constexpr int kChartSuffixSize = 15;
    static constexpr int kFolioSuffixSize = 4;
    static constexpr int kChartIdSize = 20;
    static constexpr int kChartSize = 40;
    static constexpr int kTermsTextSize = 20;
};
