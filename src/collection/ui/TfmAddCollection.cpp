/*
 * Dialog that collects a new collection's name (at most 255 characters) and a free-text
 * description; Create accepts and Cancel rejects, and the caller reads Collection's text and
 * DescriptionText afterwards.
 */
#include "collection/ui/TfmAddCollection.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfmAddCollection::TfmAddCollection(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("fmAddCollection"));
    setWindowTitle(QStringLiteral("Add collection..."));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    Collection = new QLineEdit(this);
    Collection->setObjectName(QStringLiteral("Collection"));
    Collection->setMaxLength(255);
    Description = new QPlainTextEdit(this);
    Description->setObjectName(QStringLiteral("Description"));
    OKBtn = new QPushButton(QStringLiteral("Create"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    // Create is the default button, so Enter in the name box accepts.
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    auto* form = new QVBoxLayout;
    form->addWidget(new QLabel(QStringLiteral("Name:"), this));
    form->addWidget(Collection);
    form->addWidget(new QLabel(QStringLiteral("Description:"), this));
    form->addWidget(Description);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    resize(340, 260);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    // Until a button is pressed, result() reads Rejected.
    setResult(QDialog::Rejected);
}

QString TfmAddCollection::DescriptionText() const {
    // The plain-text box separates lines with \n; splitting and rejoining turns "a\nb" into
    // "a\r\nb", and an empty box gives an empty string.
    return Description->toPlainText().split(QLatin1Char('\n')).join(QStringLiteral("\r\n"));
}
