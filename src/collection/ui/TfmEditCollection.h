#pragma once

#include <QDialog>
#include <QString>
#include <memory>

class QKeyEvent;
class QLabel;
class QPushButton;
class TCollectionEditorData;
class TDataGrid;
class TDatabase;
class TEditorGridDelegate;
class TTitleFilterBar;
class TTransaction;
class TddfSelectEdition;
class TddfSelectNote;

// The collection editor: the admiralty's catalogue on the left, the
// collection's charts of that admiralty on the right. Charts move from left
// to right and back, each on-board chart takes its edition and correction
// from the two drop-downs, and Save writes the right-hand list back in one
// transaction. The drop-downs are the program's single instances, lent to
// the editor.
class TfmEditCollection : public QDialog {
    Q_OBJECT
  public:
    TfmEditCollection(TddfSelectEdition& editions, TddfSelectNote& notes, QWidget* owner = nullptr);
    ~TfmEditCollection() override;

    // Setting a value other than the one held stores it and reloads.
    QString Collection() const;
    void SetCollection(const QString& value);
    QString Admiralty() const;
    void SetAdmiralty(const QString& value);
    TDatabase* DataBase() const;
    void SetDataBase(TDatabase* value);
    TTransaction* UpdateTransaction() const;

    TCollectionEditorData& Data() { return *FData; }
    void RefreshDataSet();
    void RefreshCollection();

    // Loads the lists, then shows the window; a failing load shows nothing.
    int exec() override;

    // Where a button of the current on-board row's cell lies, in the grid's
    // viewport (column: an on-board field).
    QRect CellButtonRect(const QString& field, int button) const;

    TDataGrid* dbgCatalog = nullptr;
    TTitleFilterBar* CatalogFilters = nullptr;
    QPushButton* IncludeBtn = nullptr;
    QPushButton* RemoveBtn = nullptr;
    QLabel* DstLabel = nullptr;
    TDataGrid* gOnBoard = nullptr;
    TTitleFilterBar* OnBoardFilters = nullptr;
    TEditorGridDelegate* OnBoardDelegate = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnClose = nullptr;

  public slots:
    void IncludeBtnClick();
    void RemoveBtnClick();
    void btnSaveClick();
    void btnCloseClick();
    // The ellipsis of a "Published" cell, its clearing button, the ellipsis
    // of a "Corrected to" cell.
    void PublishedDropDownClick();
    void PublishedClearClick();
    void CorrectedToDropDownClick();
    // Every way of closing the window ends here.
    void reject() override;
    // F4 or Alt+Down in a "Published" or "Corrected to" cell opens its
    // drop-down, as its ellipsis button does.
    void DropDownOfCurrentCell();

  protected:
    // Enter presses the button that has the focus and nothing else: in a
    // filter box or a grid it never saves.
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void CreateKeys();
    void SetTabOrder();
    void gOnBoardTitleClick(int section);
    void UpdateSortMarker();
    void CellButtonClicked(int column, int button);
    // Makes the on-board row the grid shows as current the table's current
    // row; false when the grid shows none.
    bool TakeCurrentOnBoard();
    QRect CurrentCellRect(const QString& field) const;
    void EditionDropDownClosed();
    void NoteDropDownClosed();

    std::unique_ptr<TCollectionEditorData> FData;
    TddfSelectEdition& FEditions;
    TddfSelectNote& FNotes;
    // The reference whose cell opened a drop-down that has not closed yet.
    QString FEditionRef;
    QString FNoteRef;
};
