/*
 * A popup frame that lists rows from a TChartLookup built from the statement, showing one field of
 * each row and keeping the row number in each entry. Setting the database or the chart refills the
 * list at once, and each showing reopens the lookup and refills the list again. A double-click or
 * Enter sets the accepted flag, lets the subclass take the row through TakeChoice, and closes.
 * Hiding by any route emits Closed, so listeners can read Accepted once the choice has been taken.
 */
#include "collection/ui/TddfDropDown.h"

#include "collection/TChartLookup.h"
#include "collection/TTitleFilter.h"
#include "platform/memtable/TMemTable.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>

TddfDropDown::TddfDropDown(const QString& statement, const QString& shownField, QWidget* parent)
    : QFrame(parent, Qt::Popup), FLookup(std::make_unique<TChartLookup>(statement)),
      FShownField(shownField) {
    setFrameShape(QFrame::Box);
    List = new QListWidget(this);
    List->setObjectName(QStringLiteral("List"));
    List->setFrameShape(QFrame::NoFrame);
    FLayout = new QVBoxLayout(this);
    // A one-pixel margin keeps the box frame visible around the list.
    FLayout->setContentsMargins(1, 1, 1, 1);
    FLayout->setSpacing(0);
    FLayout->addWidget(List);
    connect(List, &QListWidget::itemDoubleClicked, this, &TddfDropDown::ListDblClick);
}

TddfDropDown::~TddfDropDown() = default;

TDatabase* TddfDropDown::DataBase() const {
    return FLookup->DataBase();
}

void TddfDropDown::SetDataBase(TDatabase* value) {
    FLookup->SetDataBase(value);
    FillList();
}

QString TddfDropDown::Chart() const {
    return FLookup->Chart();
}

void TddfDropDown::SetChart(const QString& value) {
    FLookup->SetChart(value);
    FillList();
}

void TddfDropDown::FillList() {
    List->clear();
    const TMemTable& rows = FLookup->Rows();
    // While the lookup is inactive, the list stays empty.
    if (!FLookup->Active())
        return;
    // If the rows lack the shown field, each row still gets a blank entry, so the entry count
    // matches the row count.
    const int field = rows.FieldIndex(FShownField);
    for (int r = 0; r < rows.RecordCount(); ++r) {
        auto* item = new QListWidgetItem(
            field < 0 ? QString() : TTitleFilter::DisplayText(rows.RecordValue(r, field)), List);
        // TakeChoice gets this row number back.
        item->setData(Qt::UserRole, r);
    }
    // Starting on the first entry lets Enter choose right away.
    if (List->count() > 0)
        List->setCurrentRow(0);
}

// A popup window of the main window while a modal editor is up: made a
// transient of the editor, so that it counts as the editor's own window.
void TddfDropDown::DropDown(QWidget* owner, const QRect& below) {
    QPoint at = below.bottomLeft() + QPoint(0, 1);
    if (const QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // Opens above the rectangle when it would otherwise run past the screen's bottom.
        if (at.y() + height() > area.bottom())
            at.setY(below.top() - height() - 1);
        // Keeps the popup on screen horizontally. The max covers a popup wider than the screen: an
        // area of 0..1919 and a width of 2000 place it at x 0.
        at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - width())));
    }
    move(at);
    if (owner) {
        // The native window must exist before a transient parent can be set on it.
        create();
        if (QWindow* window = windowHandle())
            window->setTransientParent(owner->window()->windowHandle());
    }
    show();
    List->setFocus();
}

void TddfDropDown::ListDblClick() {
    QListWidgetItem* item = List->currentItem();
    // Without a current entry, or with an inactive lookup, Accepted stays false and the drop-down
    // stays open.
    if (!item || !FLookup->Active())
        return;
    // Set before TakeChoice and close, so the Closed handlers already see it true.
    FAccepted = true;
    TakeChoice(item->data(Qt::UserRole).toInt());
    close();
}

// Each showing starts without a choice, on the list as the database holds
// it now.
void TddfDropDown::showEvent(QShowEvent* event) {
    FAccepted = false;
    ClearChoice();
    FLookup->Reopen();
    FillList();
    QFrame::showEvent(event);
}

void TddfDropDown::hideEvent(QHideEvent* event) {
    QFrame::hideEvent(event);
    // Emitted after every hide, so Enter, a double-click, Escape and a click outside all reach the
    // Closed handlers.
    emit Closed();
}

void TddfDropDown::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept();
        ListDblClick();
        return;
    case Qt::Key_Escape:
        event->accept();
        close();
        return;
    default:
        QFrame::keyPressEvent(event);
    }
}
