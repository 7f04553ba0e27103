#pragma once

#include "journal/TOrderBy.h"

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
// buttons, and "Corrected to..." marking.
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

  public slots:
    void tbPeriodClick();
    void OrderByClick();
    void ppCorrectedToClick();
    void tbAutoCorrClick();

  private:
    void ConfigureJournalGrid();
    void CreatePopupMenu();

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
};
