/*
 * Builds the seven text lines printed above the journal, and decodes the table's filter text into
 * folio numbers through TJournalFilter.
 */
#include "journal/TJournalPrintHeader.h"

#include "base/TFormat.h"
#include "collection/TJournalFilter.h"
#include "collection/TPeriod.h"
#include "platform/memtable/TMemTable.h"

QStringList TJournalPrintHeader::Lines(const QString& collectionCaption,
                                       const QString& admiraltyCaption, const TPeriod& period,
                                       const QStringList& folios, TOrderBy order) {
    // The lines come in a fixed order, and the NtM type and result lines are constant. The period
    // prints week/year pairs, so week 5 of 2023 to week 10 of 2023 prints 5/2023 and 10/2023.
    // obChart prints Chart No; any other order prints Folio No.
    return {QStringLiteral("Collection: ") + collectionCaption,
            QStringLiteral("Admiralty: ") + admiraltyCaption,
            TFormat::Format(QStringLiteral("Period: form %d/%d to %d/%d"),
                            {int(period.From().Week()), int(period.From().Year()),
                             int(period.To().Week()), int(period.To().Year())}),
            QStringLiteral("NTM type: All"),
            folios.isEmpty() ? QStringLiteral("Folios: All")
                             : QStringLiteral("Folios: ") + folios.join(QStringLiteral(", ")),
            QStringLiteral("Result: Seq. notice (cumulative)"),
            order == TOrderBy::obChart ? QStringLiteral("Sort by: Chart No")
                                       : QStringLiteral("Sort by: Folio No")};
}

QStringList TJournalPrintHeader::FilterFolios(TDatabase& database, const QString& collection,
                                              const QString& admiralty, const TMemTable& journal) {
    // Filter text counts only while the table is filtered; text that is blank after trimming
    // returns no folios without building a filter.
    const QString text = journal.Filtered() ? journal.Filter().trimmed() : QString();
    if (text.isEmpty())
        return {};
    // The filter gets its database, admiralty and collection before the text.
    TJournalFilter filter;
    filter.SetDataBase(&database);
    filter.SetAdmiralty(admiralty);
    filter.SetCollection(collection);
    filter.SetFilter(text);
    return filter.FolioNumbers();
}
