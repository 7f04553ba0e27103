#pragma once

#include "journal/TOrderBy.h"
#include "platform/export/TExportTable.h"

#include <QObject>
#include <functional>

class QAction;
class QMenu;
class QToolBar;
class QWidget;
class TCollection;
class TDataGrid;
class TDatabase;
class TJournal;
class TPeriod;

// The main window's journal commands: the grid's columns and colours,
// reloading, the period, sorting, the toolbar's filter, print and save
// buttons, "Corrected to..." marking and a chart's record.
class TJournalCommands : public QObject {
    Q_OBJECT
  public:
    struct TContext {
        TDatabase& Database;
        TJournal& Journal;
        TDataGrid& Grid;
        TPeriod& Period;
        TOrderBy& OrderBy;
        TCollection& Collection;
        QWidget* DialogParent = nullptr;
        std::function<QString()> Admiralty;
        // The current admiralty's caption, for the printed header.
        std::function<QString()> AdmiraltyCaption;
        std::function<void()> UpdateView;
    };

    TJournalCommands(const TContext& context, QObject* parent);

    // The journal's buttons, in toolbar order.
    void FillToolBar(QToolBar& toolBar);
    // Buttons work on an open journal; the pressed ones show the filter and
    // the sort order.
    void UpdateActions(bool journalOpen, bool collectionOpen);

    // Reloads for the open collection, the current admiralty and the period;
    // the window is brought in line in every case.
    void RefreshJournal();
    // Writes a corrected-to text into the journal rows of one chart.
    void SetCorrectedToInView(const QString& chart, const QString& text);

    // The lines printed above the journal for what it shows now: the open
    // collection, the admiralty, the period, the filter's folios and the
    // order.
    QStringList PrintHeaderLines() const;
    // The journal as the grid shows it: visible columns in their on-screen
    // order, the rows the filter lets through, in the grid's order.
    TExportTable Sheet() const;

  public slots:
    void tbPeriodClick();
    void OrderByClick();
    void ppCorrectedToClick();
    void ppChartRecordClick();
    void tbAutoCorrClick();
    void tbFilterOnClick();
    void tbFilterOffClick();
    void tbPrintClick();
    void tbSaveAsClick();

  private:
    void ConfigureJournalGrid();
    void CreatePopupMenu();
    void ShowPreview(const QStringList& headerLines);
    // The journal has a current row for the pop-up commands to act on.
    bool HasCurrentRow() const;

    TContext FContext;
    QAction* tbPeriod = nullptr;
    QAction* tbFilterOn = nullptr;
    QAction* tbFilterOff = nullptr;
    QAction* tbAutoCorr = nullptr;
    QAction* tbPrint = nullptr;
    QAction* tbSaveAs = nullptr;
    QAction* tbOrderByChart = nullptr;
    QAction* tbOrderByFolio = nullptr;
    QMenu* PopupMenu = nullptr;
    QAction* ppCorrectedTo = nullptr;
    QAction* ppChartRecord = nullptr;
};
