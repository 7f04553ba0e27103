/*
 * Gives the grid's ten default columns in display order, each with a title, a width in pixels, an
 * alignment, a wrap flag and a visibility flag. Only the notes column wraps, and the last four
 * start hidden.
 */
#include "journal/TJournalColumns.h"

QVector<TJournalColumn> TJournalColumns::Defaults() {
    const Qt::Alignment centred = Qt::AlignCenter;
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    // Numbers, years, dates and the corrected-to text are centred; the notes and titles are
    // left-aligned and vertically centred.
    return {
        {QStringLiteral("CHART_NUMBER"), QStringLiteral("Chart No"), 104, centred, false, true},
        {QStringLiteral("FOLIO_FULLNUMBER"), QStringLiteral("Folio No"), 56, centred, false, true},
        {QStringLiteral("EDITION_YEAR"), QStringLiteral("Edition year"), 66, centred, false, true},
        {QStringLiteral("ISSUE_YEAR"), QStringLiteral("NtM Year"), 72, centred, false, true},
        {QStringLiteral("CORRECTED_TO"), QStringLiteral("Corrected to"), 101, centred, false, true},
        {QStringLiteral("NOTES_LIST"), QStringLiteral("Notes"), 267, left, true, true},
        {QStringLiteral("CHART_CAPTION"), QStringLiteral("Chart title"), 193, left, false, false},
        {QStringLiteral("FOLIO_CAPTION"), QStringLiteral("Folio title"), 199, left, false, false},
        {QStringLiteral("ON_BOARD"), QStringLiteral("On board"), 80, centred, false, false},
        {QStringLiteral("CHART_PUBLISHED"), QStringLiteral("Published"), 80, centred, false,
         false}};
}

// Keeps the visible defaults in their order, which are the first six of the ten.
QVector<TJournalColumn> TJournalColumns::VisibleDefaults() {
    QVector<TJournalColumn> visible;
    for (const TJournalColumn& column : Defaults())
        if (column.Visible)
            visible << column;
    return visible;
}
