#pragma once

#include <QObject>
#include <QString>
#include <functional>

class QAction;
class QWidget;
class TDatabase;

// The main window's "Update ru cataloge" command: the catalogue tool of the
// national admiralty, for administrators. Its menu stays hidden; an
// administrator starts the program with --catalogue-tool, which gives the
// command the shortcut Ctrl+Alt+C (enabled while connected).
class TCatalogueCommands : public QObject {
    Q_OBJECT
  public:
    struct TContext {
        TDatabase& Database;
        QWidget* DialogParent = nullptr;
        // The catalogue server's connection string of the settings.
        std::function<QString()> UDBConnString;
    };

    static inline const QString kSwitch = QStringLiteral("--catalogue-tool");
    static constexpr auto kShortcut = Qt::CTRL | Qt::ALT | Qt::Key_C;

    TCatalogueCommands(const TContext& context, QAction* updateRuCatalog, QObject* parent);

    // Whether the program was started with the administrator's switch.
    static bool Requested(const QStringList& arguments);
    // Makes the command reachable by its shortcut from the window.
    void EnableForAdministrator(QWidget& window);
    void UpdateActions(bool connected);

  public slots:
    void mmUpdateRuCatalogClick();

  private:
    TContext FContext;
    QAction* FAction;
};
