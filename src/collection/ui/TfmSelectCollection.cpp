/*
 * Lets the user pick one collection from a list that is filled from the database each time the
 * dialog is shown. showEvent loads the rows into FRows and into the list in the same order, so a
 * list row index also indexes FRows. It preselects the row whose Id matches FCollection, or the
 * first row when none matches. hideEvent copies the selected row's Id and Caption into
 * FCollection. RefreshControls enables the list and OK only while rows are open and not empty, and
 * a double-click accepts only when OK is enabled.
 */
#include "collection/ui/TfmSelectCollection.h"

#include "collection/TCollection.h"
#include "platform/sql/TDatabase.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TfmSelectCollection::TfmSelectCollection(QWidget* owner, TDatabase* database)
    : QDialog(owner), FDataBase(database), FCollection(std::make_unique<TCollection>(database)) {
    setObjectName(QStringLiteral("fmSelectCollection"));
    setWindowTitle(QStringLiteral("Select collection..."));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    Selection = new QListWidget(this);
    Selection->setObjectName(QStringLiteral("Selection"));
    Selection->setFrameShape(QFrame::Box);
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Selection);
    layout->addLayout(buttons);
    resize(320, 300);
    connect(OKBtn, &QPushButton::clicked, this, &TfmSelectCollection::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &TfmSelectCollection::CancelBtnClick);
    connect(Selection, &QListWidget::itemDoubleClicked, this,
            &TfmSelectCollection::SelectionDblClick);
    // The result reads Rejected until OK or a double-click calls done with Accepted.
    setResult(QDialog::Rejected);
    RefreshControls();
}

TfmSelectCollection::~TfmSelectCollection() = default;

void TfmSelectCollection::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    Selection->clear();
    FRows.clear();
    // Without a connected database the list stays empty and disabled, and FOpen then tells
    // hideEvent that FRows holds nothing to read.
    FOpen = FDataBase && FDataBase->Connected();
    if (FOpen) {
        FRows = TCollectionRows::List(*FDataBase);
        int current = 0;
        for (int i = 0; i < FRows.size(); ++i) {
            Selection->addItem(FRows.at(i).Caption);
            // Example: with rows A, B and C and FCollection holding B's Id, row 1 is preselected;
            // with no match, row 0 is.
            if (FRows.at(i).Id == FCollection->Id())
                current = i;
        }
        if (!FRows.isEmpty())
            Selection->setCurrentRow(current);
    }
    RefreshControls();
}

// The choice is taken whatever the result; callers read it after OK.
void TfmSelectCollection::hideEvent(QHideEvent* event) {
    const int row = Selection->currentRow();
    // The bounds check also covers a list that has no current row, which reports -1.
    if (FOpen && row >= 0 && row < FRows.size()) {
        FCollection->SetId(FRows.at(row).Id);
        FCollection->SetCaption(FRows.at(row).Caption);
    }
    // After hiding, the controls are disabled until the next show loads the rows again.
    FOpen = false;
    RefreshControls();
    QDialog::hideEvent(event);
}

void TfmSelectCollection::RefreshControls() {
    const bool usable = FOpen && !FRows.isEmpty();
    Selection->setEnabled(usable);
    OKBtn->setEnabled(usable);
}

void TfmSelectCollection::OKBtnClick() {
    done(QDialog::Accepted);
}
void TfmSelectCollection::CancelBtnClick() {
    done(QDialog::Rejected);
}

void TfmSelectCollection::SelectionDblClick() {
    if (OKBtn->isEnabled())
        done(QDialog::Accepted);
}
