#pragma once

#include <QDialog>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// Asks the name and description of a new collection; checks nothing.
class TfmAddCollection : public QDialog {
    Q_OBJECT
  public:
    explicit TfmAddCollection(QWidget* owner);
    // The description's lines joined by carriage return and line feed.
    QString DescriptionText() const;

    QLineEdit* Collection = nullptr;
    QPlainTextEdit* Description = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
};
