#pragma once

#include <QAction>

// An item of the "Admiralties" menu: the admiralty it selects.
class TAdmiraltyMenuItem : public QAction {
    Q_OBJECT
  public:
    TAdmiraltyMenuItem(const QString& admiralty, const QString& caption, QObject* parent);
    QString Admiralty() const { return FAdmiralty; }

  private:
    QString FAdmiralty;
};
