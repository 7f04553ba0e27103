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
class TDatabase;
class TDataGrid;
class TFileWrapper;
class TLogger;
class TddfSelectEdition;
class TddfSelectNote;

// The main window: owns the database connection, the open collection, the
// journal's period, sort order and admiralty, and derives its menus,
// toolbar, status bar and caption from three states: disconnected,
// connected without a collection, collection open.
class TfrmMain : public QMainWindow {
    Q_OBJECT
public:
    // programFolder: where database.ini, gui.ini, error.log and the daily copy
    // live (the executable's folder, with a trailing "/").
    explicit TfrmMain(const QString& programFolder, QWidget* parent = nullptr);
    ~TfrmMain() override;

    // State and operations other windows and commands use.
    TDatabase& Database() { return *FDatabase; }
    TCollection& Collection() { return *FCollection; }
    TPeriod& Period() { return *FPeriod; }
    TOrderBy OrderBy() const { return FOrderBy; }
    QString GetAdmiralty() const { return FAdmiralties.CurrentId(); }
    const TAdmiraltyList& Admiralties() const { return FAdmiralties; }
    QString ProgramFolder() const { return FProgramFolder; }
    QString UDBConnString() const { return FUDBConnString; }
    QString BackUpPath() const { return FBackUpPath; }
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
    virtual void SetDefaultPeriod();
    virtual void RefreshJournal();
    void UpdateView();

    // Connection and copies of the database file.
    void LoadDataBaseConfig();
    void ConnectionState(QObject* sender);
    void DailyBackup();
    void BackupDataBase(const QString& fileName);

    // The ISO week number of a date and its calendar year.
    static void GetYearAndWeekNum(const QDate& date, TWeek& week, TYear& year);
    // Writes a corrected-to text into the journal rows of one chart.
    void SetCorrectedToInView(const QString& chart, const QString& text);

    // Menus, toolbar and status bar, by their component names.
    QAction* mmConnect = nullptr;
    QAction* mmDisconnect = nullptr;
    QAction* mmClose = nullptr;
    QMenu* mmCollection = nullptr;
    QAction* mmOpenCollection = nullptr;
    QAction* mmCloseCollection = nullptr;
    QAction* mmNewCollection = nullptr;
    QAction* mmEditCollection = nullptr;
    QAction* mmDelCollection = nullptr;
    QAction* mmImpCollection = nullptr;
    QAction* mmExpCollection = nullptr;
    QMenu* mmAdmiralties = nullptr;
    QMenu* mmImport = nullptr;
    QAction* mmImportIssues = nullptr;
    QAction* tbLoadedIssues = nullptr;
    QMenu* mmBackups = nullptr;
    QAction* mmBackupDB = nullptr;
    QAction* mmRestore = nullptr;
    QMenu* mmAdminTools = nullptr;
    QAction* mmUpdateRuCatalog = nullptr;
    QAction* About2 = nullptr;
    QAction* mmHelp = nullptr;
    QToolBar* ToolBar = nullptr;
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
    QLabel* StatusPanels[3] = {nullptr, nullptr, nullptr};

public slots:
    void mmCloseClick();
    void mmBackupDBClick();
    void mmRestoreClick();
    void About2Click();
    void mmHelpClick();
    void AdmiraltyClick();
    void mmImportIssuesClick();
    void OrderByClick();
    void mmOpenCollectionClick();
    void mmCloseCollectionClick();
    void mmNewCollectionClick();
    void mmDelCollectionClick();
    void mmEditCollectionClick();
    void tbPeriodClick();
    void ppCorrectedToClick();
    void tbAutoCorrClick();
    void tbLoadedIssuesClick();
    void mmImpCollectionClick();
    void mmExpCollectionClick();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateMenus();
    void CreateToolBar();
    void CreateStatusBar();
    void CreateLogger();
    void dsAdmiraltiesAfterOpen();
    void dsAdmiraltiesBeforeClose();
    void OpenAdmiralties();
    void CloseDataSets();
    void ConfigureJournalGrid();
    void CreateCollectionDropDowns();

    QString FProgramFolder;
    QString FUDBConnString;
    QString FBackUpPath;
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
    // The collection editor's drop-downs, one each for the run of the program.
    TddfSelectEdition* FSelectEdition = nullptr;
    TddfSelectNote* FSelectNote = nullptr;
};
