/*
 * Builds a modal dialog with four spin boxes for the start and end week and year of a period, held
 * in FFrom and FTo. Execute copies both time points into the boxes before showing the dialog. From
 * then on, each text change in a box writes straight into the matching time point, so the values
 * change while the user types, whether the dialog later ends with OK or with Cancel. A caller that
 * needs the old period after a Cancel must keep its own copy.
 */
#include "collection/ui/TPeriodPickerDlg.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <limits>

namespace {

// A text that is not an integer leaves the value as it is.
template <typename Setter> void StoreInteger(const QString& text, Setter store) {
    bool ok = false;
    // Blanks around the text are dropped before parsing; a partial entry such as a lone minus sign
    // fails to parse and leaves the stored value unchanged.
    const int value = text.trimmed().toInt(&ok);
    if (ok)
        store(value);
}

} // namespace

TPeriodPickerDlg::TPeriodPickerDlg(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("PeriodPickerDlg"));
    setWindowTitle(QStringLiteral("Select period of notes..."));
    // A title bar with only a close button, no minimize or maximize.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    FromWeekEdit = NewBox("FromWeekEdit");
    FromYearEdit = NewBox("FromYearEdit");
    ToWeekEdit = NewBox("ToWeekEdit");
    ToYearEdit = NewBox("ToYearEdit");
    // Row 0 holds the column titles; rows 1 and 2 hold the FROM and TO boxes, with the week in
    // column 1 and the year in column 2.
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("WEEK"), this), 0, 1, Qt::AlignHCenter);
    grid->addWidget(new QLabel(QStringLiteral("YEAR"), this), 0, 2, Qt::AlignHCenter);
    grid->addWidget(new QLabel(QStringLiteral("FROM:"), this), 1, 0);
    grid->addWidget(FromWeekEdit, 1, 1);
    grid->addWidget(FromYearEdit, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("TO:"), this), 2, 0);
    grid->addWidget(ToWeekEdit, 2, 1);
    grid->addWidget(ToYearEdit, 2, 2);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("OK"));
    // Enter in a box presses OK.
    ok->setDefault(true);
    QPushButton* cancel =
        buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("Cancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(buttons);
    // Connected after the boxes exist. FillBoxes later calls setValue, which changes the text and
    // so fires these slots; they write the same values back.
    connect(FromWeekEdit, &QSpinBox::textChanged, this, &TPeriodPickerDlg::FromWeekEditChange);
    connect(FromYearEdit, &QSpinBox::textChanged, this, &TPeriodPickerDlg::FromYearEditChange);
    connect(ToWeekEdit, &QSpinBox::textChanged, this, &TPeriodPickerDlg::ToWeekEditChange);
    connect(ToYearEdit, &QSpinBox::textChanged, this, &TPeriodPickerDlg::ToYearEditChange);
    // Starts as Rejected, so result() reads Rejected before the first run.
    setResult(QDialog::Rejected);
}

// Boxes without bounds, stepping by one.
QSpinBox* TPeriodPickerDlg::NewBox(const char* name) {
    auto* box = new QSpinBox(this);
    box->setObjectName(QString::fromLatin1(name));
    // The full int range, so a box never clamps a value handed over from a time point.
    box->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    box->setSingleStep(1);
    return box;
}

void TPeriodPickerDlg::FillBoxes() {
    // Reads week and year from the time points, replacing whatever the boxes showed after the last
    // run.
    FromWeekEdit->setValue(FFrom.Week());
    FromYearEdit->setValue(FFrom.Year());
    ToWeekEdit->setValue(FTo.Week());
    ToYearEdit->setValue(FTo.Year());
}

bool TPeriodPickerDlg::Execute() {
    FillBoxes();
    return exec() == QDialog::Accepted;
}

void TPeriodPickerDlg::FromWeekEditChange(const QString& text) {
    // Each keystroke stores at once: typing 1 and then 2 stores week 1 and then week 12.
    StoreInteger(text, [this](int value) { FFrom.SetWeek(TWeek(value)); });
}
void TPeriodPickerDlg::FromYearEditChange(const QString& text) {
    StoreInteger(text, [this](int value) { FFrom.SetYear(TYear(value)); });
}
void TPeriodPickerDlg::ToWeekEditChange(const QString& text) {
    StoreInteger(text, [this](int value) { FTo.SetWeek(TWeek(value)); });
}
void TPeriodPickerDlg::ToYearEditChange(const QString& text) {
    StoreInteger(text, [this](int value) { FTo.SetYear(TYear(value)); });
}
