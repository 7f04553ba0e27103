#pragma once

#include <QObject>
#include <functional>

class QAction;
class QMenu;
class QWidget;
class TDatabase;

// The main window's Exchange menu: loading NtM packages and viewing the
// loaded issues.
class TExchangeCommands : public QObject {
    Q_OBJECT
  public:
    struct TContext {
        TDatabase& Database;
        QWidget* DialogParent = nullptr;
        // The current admiralty, empty while the admiralty list is closed.
        std::function<QString()> Admiralty;
    };

    TExchangeCommands(const TContext& context, QObject* parent);

    void FillMenu(QMenu& menu);
    // Packages are loaded only while no collection is open.
    void UpdateActions(bool connected, bool collectionOpen);

  public slots:
    void mmImportIssuesClick();
    void tbLoadedIssuesClick();

  private:
    TContext FContext;
    QAction* mmImportIssues = nullptr;
    QAction* tbLoadedIssues = nullptr;
};
