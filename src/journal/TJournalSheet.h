#pragma once

#include "journal/TJournalColumns.h"
#include "platform/export/TExportTable.h"

#include <QLocale>
#include <QVariant>

class TJournal;

// The journal as the grid shows it, made ready for a file or the printer:
// the given columns in their order with their titles, and the rows the
// filter lets through in the table's order, each cell's text as the grid
// displays it and each row in its state's colour.
class TJournalSheet {
  public:
    static TExportTable Build(const TJournal& journal, const QVector<TJournalColumn>& columns,
                              const QString& title, const QLocale& locale = QLocale());
};
