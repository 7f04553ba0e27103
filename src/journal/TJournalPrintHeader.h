#pragma once

#include "journal/TOrderBy.h"

#include <QStringList>

class TDatabase;
class TMemTable;
class TPeriod;

// The lines printed above the journal: what collection, admiralty, period,
// folios and order the pages show.
class TJournalPrintHeader {
  public:
    // folios: the journal filter's folios, each as number and suffix, in
    // ascending order; empty when the filter names none.
    static QStringList Lines(const QString& collectionCaption, const QString& admiraltyCaption,
                             const TPeriod& period, const QStringList& folios, TOrderBy order);
    // The folios of the filter applied to the journal table, decoded for the
    // collection and the admiralty as the filter dialog decodes them; none
    // while filtering is off or the text is empty.
    static QStringList FilterFolios(TDatabase& database, const QString& collection,
                                    const QString& admiralty, const TMemTable& journal);
};
