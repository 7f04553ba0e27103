/*
 * Builds the search strip: a label, a clearable text field and a close button. It passes the
 * field's text changes and certain key presses on as signals for the grid to act on.
 */
#include "widgets/grid/TGridSearchPanel.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

TGridSearchPanel::TGridSearchPanel(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("SearchPanel"));
    // The background is filled so that the strip hides whatever lies behind it.
    setAutoFillBackground(true);
    setFrameShape(QFrame::NoFrame);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 2, 2);
    layout->setSpacing(4);
    auto* label = new QLabel(QStringLiteral("Search:"), this);
    FEdit = new QLineEdit(this);
    FEdit->setObjectName(QStringLiteral("SearchText"));
    FEdit->setClearButtonEnabled(true);
    label->setBuddy(FEdit);
    FClose = new QToolButton(this);
    FClose->setObjectName(QStringLiteral("CloseSearch"));
    FClose->setText(QStringLiteral("x"));
    FClose->setToolTip(QStringLiteral("Close the search panel (Esc)"));
    FClose->setAutoRaise(true);
    layout->addWidget(label);
    layout->addWidget(FEdit, 1);
    layout->addWidget(FClose);
    FEdit->installEventFilter(this);
    connect(FEdit, &QLineEdit::textChanged, this, &TGridSearchPanel::TextChanged);
    connect(FClose, &QToolButton::clicked, this, &TGridSearchPanel::CloseRequested);
}

QString TGridSearchPanel::Text() const {
    return FEdit->text();
}

// Return and Enter pressed in the text field become FindNextRequested, and Escape becomes
// CloseRequested. These keys are consumed, so the field does not act on them too; all other keys
// reach it as usual.
bool TGridSearchPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == FEdit && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            emit FindNextRequested();
            return true;
        }
        if (key == Qt::Key_Escape) {
            emit CloseRequested();
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}
