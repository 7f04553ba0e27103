#pragma once

#include "catalogue/TUdbChart.h"

#include <QColor>
#include <QDialog>
#include <QVector>
#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class TDataGrid;
class TDatabase;
class TGridNavigator;
class TLookupDelegate;
class TRuCatalog;
class TTitleFilter;
class TTitleFilterBar;
class TUdbServer;

// The catalogue tool of the national admiralty: its listing loaded and
// compared with the database, the new editions imported, and the withdrawal
// flags brought in line with the catalogue server. The window shows the
// tables of TRuCatalog and calls its commands; the server is reached through
// TUdbServer off the window's thread, so that a slow or silent server never
// freezes the window beyond its login time-out.
class TfmRuCatalogLoader : public QDialog {
    Q_OBJECT
  public:
    explicit TfmRuCatalogLoader(QWidget* parent = nullptr);
    ~TfmRuCatalogLoader() override;

    TDatabase* DataBase() const;
    void SetDataBase(TDatabase* database);
    QString Admiralty() const;
    void SetAdmiralty(const QString& admiralty);
    QString UDBConnString() const;
    void SetUDBConnString(const QString& text);

    // Opens the tables and shows the window modally; a failure to open is
    // raised and the window is not shown.
    int ShowModal();
    // Opens the tables (ShowModal's first step), for callers that show the
    // window themselves.
    void OpenTables();
    void RefreshControls();
    void Repaint();

    TRuCatalog& Catalog() { return *FCatalog; }
    TUdbServer& Server() { return *FServer; }
    const QVector<TUdbChart>& ServerRows() const { return FServerRows; }
    bool ServerConnected() const;
    // Whether a command is running (the other commands are locked meanwhile).
    bool Busy() const { return FBusy; }

    QTabWidget* PageControl = nullptr;
    QLabel* StatusPanel = nullptr;
    QLineEdit* UDBConnStr = nullptr;
    QPushButton* btnConnect = nullptr;
    QPushButton* btnDisconnect = nullptr;
    QPushButton* btnUpdateTerm = nullptr;
    QPushButton* btnLoadCatalog = nullptr;
    QPushButton* btnCalcNewEditions = nullptr;
    QPushButton* btnImpNewEdition = nullptr;
    TDataGrid* dgTerms = nullptr;
    TDataGrid* dgCatalog = nullptr;
    TDataGrid* dgNewEditions = nullptr;
    TDataGrid* dgDBEditions = nullptr;
    TGridNavigator* CatalogNavigator = nullptr;
    TGridNavigator* NewEditionsNavigator = nullptr;
    TTitleFilterBar* DBEditionsFilters = nullptr;

  public slots:
    void btnConnectClick();
    void btnDisconnectClick();
    void btnUpdateTermClick();
    void btnLoadCatalogClick();
    void btnCalcNewEditionsClick();
    void btnImpNewEditionClick();

  private:
    QWidget* CreateTermsPage();
    QWidget* CreateCatalogPage();
    QWidget* CreateNewEditionsPage();
    QWidget* CreateImportPage();
    void ShowStatus(const QString& text);
    // The buttons as the tables and the server allow, without clearing what
    // a finished import disabled.
    void UpdateButtons();
    QColor NewEditionColor(int row) const;
    void BindGrids();
    // Runs a command with the other commands locked, and the buttons
    // refreshed afterwards, also after a failure.
    void RunLocked(const std::function<void()>& command);
    // Runs a command, then RefreshControls, also after a failure.
    void RefreshAfter(const std::function<void()>& command);
    // Runs work on a thread of its own while the window goes on processing
    // its events; raises what the work raised.
    void RunOffTheWindow(const std::function<void()>& work);

    std::unique_ptr<TRuCatalog> FCatalog;
    std::unique_ptr<TUdbServer> FServer;
    std::unique_ptr<TTitleFilter> FDBEditionsFilter;
    QVector<TUdbChart> FServerRows; // the server's chart rows while connected
    TLookupDelegate* FChartLookup = nullptr;
    bool FBusy = false;
};
