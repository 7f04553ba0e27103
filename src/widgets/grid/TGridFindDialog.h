#pragma once

#include <QDialog>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The grid's find dialog: "Find next" moves the grid to the next row that
// shows the text; the dialog stays open for the following search.
class TGridFindDialog : public QDialog {
    Q_OBJECT
  public:
    // Looks for the text from the row after the current one; true when found.
    using TFinder = std::function<bool(const QString& text, Qt::CaseSensitivity sensitivity)>;

    TGridFindDialog(QWidget* parent, TFinder finder);

    QLineEdit* FindText = nullptr;
    QCheckBox* MatchCase = nullptr;
    QPushButton* FindNext = nullptr;
    QLabel* Status = nullptr;

    void FindNextClick();

  private:
    TFinder FFinder;
};
