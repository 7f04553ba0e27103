/*
 * Builds the record bar over a TDataGrid and the TMemTable it shows. Each button, and the grid's
 * Insert and Ctrl+Delete keys, calls one of the action methods, which act on the table or on the
 * grid's cell editor. UpdateButtons sets which buttons are enabled. It runs after each move,
 * insert, delete and refresh, and on the table's own row and cursor signals, which Follow
 * connects. UpdateButtons calls Follow first, so the bar picks up a table the grid gets later.
 */
#include "widgets/grid/TGridNavigator.h"

#include "platform/memtable/TMemTable.h"
#include "platform/os/TDialogs.h"
#include "widgets/grid/TDataGrid.h"

#include <QHBoxLayout>
#include <QShortcut>
#include <QStyle>
#include <QToolButton>

namespace {

struct TButtonLook {
    const char* Name;
    const char* Hint;
    QStyle::StandardPixmap Icon;
};

// One entry per TButton, in the same order, because the constructor indexes both this table and
// its action list by button number.
const TButtonLook kLooks[TGridNavigator::nbCount] = {
    {"First", "First record", QStyle::SP_MediaSkipBackward},
    {"Prior", "Prior record", QStyle::SP_MediaSeekBackward},
    {"Next", "Next record", QStyle::SP_MediaSeekForward},
    {"Last", "Last record", QStyle::SP_MediaSkipForward},
    {"Insert", "Insert record", QStyle::SP_FileDialogNewFolder},
    {"Delete", "Delete record", QStyle::SP_TrashIcon},
    {"Edit", "Edit record", QStyle::SP_FileDialogDetailedView},
    {"Post", "Post edit", QStyle::SP_DialogApplyButton},
    {"Cancel", "Cancel edit", QStyle::SP_DialogCancelButton},
    {"Refresh", "Refresh data", QStyle::SP_BrowserReload},
};

} // namespace

TGridNavigator::TGridNavigator(TDataGrid* grid, QWidget* parent) : QWidget(parent), FGrid(grid) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const std::function<void()> actions[nbCount] = {
        [this] { First(); },  [this] { Prior(); },  [this] { Next(); }, [this] { Last(); },
        [this] { Insert(); }, [this] { Delete(); }, [this] { Edit(); }, [this] { Post(); },
        [this] { Cancel(); }, [this] { Refresh(); }};
    for (int i = 0; i < nbCount; ++i) {
        auto* button = new QToolButton(this);
        button->setObjectName(QLatin1String(kLooks[i].Name));
        button->setToolTip(QLatin1String(kLooks[i].Hint));
        button->setAccessibleName(QLatin1String(kLooks[i].Hint));
        button->setIcon(style()->standardIcon(kLooks[i].Icon));
        button->setAutoRaise(true);
        // The grid keeps the keyboard; the buttons are for the mouse, and
        // their keys are the grid's own (below and the grid's moves).
        button->setFocusPolicy(Qt::NoFocus);
        // Each button calls the lambda at its own index, which runs the matching method. The
        // lambdas capture this, and the connection's context is the bar itself.
        connect(button, &QToolButton::clicked, this, actions[i]);
        layout->addWidget(button);
        FButtons[i] = button;
    }
    layout->addStretch();
    if (grid) {
        auto* insert = new QShortcut(QKeySequence(Qt::Key_Insert), grid);
        // The keys work while the grid, or any widget inside it such as a cell editor, has focus.
        insert->setContext(Qt::WidgetWithChildrenShortcut);
        connect(insert, &QShortcut::activated, this, &TGridNavigator::Insert);
        auto* remove = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete), grid);
        remove->setContext(Qt::WidgetWithChildrenShortcut);
        connect(remove, &QShortcut::activated, this, &TGridNavigator::Delete);
    }
    Follow();
    UpdateButtons();
}

TMemTable* TGridNavigator::Table() const {
    return FGrid ? FGrid->DataSource() : nullptr;
}

