/*
 * Lays a row of editable combo boxes above a data grid, one per listed field, and keeps each box
 * over its column as the header resizes, moves or scrolls. A box's list is built only when it
 * opens, from a caller's value function or from TTitleFilter::Values on the grid's table. Choosing
 * an entry or finishing an edit hands the box's text to the shared TTitleFilter, which filters the
 * table. A text equal to the filter's current one is not passed on, so the table is not filtered
 * again for nothing.
 */
#include "collection/ui/TTitleFilterBar.h"

#include "collection/TTitleFilter.h"
#include "platform/memtable/TMemTable.h"
#include "widgets/grid/TDataGrid.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>

namespace {

// A box whose choices are gathered when its list opens.
class TFilterBox : public QComboBox {
  public:
    TFilterBox(QWidget* parent, std::function<QStringList()> values)
        : QComboBox(parent), FValues(std::move(values)) {
        setEditable(true);
        // Typed texts stay filter texts and never become list entries.
        setInsertPolicy(QComboBox::NoInsert);
        lineEdit()->setPlaceholderText(QStringLiteral("(all)"));
    }
    void showPopup() override {
        const QString text = currentText();
        // Signals are blocked so that clearing and refilling do not report the passing changes of
        // the current text.
        blockSignals(true);
        clear();
        // The blank first entry lets the user pick no condition at all.
        addItem(QString());
        addItems(FValues());
        // Restores the text that clear() wiped.
        setEditText(text);
        blockSignals(false);
        QComboBox::showPopup();
    }

  private:
    std::function<QStringList()> FValues;
};

} // namespace

TTitleFilterBar::TTitleFilterBar(TDataGrid* grid, TTitleFilter& filter, QWidget* parent)
    : QWidget(parent), FGrid(grid), FFilter(filter) {
    QHeaderView* header = grid->horizontalHeader();
    connect(header, &QHeaderView::sectionResized, this, &TTitleFilterBar::Arrange);
    connect(header, &QHeaderView::sectionMoved, this, &TTitleFilterBar::Arrange);
    connect(header, &QHeaderView::geometriesChanged, this, &TTitleFilterBar::Arrange);
    connect(grid->horizontalScrollBar(), &QScrollBar::valueChanged, this,
            &TTitleFilterBar::Arrange);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void TTitleFilterBar::SetFields(const QStringList& fields, TValues values) {
    // A new field list replaces every box; the old boxes are deleted.
    qDeleteAll(FBoxes);
    FBoxes.clear();
    FFields = fields;
    FValues = std::move(values);
    for (const QString& field : fields) {
        // A caller's function takes precedence. Without one, the values come from the table the
        // grid shows at the moment the list opens, and there are none while the grid has no table.
        auto* box = new TFilterBox(this, [this, field] {
            if (FValues)
                return FValues(field);
            TMemTable* table = FGrid->DataSource();
            return table ? TTitleFilter::Values(*table, field) : QStringList();
        });
        box->setObjectName(QStringLiteral("Filter_") + field);
        // Keyed in upper case, as the filter's own keys are, so lookups by field ignore letter
        // case.
        FBoxes.insert(field.toUpper(), box);
        // Both a pick from the list and a confirmed typed text end in Apply, whose equality check
        // keeps the two from filtering twice.
        connect(box, &QComboBox::activated, this, [this, field] { Apply(field); });
        connect(box->lineEdit(), &QLineEdit::editingFinished, this,
                [this, field] { Apply(field); });
    }
    Arrange();
}

void TTitleFilterBar::SetText(const QString& field, const QString& text) {
    if (QComboBox* box = Box(field)) {
        box->setEditText(text);
        Apply(field);
    }
}

void TTitleFilterBar::Apply(const QString& field) {
    const QComboBox* box = Box(field);
    // Does nothing without a box, or when the filter already holds this text, for example on Enter
    // after choosing the entry that is already set.
    if (!box || box->currentText() == FFilter.Text(field))
        return;
    FFilter.SetText(field, box->currentText());
}

QSize TTitleFilterBar::sizeHint() const {
    // The height comes from a throwaway editable combo box, so the bar matches its boxes; the
    // width is fixed at 100.
    QComboBox probe;
    probe.setEditable(true);
    return QSize(100, probe.sizeHint().height());
}

void TTitleFilterBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Arrange();
}

// Each box lies over its column, as far as the column shows.
void TTitleFilterBar::Arrange() {
    const QHeaderView* header = FGrid->horizontalHeader();
    const TMemTable* table = FGrid->DataSource();
    // left is where the grid's first column starts in this bar's coordinates: the grid's position
    // minus the bar's, plus the frame and the row-header width.
    const int left =
        FGrid->frameWidth() + FGrid->verticalHeader()->width() + FGrid->geometry().left() - x();
    // right is the last pixel inside the grid's frame, so no box reaches past it.
    const int right = FGrid->geometry().right() - x() - FGrid->frameWidth();
    for (const QString& field : std::as_const(FFields)) {
        QComboBox* box = Box(field);
        // A field unknown to the table, or a column that is missing or hidden, hides its box.
        const int section = table ? table->FieldIndex(field) : -1;
        if (section < 0 || section >= header->count() || header->isSectionHidden(section)) {
            box->hide();
            continue;
        }
        const int start = left + header->sectionViewportPosition(section);
        // Worked case: with left 40, a section at viewport position -30 and width 100 gives start
        // 10, from 40 and end 110, so the box is 70 wide.
        const int end = std::min(start + header->sectionSize(section), right);
        const int from = std::max(start, left);
        // Slivers narrower than 8 pixels are hidden rather than drawn.
        if (end - from < 8) {
            box->hide();
            continue;
        }
        box->setGeometry(from, 0, end - from, height());
        box->show();
    }
}
