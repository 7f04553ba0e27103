#pragma once

#include <QString>
#include <QStringList>
#include <memory>

class TDatabase;
class TMemTable;

// What narrows the journal: the folios and the charts the user has chosen
// from the admiralty's folios and the collection's charts, and whether rows
// whose applicable edition is older than the edition on board are hidden.
// The choice is read and written as the journal table's filter text, a
// conjunction of up to three conditions in this order:
//   (FOLIO_ID in ('F1', 'F2')) and (CHART_ID in ('C7')) and (CHART_PUBLISHED>=ON_BOARD)
// An empty text means no filter.
//
// Folios and Charts are in-memory copies of the two source statements;
// FolioFilter and ChartFilter hold the chosen rows. While folios are chosen,
// Charts shows only the charts of those folios.
class TJournalFilter {
  public:
    TJournalFilter();
    ~TJournalFilter();
    TJournalFilter(const TJournalFilter&) = delete;
    TJournalFilter& operator=(const TJournalFilter&) = delete;

    // Another connection is stored and, when there is one, the lists are
    // loaded from it.
    TDatabase* DataBase() const { return FDataBase; }
    void SetDataBase(TDatabase* value);
    // Another identifier (cut to 20 characters) is stored and the lists are
    // loaded anew.
    const QString& Admiralty() const { return FAdmiralty; }
    void SetAdmiralty(const QString& value);
    const QString& Collection() const { return FCollection; }
    void SetCollection(const QString& value);
    // "Hide invalid chart publication".
    bool HideInvalid() const { return FHideInvalid; }
    void SetHideInvalid(bool value) { FHideInvalid = value; }

    TMemTable& Folios() { return *FFolios; }
    TMemTable& Charts() { return *FCharts; }
    TMemTable& FolioFilter() { return *FFolioFilter; }
    TMemTable& ChartFilter() { return *FChartFilter; }
    const TMemTable& Folios() const { return *FFolios; }
    const TMemTable& Charts() const { return *FCharts; }
    const TMemTable& FolioFilter() const { return *FFolioFilter; }
    const TMemTable& ChartFilter() const { return *FChartFilter; }

    // The admiralty's visible folios in number order.
    static QString FoliosStatement();
    // The collection's charts in folios of the admiralty, in chart number
    // order.
    static QString ChartsStatement();

    // Closes every list (the chosen ones lose their rows), then, with a
    // connection, an admiralty and a collection, loads the source lists and
    // opens the chosen ones empty. A failing load leaves every list closed
    // and passes the failure on.
    void RefreshDataSet();

    // Chooses the current row of Folios / Charts unless it is chosen
    // already; the chosen folios stay in number order.
    void AddFolio();
    void AddChart();
    // Drops the current chosen row, if there is one.
    void RemoveFolio();
    void RemoveChart();

    // The filter text of the choice; the chosen lists keep their current
    // rows.
    QString GetFilter() const;
    // Adds what a filter text names to the choice (nothing is dropped from
    // it first; an empty text clears it). Identifiers the source lists do not
    // hold are left out. A list of another field than FOLIO_ID or CHART_ID
    // fails with "Unknown filter field: "<FIELD>"!".
    void SetFilter(const QString& text);
    // Empties both chosen lists; HideInvalid stays.
    void Clear();

    // The chosen folios as printed in a page header, number followed by
    // suffix, in number and then suffix order: "3", "12A", "12B".
    QStringList FolioNumbers() const;

  private:
    void CloseAll();
    void Narrow();
    void SortChosenFolios();
    void AddChosenValue(const QString& field, const QString& value);
    void AddListCondition(const QString& field, const QString& values);
    void SetComparison(const QString& left, const QString& right);

    TDatabase* FDataBase = nullptr;
    QString FAdmiralty;
    QString FCollection;
    bool FHideInvalid = false;
    std::unique_ptr<TMemTable> FFolios;
    std::unique_ptr<TMemTable> FCharts;
    std::unique_ptr<TMemTable> FFolioFilter;
    std::unique_ptr<TMemTable> FChartFilter;
};
