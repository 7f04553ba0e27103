#pragma once

#include <QDate>
#include <QString>
#include <QVector>

class TDatabase;

// A chart's correction record in a collection: the chart, the edition on
// board, what it is corrected to, and every notice ever loaded for the chart,
// split into the notices of the edition on board or a later one and those of
// earlier editions.
//
// A notice belongs to the edition in force for it, as the journal decides:
// the newest edition of the chart published in or before the notice's week.
// Without an edition on board every notice counts as current and the earlier
// part is empty. Without a corrected-to mark no notice is corrected.
class TChartRecord {
  public:
    enum class TPart { Current, Earlier };

    struct TRow {
        TPart Part = TPart::Current;
        int Week = 0;
        int Year = 0;
        QString NoteId;
        QString Number;           // as stored, marks included, e.g. "(T)88"
        QString Marks;            // the word of the number's parenthesised mark: "T", "P" or empty
        QDate Edition;            // publication of the edition the notice applies to; null: none
        bool Corrected = false;   // the chart is corrected to this notice or a later one
        bool CorrectedTo = false; // this notice is the one the chart is corrected to
    };

    QString CollectionId;
    QString CollectionCaption;
    QString ChartId;
    QString ChartNumber; // prefix, number and suffix
    QString ChartTitle;
    QString FolioNumber; // number and suffix
    QDate OnBoard;       // null: no edition on board
    QString CorrectedToId;
    QString CorrectedToText; // "number/year"; empty without a mark
    QVector<TRow> Rows;      // current part first, each part in week order

    // Reads the record in the read transaction. Refuses a collection that
    // does not exist and a chart that is not in the collection.
    static TChartRecord Read(TDatabase& database, const QString& collection, const QString& chart);

    static QString PartName(TPart part);
    int CountOf(TPart part) const;

  private:
    void ReadChart(TDatabase& database);
    void ReadNotices(TDatabase& database);
    void MarkCorrected();

    // The corrected-to notice's issue and number, for placing it among the
    // notices.
    struct TMark {
        bool Marked = false;
        int Year = 0;
        int Week = 0;
        QString Number;
    };
    TMark FMark;
};
