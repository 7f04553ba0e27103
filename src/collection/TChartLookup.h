#pragma once

#include <QString>
#include <memory>

class TDatabase;
class TMemTable;

// The rows one chart offers in a drop-down list: its editions or the notices
// that affect it, read by a statement whose parameter CHART_ID is the chart.
// The rows are fetched whole into an in-memory table when the list opens.
// Changing the connection or the chart closes the list and reopens it if it
// was open; setting the value already held changes nothing.
class TChartLookup {
  public:
    explicit TChartLookup(const QString& statement);
    ~TChartLookup();
    TChartLookup(const TChartLookup&) = delete;
    TChartLookup& operator=(const TChartLookup&) = delete;

    // The editions of the chart, newest first.
    static QString EditionsStatement();
    // Every notice that affects the chart, newest issue first, with its
    // caption "number/issue year".
    static QString NotesStatement();

    QString Statement() const { return FStatement; }

    TDatabase* DataBase() const { return FDataBase; }
    void SetDataBase(TDatabase* value);
    const QString& Chart() const { return FChart; }
    // Cut to 20 characters.
    void SetChart(const QString& value);

    // Fetches the chart's rows; without an open connection the list stays
    // closed. Opening an open list changes nothing.
    void Open();
    void Close();
    // Closes and opens again, so that the list shows what the database holds
    // now.
    void Reopen();
    bool Active() const;

    // The fetched rows, columns as the statement names them.
    TMemTable& Rows() { return *FRows; }
    const TMemTable& Rows() const { return *FRows; }

  private:
    QString FStatement;
    TDatabase* FDataBase = nullptr;
    QString FChart;
    std::unique_ptr<TMemTable> FRows;
};
