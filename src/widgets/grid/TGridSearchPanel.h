#pragma once

#include <QFrame>

class QLineEdit;
class QToolButton;

// The line above a grid's titles where the user types the text to look for.
// Enter asks for the next row with the text, Escape closes the panel.
class TGridSearchPanel : public QFrame {
    Q_OBJECT
  public:
    explicit TGridSearchPanel(QWidget* parent = nullptr);
    QLineEdit* Edit() const { return FEdit; }
    QString Text() const;

  signals:
    void TextChanged(const QString& text);
    void FindNextRequested();
    void CloseRequested();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QLineEdit* FEdit = nullptr;
    QToolButton* FClose = nullptr;
};
