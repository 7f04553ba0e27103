/*
 * Edition drop-down: a frameless popup over the base drop-down's lookup, whose TakeChoice copies
 * the chosen row's ID, cut to 20 characters, and PUBLISHED date into the fields the getters
 * return, and whose ClearChoice empties both.
 */
#include "collection/ui/TddfSelectEdition.h"

#include "collection/TChartLookup.h"
#include "platform/memtable/TMemTable.h"

TddfSelectEdition::TddfSelectEdition(QWidget* parent)
    : TddfDropDown(TChartLookup::EditionsStatement(), QStringLiteral("PUBLISHED"), parent) {
    setObjectName(QStringLiteral("ddfSelectEdition"));
    setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
    resize(140, 160);
}

void TddfSelectEdition::ClearChoice() {
    FId.clear();
    FPublication = QDate();
}

void TddfSelectEdition::TakeChoice(int recNo) {
    const TMemTable& rows = Lookup().Rows();
    FId = rows.RecordValue(recNo, rows.FieldIndex(QStringLiteral("ID"))).toString().left(20);
    FPublication = rows.RecordValue(recNo, rows.FieldIndex(QStringLiteral("PUBLISHED"))).toDate();
}
