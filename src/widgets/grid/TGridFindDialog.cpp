/*
 * Builds the find dialog and runs each search through the finder function its owner gives. A
 * message shows below the fields when nothing is found.
 */
#include "widgets/grid/TGridFindDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TGridFindDialog::TGridFindDialog(QWidget* parent, TFinder finder)
    : QDialog(parent), FFinder(std::move(finder)) {
    setObjectName(QStringLiteral("GridFindDialog"));
    setWindowTitle(QStringLiteral("Find"));
    FindText = new QLineEdit(this);
    FindText->setObjectName(QStringLiteral("FindText"));
    MatchCase = new QCheckBox(QStringLiteral("Match case"), this);
    Status = new QLabel(this);
    auto* buttons = new QDialogButtonBox(this);
    FindNext = buttons->addButton(QStringLiteral("Find next"), QDialogButtonBox::ActionRole);
    // As the default button, it also answers Return pressed in the text field.
    FindNext->setDefault(true);
    buttons->addButton(QDialogButtonBox::Close);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Find what:"), FindText);
    form->addRow(QString(), MatchCase);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(Status);
    layout->addWidget(buttons);
    connect(FindNext, &QPushButton::clicked, this, &TGridFindDialog::FindNextClick);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // A message about the old text is cleared as soon as the text changes.
    connect(FindText, &QLineEdit::textChanged, Status, &QLabel::clear);
}

void TGridFindDialog::FindNextClick() {
    // An empty text calls no finder and leaves the message as it was. Otherwise a hit clears the
    // message and a miss names the text searched for.
    if (FindText->text().isEmpty())
        return;
    const bool found =
        FFinder(FindText->text(), MatchCase->isChecked() ? Qt::CaseSensitive : Qt::CaseInsensitive);
    Status->setText(found ? QString()
                          : QStringLiteral("\"%1\" was not found.").arg(FindText->text()));
}
