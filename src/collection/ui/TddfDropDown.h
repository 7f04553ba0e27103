#pragma once

#include <QFrame>
#include <QString>
#include <memory>

class QListWidget;
class QVBoxLayout;
class TChartLookup;
class TDatabase;

// A drop-down list that a grid cell opens under itself: one chart's rows
// from the database, of which a double-click or Enter chooses one. Accepted
// tells, after the drop-down closed, whether the user chose; closing in any
// other way (Escape among them) leaves it false. One instance serves every
// editor for the run of the program and keeps the last chart's list.
class TddfDropDown : public QFrame {
    Q_OBJECT
  public:
    TDatabase* DataBase() const;
    // Another connection closes the list and reopens it if it was open.
    void SetDataBase(TDatabase* value);
    QString Chart() const;
    // Another chart closes the list and reopens it for that chart if it was
    // open; cut to 20 characters.
    void SetChart(const QString& value);
    bool Accepted() const { return FAccepted; }
    TChartLookup& Lookup() { return *FLookup; }

    // Opens under a rectangle of the screen, in front of the window of owner.
    void DropDown(QWidget* owner, const QRect& below);

    QListWidget* List = nullptr;

  public slots:
    // The current entry is chosen and the drop-down closes.
    void ListDblClick();

  signals:
    // The drop-down closed, chosen or not.
    void Closed();

  protected:
    TddfDropDown(const QString& statement, const QString& shownField, QWidget* parent);
    ~TddfDropDown() override;

    // Empties the chosen values.
    virtual void ClearChoice() = 0;
    // Takes the chosen values from a row of the list.
    virtual void TakeChoice(int recNo) = 0;

    // The shown list entries follow the rows of the lookup.
    void FillList();
    QVBoxLayout* Layout() const { return FLayout; }

    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    // Enter chooses the current entry, as a double-click does; Escape closes
    // without a choice.
    void keyPressEvent(QKeyEvent* event) override;

  private:
    std::unique_ptr<TChartLookup> FLookup;
    QString FShownField;
    QVBoxLayout* FLayout = nullptr;
    bool FAccepted = false;
};
