/*
 * Works out a journal row's colour state from its notes list, corrected-to text, NtM year and two
 * edition dates, then maps each state to a colour and a lowercase name.
 */
#include "journal/TJournalState.h"

#include "journal/TNotesList.h"

#include <limits>

namespace {

// A null date counts as zero, earlier than any publication date.
qint64 DayOf(const QDate& date) {
    // A null date becomes the lowest qint64, below any valid date, so a missing publication date
    // against a valid on-board date yields Red.
    return date.isValid() ? date.toJulianDay() : std::numeric_limits<qint64>::min();
}

} // namespace

TJournalState TJournalStates::StateOf(const TRowValues& row) {
    TJournalState state = TJournalState::White;
    QString prefix;
    qint64 last = 0, week = 0, corrected = 0, year = 0;
    // Green needs both texts to parse and the key year × 100000 + number of the corrected-to text
    // to reach the key of the NtM year and the list's number. Corrected 12/2023 gives 202300012,
    // below 202300015 for list number 15 in 2023, so the row stays White.
    if (TNotesList::ParseNoteRef(row.NotesList, prefix, last, week) &&
        TNotesList::ParseNoteRef(row.CorrectedTo, prefix, corrected, year) &&
        year * 100000 + corrected >= qint64(row.IssueYear) * 100000 + last)
        state = TJournalState::Green;
    const qint64 published = DayOf(row.ChartPublished);
    const qint64 onBoard = DayOf(row.OnBoard);
    // Any difference between the edition dates overrides Green.
    if (published > onBoard)
        state = TJournalState::Yellow;
    else if (published < onBoard)
        state = TJournalState::Red;
    // A null on-board date overrides every other outcome.
    if (!row.OnBoard.isValid())
        state = TJournalState::Grey;
    return state;
}

TRgb TJournalStates::ColorOf(TJournalState state) {
    switch (state) {
    case TJournalState::Green:
        return TRgb{99, 222, 119};
    case TJournalState::Yellow:
        return TRgb{253, 255, 195};
    case TJournalState::Red:
        return TRgb{251, 184, 184};
    case TJournalState::Grey:
        return TRgb{215, 215, 215};
    case TJournalState::White:
        break;
    }
    // White, and any state not listed above, maps to white.
    return TRgb{255, 255, 255};
}

QString TJournalStates::NameOf(TJournalState state) {
    switch (state) {
    case TJournalState::Green:
        return QStringLiteral("green");
    case TJournalState::Yellow:
        return QStringLiteral("yellow");
    case TJournalState::Red:
        return QStringLiteral("red");
    case TJournalState::Grey:
        return QStringLiteral("grey");
    case TJournalState::White:
        break;
    }
    return QStringLiteral("white");
}
