#pragma once

#include <QDialog>
#include <QString>
#include <memory>

class QCheckBox;
class QPushButton;
class QTabWidget;
class TDataGrid;
class TDatabase;
class TJournalFilter;

// Asks which folios and charts the journal shows and whether rows of an
// edition older than the one on board are hidden. The choice is given and
// read back as the journal's filter text; OK keeps it, Cancel drops it.
class TfmFilter : public QDialog {
    Q_OBJECT
  public:
    explicit TfmFilter(QWidget* owner = nullptr);
    ~TfmFilter() override;

    // The journal filter text of the choice.
    QString GetFilter() const;
    // Adds what a filter text names to the choice; an empty text clears it.
    void SetFilter(const QString& value);

    // Setting another value stores it and reloads the lists.
    TDatabase* DataBase() const;
    void SetDataBase(TDatabase* value);
    QString Admiralty() const;
    void SetAdmiralty(const QString& value);
    QString Collection() const;
    void SetCollection(const QString& value);

    TJournalFilter& Data() { return *FData; }

    QTabWidget* PageControl = nullptr;
    QWidget* tabCataloges = nullptr;
    QWidget* tabCharts = nullptr;
    TDataGrid* DBGridEh3 = nullptr; // the admiralty's folios
    TDataGrid* DBGridEh4 = nullptr; // the chosen folios
    TDataGrid* DBGridEh1 = nullptr; // the collection's charts
    TDataGrid* DBGridEh2 = nullptr; // the chosen charts
    QPushButton* AddFolio = nullptr;
    QPushButton* RemoveFolio = nullptr;
    QPushButton* AddChart = nullptr;
    QPushButton* RemoveChart = nullptr;
    QCheckBox* cbHideInvalid = nullptr;
    QPushButton* OkBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

  public slots:
    void AddFolioClick();
    void RemoveFolioClick();
    void AddChartClick();
    void RemoveChartClick();
    void OkBtnClick();
    void CancelBtnClick();
    // Enables each button when it has a row to work on.
    void UpdateButtons();

  protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QWidget* MakeFoliosPage();
    QWidget* MakeChartsPage();
    void Arrange();
    void Connect();
    // Makes the grid's current row the current record of its table; false
    // when the grid shows none.
    static bool TakeCurrent(TDataGrid* grid);

    std::unique_ptr<TJournalFilter> FData;
};
