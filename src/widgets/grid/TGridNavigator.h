#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

class QToolButton;
class TDataGrid;
class TMemTable;

// A row of buttons over a grid's table: first, prior, next and last record,
// insert, delete, edit, post and cancel the cell being edited, and refresh.
// Insert adds an empty record before the current one and opens its first
// cell; delete asks first ("Delete record?", No by default). The buttons
// follow the table: moving is possible where the cursor can go, deleting and
// editing where there is a record, refreshing where the owner gave a way to.
// In the grid, Insert inserts and Ctrl+Delete deletes, as the buttons do.
class TGridNavigator : public QWidget {
    Q_OBJECT
  public:
    enum TButton {
        nbFirst,
        nbPrior,
        nbNext,
        nbLast,
        nbInsert,
        nbDelete,
        nbEdit,
        nbPost,
        nbCancel,
        nbRefresh,
        nbCount
    };

    explicit TGridNavigator(TDataGrid* grid, QWidget* parent = nullptr);

    QToolButton* Button(TButton button) const { return FButtons[button]; }
    // What "Refresh" does; none disables it.
    void SetRefresh(std::function<void()> refresh);
    // Enables and disables the buttons for the table as it is now.
    void UpdateButtons();

    void First();
    void Prior();
    void Next();
    void Last();
    void Insert();
    void Delete();
    void Edit();
    void Post();
    void Cancel();
    void Refresh();

  private:
    TMemTable* Table() const;
    void Follow();

    QPointer<TDataGrid> FGrid;
    QPointer<TMemTable> FFollowed;
    QToolButton* FButtons[nbCount] = {};
    std::function<void()> FRefresh;
};
