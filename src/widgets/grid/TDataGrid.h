#pragma once

#include "platform/os/TBusyIndicator.h"
#include "widgets/grid/TGridColumn.h"

#include <QBitArray>
#include <QPointer>
#include <QTableView>
#include <QVector>
#include <functional>

class QAbstractButton;
class QMenu;
class QTimer;
class TGridColumnsProxy;
class TGridDelegate;
class TGridFindDialog;
class TGridHeader;
class TGridSearchFilter;
class TGridSearchPanel;
class TMemTable;
class TMemTableModel;

// The program's grid over an in-memory table, read-only unless made
// editable, whole rows selected. It numbers the rows, follows and moves the table's cursor, can
// fit its columns to its width in the proportions of their set widths, grows
// rows to show wrapped text, marks the column the table is sorted on, offers
// a list of columns (the button left of the titles), a search panel (Ctrl+F)
// and a find dialog (Ctrl+Shift+F, F3 for the next match), and draws a
// notice over its rows while long work runs and "NO DATA" when it has no
// rows to show.
class TDataGrid : public QTableView, public TBusyIndicator {
    Q_OBJECT
    Q_PROPERTY(bool TitleClickSorts READ TitleClickSorts WRITE SetTitleClickSorts)
    Q_PROPERTY(bool SearchPanelFilters READ SearchPanelFilters WRITE SetSearchPanelFilters)
    Q_PROPERTY(bool AutoFitColWidths READ AutoFitColWidths WRITE SetAutoFitColWidths)
  public:
    // The width of the frame around the selected row of a grid whose rows
    // have colours of their own.
    static constexpr int kSelectionFrameWidth = 2;

    explicit TDataGrid(QWidget* parent = nullptr);
    ~TDataGrid() override;

    void Show(const QString& caption) override;
    void Progress(qint64 done, qint64 total) override;
    void Hide() override;
    QString BusyCaption() const { return FBusyCaption; }
    bool IsBusy() const { return FBusy; }
    QString EmptyDataText() const { return FEmptyDataText; }
    void SetEmptyDataText(const QString& text) {
        FEmptyDataText = text;
        viewport()->update();
    }
    // "NO DATA" is drawn: no notice is up, and the table is closed or no row
    // is shown.
    bool EmptyDataShown() const;

    // Shows the table with the listed columns in list order; fields not
    // listed are hidden.
    void SetDataSource(TMemTable* table, const QVector<TGridColumn>& columns);
    TMemTable* DataSource() const;

    // The column list in the order it was given (a column's place in it is
    // its item number), with the widths and visibility shown now.
    QVector<TGridColumn> Columns() const;
    // New properties for the listed columns; a list of the same length keeps
    // the display order.
    void SetColumns(const QVector<TGridColumn>& columns);
    // Item numbers (0-based places in the column list) in display order.
    QVector<int> ColumnOrder() const { return FOrder; }
    // Ignored unless it names every item once.
    void SetColumnOrder(const QVector<int>& order);
    void SetColumnVisible(int item, bool visible);
    // The list of columns with check marks, opened by the button left of the
    // titles; checking an entry shows its column, unchecking hides it.
    void ShowColumnsMenu();
    QMenu* ColumnsMenu() const { return FColumnsMenu; }
    QAbstractButton* ColumnsButton() const { return FColumnsButton; }

    // Columns share the grid's width in the proportions of their widths
    // (default off: each column keeps its width).
    bool AutoFitColWidths() const { return FAutoFitColWidths; }
    void SetAutoFitColWidths(bool value);
    // Fits the heights of the rows in view to their wrapped text, those not
    // fitted since the rows, their texts or the column widths last changed.
    // Rows out of view keep their height until they are scrolled to: a
    // reload fits a screenful of rows, not every row.
    void FitRows();
    // Whether a row's height has been fitted to its present text and widths.
    bool RowFitted(int row) const;
    // Fits the row and its neighbours before it is scrolled to, so that it
    // is placed by the heights it is shown with.
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    // The background of each row (visible record number of the table), asked
    // for at every paint. The selected row keeps it, framed in the highlight
    // colour.
    void SetRowColor(std::function<QColor(int row)> hook);

