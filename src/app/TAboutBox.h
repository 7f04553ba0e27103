#pragma once

#include <QDialog>

class QLabel;

// The about box: product name and the version compiled into the program.
class TAboutBox : public QDialog {
    Q_OBJECT
  public:
    explicit TAboutBox(QWidget* owner);
    static QString VersionText();
    QLabel* ProductName = nullptr;
    QLabel* lVesion = nullptr;
};
