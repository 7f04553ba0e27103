/*
 * Note drop-down: the base drop-down's lookup list, with a close-button row inserted above it and
 * a size-grip row appended below it. TakeChoice copies the chosen row's ID, cut to 20 characters,
 * and its CAPTION into the fields the getters return; ClearChoice empties both.
 */
#include "collection/ui/TddfSelectNote.h"

#include "collection/TChartLookup.h"
#include "platform/memtable/TMemTable.h"

#include <QHBoxLayout>
#include <QSizeGrip>
#include <QToolButton>
#include <QVBoxLayout>

TddfSelectNote::TddfSelectNote(QWidget* parent)
    : TddfDropDown(TChartLookup::NotesStatement(), QStringLiteral("CAPTION"), parent) {
    setObjectName(QStringLiteral("ddfSelectNote"));
    CloseBtn = new QToolButton(this);
    CloseBtn->setObjectName(QStringLiteral("CloseBtn"));
    CloseBtn->setText(QStringLiteral("x"));
    CloseBtn->setAutoRaise(true);
    CloseBtn->setToolTip(QStringLiteral("Close"));
    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->addStretch();
    top->addWidget(CloseBtn);
    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->addStretch();
    bottom->addWidget(new QSizeGrip(this), 0, Qt::AlignBottom | Qt::AlignRight);
    // Index 0 puts the close button above everything the base layout already holds; the grip row
    // goes after all of it.
    Layout()->insertLayout(0, top);
    Layout()->addLayout(bottom);
    connect(CloseBtn, &QToolButton::clicked, this, &QWidget::close);
    resize(170, 220);
}

void TddfSelectNote::ClearChoice() {
    FNoteId.clear();
    FNoteNo.clear();
}

void TddfSelectNote::TakeChoice(int recNo) {
    const TMemTable& rows = Lookup().Rows();
    FNoteId = rows.RecordValue(recNo, rows.FieldIndex(QStringLiteral("ID"))).toString().left(20);
    FNoteNo = rows.RecordValue(recNo, rows.FieldIndex(QStringLiteral("CAPTION"))).toString();
    // Both values are read before the lookup is closed.
    Lookup().Close();
}