// The grid may be given its table after the bar was made, or another one.
void TGridNavigator::Follow() {
    TMemTable* table = Table();
    if (table == FFollowed)
        return;
    // Signals of a table the grid no longer shows must not keep updating the bar.
    if (FFollowed)
        disconnect(FFollowed, nullptr, this, nullptr);
    FFollowed = table;
    if (!table)
        return;
    for (auto signal : {&TMemTable::RowInserted, &TMemTable::RowRemoved, &TMemTable::CursorMoved})
        connect(table, signal, this, &TGridNavigator::UpdateButtons);
    connect(table, &TMemTable::Reset, this, &TGridNavigator::UpdateButtons);
}

void TGridNavigator::SetRefresh(std::function<void()> refresh) {
    FRefresh = std::move(refresh);
    UpdateButtons();
}

void TGridNavigator::UpdateButtons() {
    Follow();
    TMemTable* table = Table();
    const bool open = table && table->Active();
    // RecNo counts from 0 here. With 3 records and the cursor on record 0, First and Prior are off
    // and Next and Last are on; on record 2 it is the other way round. With no rows recNo is -1
    // and all four are off.
    const bool hasRows = open && table->RecordCount() > 0;
    const bool editable = open && FGrid && !FGrid->ReadOnly();
    const int recNo = hasRows ? table->RecNo() : -1;
    FButtons[nbFirst]->setEnabled(hasRows && recNo > 0);
    FButtons[nbPrior]->setEnabled(hasRows && recNo > 0);
    FButtons[nbNext]->setEnabled(hasRows && recNo < table->RecordCount() - 1);
    FButtons[nbLast]->setEnabled(hasRows && recNo < table->RecordCount() - 1);
    FButtons[nbInsert]->setEnabled(editable);
    FButtons[nbDelete]->setEnabled(editable && hasRows);
    FButtons[nbEdit]->setEnabled(editable && hasRows);
    FButtons[nbPost]->setEnabled(editable && hasRows);
    FButtons[nbCancel]->setEnabled(editable && hasRows);
    FButtons[nbRefresh]->setEnabled(bool(FRefresh));
}

void TGridNavigator::First() {
    if (TMemTable* table = Table(); table && table->Active())
        table->First();
    UpdateButtons();
}

void TGridNavigator::Prior() {
    if (TMemTable* table = Table(); table && table->Active())
        table->Prior();
    UpdateButtons();
}

void TGridNavigator::Next() {
    if (TMemTable* table = Table(); table && table->Active())
        table->Next();
    UpdateButtons();
}

void TGridNavigator::Last() {
    if (TMemTable* table = Table(); table && table->Active())
        table->Last();
    UpdateButtons();
}

void TGridNavigator::Insert() {
    TMemTable* table = Table();
    if (!table || !table->Active() || !FGrid || FGrid->ReadOnly())
        return;
    // A cell still being edited is posted first so its value is kept. The new record is then
    // posted at once and its cell opened for typing.
    FGrid->PostEdit();
    table->Insert();
    table->Post();
    FGrid->EditCurrentCell();
    UpdateButtons();
}

void TGridNavigator::Delete() {
    TMemTable* table = Table();
    if (!table || !table->Active() || table->RecordCount() == 0 || !FGrid || FGrid->ReadOnly())
        return;
    // Any open cell edit is cancelled before the question is asked, whichever answer follows.
    FGrid->CancelEdit();
    if (TDialogs::Current().MessageDlg(QStringLiteral("Delete record?"),
                                       TMsgDlgType::mtConfirmation, mbYes | mbNo, QString(),
                                       mbNo) != mrYes)
        return;
    table->Delete();
    UpdateButtons();
}

// Edit, Post and Cancel touch only the grid's editor, not the table's rows, so they leave the
// buttons as they are.
void TGridNavigator::Edit() {
    if (FGrid)
        FGrid->EditCurrentCell();
}

void TGridNavigator::Post() {
    if (FGrid)
        FGrid->PostEdit();
}

void TGridNavigator::Cancel() {
    if (FGrid)
        FGrid->CancelEdit();
}

void TGridNavigator::Refresh() {
    // Pending cell edits are posted before the owner's refresh hook runs.
    if (FGrid)
        FGrid->PostEdit();
    if (FRefresh)
        FRefresh();
    UpdateButtons();
}
