#pragma once

#include <QDate>
#include <QString>

// The state a journal row is painted in, from the edition on board, the
// edition the row's notices apply to and what the chart is corrected to.
enum class TJournalState { White, Green, Yellow, Red, Grey };

// A colour as red, green and blue (the core draws nothing itself).
struct TRgb {
    int Red;
    int Green;
    int Blue;
};

class TJournalStates {
  public:
    struct TRowValues {
        QString NotesList;
        QString CorrectedTo;
        int IssueYear = 0;
        QDate OnBoard;        // null: no edition on board
        QDate ChartPublished; // null: no edition that old
    };
    static TJournalState StateOf(const TRowValues& row);
    static TRgb ColorOf(TJournalState state);
    // "white", "green", "yellow", "red", "grey".
    static QString NameOf(TJournalState state);
};
