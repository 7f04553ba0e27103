#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

class TDatabase;
class TMemTable;

// Marking charts of a collection as corrected to a notice: one chart to a
// chosen notice, or every chart whose edition on board is the edition of its
// journal notices to its newest loaded notice. The database is changed in
// one write transaction; the journal rows in memory follow at once.
class TCorrectedTo {
  public:
    // Why a journal row cannot be marked: the empty text when it can.
    // Compares the whole days of the edition on board and of the edition the
    // row's notices apply to (a null date counts as day 0).
    static QString Refusal(const QDate& onBoard, const QDate& chartPublished);

    // Writes text as CORRECTED_TO into the journal rows of the chart whose
    // edition on board is the edition of their notices.
    static void SetCorrectedToInView(TMemTable& journal, const QString& chart, const QString& text);

    // Marks one collection row and updates the journal rows of its chart.
    // Without a notice or a collection row nothing changes.
    static void MarkChart(TDatabase& database, const QString& collectionRef, const QString& noteId,
                          TMemTable* journal, const QString& chart, const QString& noteText);

    // The charts of journal rows whose edition on board equals the edition of
    // their notices (two null dates are equal), each once, in row order.
    static QStringList ChartsToCorrect(TMemTable& journal);
    // Marks each chart to its newest loaded notice; returns how many charts
    // were marked.
    static int AutoCorrect(TDatabase& database, const QString& collection,
                           const QStringList& charts, TMemTable* journal);

    static QString AutoCorrectNotesStatement();

    // Marks a chart of a collection to a notice named by its identifier, as
    // the dialog would: refused with the journal's messages when the edition
    // on board is not the edition the notice applies to, and when the notice
    // does not concern the chart. Returns the corrected-to text.
    static QString MarkChartToNote(TDatabase& database, const QString& collection,
                                   const QString& chart, const QString& noteId);
};
