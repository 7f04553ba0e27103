#pragma once

#include "collection/TPeriod.h"
#include "db/TAdmiraltyList.h"
#include "journal/TJournal.h"

#include <QMainWindow>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class QToolBar;
class TCollection;
class TCollectionCommands;
class TConnectionCommands;
class TDatabase;
class TDataGrid;
class TCatalogueCommands;
class TExchangeCommands;
class TFileWrapper;
class TJournalCommands;
class TLogger;

// The main window: owns the database connection, the open collection, the
// journal's period, sort order and admiralty, composes the subsystems'
// command classes, and derives its menus, toolbar, status bar and caption
// from three states: disconnected, connected without a collection,
// collection open.
class TfrmMain : public QMainWindow {
    Q_OBJECT
  public:
    // dataFolder: where database.ini, gui.ini, error.log and the daily copy
    // live; helpFolder: where the help file lies (the executable's folder);
    // both with a trailing "/".
    TfrmMain(const QString& dataFolder, const QString& helpFolder, QWidget* parent = nullptr);
    // A window whose files and help file share one folder.
    explicit TfrmMain(const QString& folder, QWidget* parent = nullptr)
        : TfrmMain(folder, folder, parent) {}
    ~TfrmMain() override;

    // State and operations other windows and commands use.
    TDatabase& Database() { return *FDatabase; }
    TCollection& Collection() { return *FCollection; }
    TPeriod& Period() { return *FPeriod; }
    TOrderBy OrderBy() const { return FOrderBy; }
    QString GetAdmiralty() const { return FAdmiralties.CurrentId(); }
    const TAdmiraltyList& Admiralties() const { return FAdmiralties; }
    QString DataFolder() const { return FDataFolder; }
    QString UDBConnString() const;
    // Makes the catalogue tool reachable (the administrator's switch).
    void EnableCatalogueTool();
    QString BackUpPath() const;
    TLogger& Logger() { return *FLogger; }
    TFileWrapper& FileWrapper() { return *FFileWrapper; }
    TDataGrid& Grid() { return *FGrid; }
    TJournal& Journal() { return FJournal; }
    // The in-memory journal table is open (the grid shows it).
    bool IsJournalOpen() const { return FJournal.Table().Active(); }
    // A collection is open: the journal's query ran.
    bool IsCollectionOpen() const { return FJournal.IsOpen(); }

    virtual void UpdateMenus();
    virtual void UpdateToolBar();
    virtual void UpdateStatusBar();
    // The weeks of the journal's period that the current admiralty has no
    // loaded issue for; none when the period is complete or no collection is
    // open.
    QList<int> MissingWeeks() const;
    virtual void SetDefaultPeriod();
    virtual void RefreshJournal();
    void UpdateView();

    // The ISO week number of a date and its calendar year.
    static void GetYearAndWeekNum(const QDate& date, TWeek& week, TYear& year);

  public slots:
    void mmCloseClick();
    void About2Click();
    void mmHelpClick();
    void AdmiraltyClick();

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void CreateLogger();
    void CreateCommands();
    void CreateMenus();
    void CreateToolBar();
    void CreateStatusBar();
    void ConnectionChanged(bool connected);
    void dsAdmiraltiesAfterOpen();
    void dsAdmiraltiesBeforeClose();
    void OpenAdmiralties();
    void CloseDataSets();
    void CloseJournal();

    QString FDataFolder;
    QString FHelpFolder;
    std::unique_ptr<TPeriod> FPeriod;
    TOrderBy FOrderBy = TOrderBy::obChart;
    std::unique_ptr<TCollection> FCollection;
    TDatabase* FDatabase = nullptr;
    TAdmiraltyList FAdmiralties;
    TDataGrid* FGrid = nullptr;
    TFileWrapper* FFileWrapper = nullptr;
    TLogger* FLogger = nullptr;
    TJournal FJournal;
    bool FLayoutRestored = false;

    TConnectionCommands* FConnectionCommands = nullptr;
    TCollectionCommands* FCollectionCommands = nullptr;
    TExchangeCommands* FExchangeCommands = nullptr;
    TCatalogueCommands* FCatalogueCommands = nullptr;
    TJournalCommands* FJournalCommands = nullptr;

    // Menus, toolbar and status bar, by their component names.
    QAction* mmClose = nullptr;
    QMenu* mmCollection = nullptr;
    QMenu* mmAdmiralties = nullptr;
    QMenu* mmImport = nullptr;
    QMenu* mmBackups = nullptr;
    QMenu* mmAdminTools = nullptr;
    QAction* mmUpdateRuCatalog = nullptr;
    QAction* About2 = nullptr;
    QAction* mmHelp = nullptr;
    QToolBar* ToolBar = nullptr;
    QLabel* StatusPanels[3] = {nullptr, nullptr, nullptr};
    // The weeks of the period without a loaded issue, on a warning colour;
    // hidden while there are none.
    QLabel* StatusMissing = nullptr;
};
