#pragma once

#include "journal/TChartRecord.h"
#include "journal/TJournalColumns.h"
#include "journal/TJournalState.h"
#include "platform/export/TExportTable.h"

#include <QLocale>
#include <QStringList>

class TMemTable;

// A chart's correction record as the window shows it and the pages print
// it: one table row per notice, current part first, a divider row before the
// notices of earlier editions, the corrected-to notice's row highlighted.
class TChartRecordSheet {
  public:
    // PART of the divider row; the rows of notices hold "current" or
    // "earlier".
    static inline const QString kDivider = QStringLiteral("divider");
    static inline const QString kDividerText = QStringLiteral("Earlier editions");

    static void DefineFields(TMemTable& table);
    // Replaces the table's rows with the record's.
    static void Fill(const TChartRecord& record, TMemTable& table);
    static QVector<TJournalColumn> Columns();
    // The background of a row of the table (visible record number): the
    // corrected-to notice in the journal's green, the divider grey, the rest
    // white.
    static TRgb ColorOf(const TMemTable& table, int recNo);
    // The table's rows in the columns' order, as printed and saved.
    static TExportTable Build(const TChartRecord& record, const TMemTable& table,
                              const QLocale& locale = QLocale());
    // The lines printed above the rows: collection, chart, title, edition on
    // board, corrected-to notice and the day printed.
    static QStringList HeaderLines(const TChartRecord& record, const QDate& printed);
};