    // The table's record (visible record number) shown in a grid row, and
    // back; -1 when there is none.
    int RecordOf(int row) const;
    int RowOf(int record) const;
    int CurrentRecord() const;

    // Editing in the cells (default off): a double-click, F2 or typing opens
    // the current cell's editor, and the value is stored in the record when
    // the editor closes.
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool value);
    // Opens the editor of the current cell; false when the grid is read-only
    // or has no current cell.
    bool EditCurrentCell();
    // The open cell editor, if any, stores its value (PostEdit) or closes
    // without storing it (CancelEdit).
    void PostEdit();
    void CancelEdit();
    bool CellEditorOpen() const { return OpenEditor() != nullptr; }

    // Clicking a title sorts the table on that column, ascending, and
    // descending on the next click (default off).
    bool TitleClickSorts() const { return FTitleClickSorts; }
    void SetTitleClickSorts(bool value);

    // The search panel above the titles. It moves to the next row showing
    // its text (without regard to case, in the visible columns); with
    // SearchPanelFilters it shows only such rows instead.
    void ShowSearchPanel();
    void HideSearchPanel();
    bool SearchPanelShown() const;
    TGridSearchPanel* SearchPanel() const { return FSearchPanel; }
    bool SearchPanelFilters() const { return FSearchPanelFilters; }
    void SetSearchPanelFilters(bool value);
    // Moves to the next row after the current one (wrapping round) that
    // shows the text in a visible column; false when no row does.
    bool FindNext(const QString& text, Qt::CaseSensitivity sensitivity = Qt::CaseInsensitive);
    void ShowFindDialog();
    TGridFindDialog* FindDialog() const { return FFindDialog; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void updateGeometries() override;

  private:
    QWidget* OpenEditor() const;
    void Repaint();
    void PaintSelectionFrame();
    void ApplyColumns();
    void FitColumns(int pinnedItem = -1);
    void ScheduleRowFit();
    void ResetRowHeights();
    void ForgetRowFits();
    void ForgetRowFits(int first, int last);
    void FitRow(int row);
    void FitRowsAround(int row, ScrollHint hint);
    void ColumnWidthChanged(int section, int oldSize, int newSize);
    void SectionResized(int section, int oldSize, int newSize);
    void SectionMoved();
    void TitleClicked(int section);
    void UpdateSortMarker();
    void UpdateSearchColumns();
    void FollowCursor(int recNo);
    void CurrentRowChanged(const QModelIndex& current);
    void SearchTextChanged(const QString& text);
    bool Locate(const QString& text, Qt::CaseSensitivity sensitivity, bool fromCurrent);
    bool RowShows(int row, const QString& text, Qt::CaseSensitivity sensitivity) const;
    void MoveToRow(int row);
    int FirstShownSection() const;

    QPointer<TMemTable> FTable;
    TMemTableModel* FModel = nullptr;
    TGridSearchFilter* FFilter = nullptr;
    TGridColumnsProxy* FProxy = nullptr;
    TGridDelegate* FDelegate = nullptr;
    TGridHeader* FHeader = nullptr;
    TGridSearchPanel* FSearchPanel = nullptr;
    TGridFindDialog* FFindDialog = nullptr;
    QMenu* FColumnsMenu = nullptr;
    QAbstractButton* FColumnsButton = nullptr;
    QTimer* FRowFitTimer = nullptr;
    // One bit per grid row: set when the row's height fits its text.
    QBitArray FFittedRows;
    bool FFittingRows = false;
    QVector<TGridColumn> FColumns;
    QVector<int> FOrder;
    bool FAutoFitColWidths = false;
    bool FTitleClickSorts = false;
    bool FReadOnly = true;
    bool FSearchPanelFilters = false;
    QStringList FSortedFields; // the last sort the grid made, and its direction
    bool FSortDescending = false;
    QString FLastSearch;
    // Guards: the grid's own changes to the header and the cursor, and
    // changes of the rows, are not taken for the user's.
    bool FArranging = false;
    bool FSyncing = false;
    int FRowsChanging = 0;
    bool FBusy = false;
    QString FBusyCaption;
    int FPercent = -1;
    QString FEmptyDataText = QStringLiteral("NO DATA");
};
