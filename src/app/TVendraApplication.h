#pragma once

#include <QApplication>

// The application object: an exception that leaves an event handler goes to
// the application-wide hook (the main window's logger) instead of ending the
// program.
class TVendraApplication : public QApplication {
    Q_OBJECT
  public:
    TVendraApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};
