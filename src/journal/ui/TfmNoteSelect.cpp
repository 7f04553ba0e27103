/*
 * Loads a chart's notices into a table and grid each time the dialog is shown, and closes the
 * table when it is hidden, so the next showing loads afresh. Moving the grid's current row moves
 * the table's record and re-reads the choice through dsNotes1AfterScroll. The first row is
 * selected on showing, so a choice exists without a click. The result stays Rejected unless Ok is
 * pressed. Collection, chart and the chosen ids are cut to 20 characters.
 */
#include "journal/ui/TfmNoteSelect.h"

#include "journal/TNoteChoices.h"
#include "platform/memtable/TMemTable.h"
#include "platform/sql/TDatabase.h"
#include "widgets/grid/TDataGrid.h"

#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QVBoxLayout>

// The notes table is created here but stays empty until showEvent loads it.
TfmNoteSelect::TfmNoteSelect(QWidget* owner, TDatabase* database, const QString& collection,
                             const QString& chart, const QDateTime& onBoard)
    : QDialog(owner), FDataBase(database), FCollection(collection.left(20)), FChart(chart.left(20)),
      FOnBoard(onBoard), FNotes(std::make_unique<TMemTable>()) {
    setObjectName(QStringLiteral("fmNoteSelect"));
    setWindowTitle(QStringLiteral("Select corrected to note..."));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(275, 501);
    DBGrid1 = new TDataGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->SetDataSource(
        FNotes.get(),
        {{QStringLiteral("ISSUE_YEAR"), QStringLiteral("YEAR"), 51, Qt::AlignCenter, false, true},
         {QStringLiteral("ISSUE_NUMBER"), QStringLiteral("WEEK"), 46, Qt::AlignCenter, false, true},
         {QStringLiteral("NOTE_NUMBER"), QStringLiteral("NOTE"), 137,
          Qt::AlignLeft | Qt::AlignVCenter, false, true}});
    Ok = new QPushButton(QStringLiteral("Ok"), this);
    Ok->setObjectName(QStringLiteral("Ok"));
    Ok->setDefault(true);
    Cancel = new QPushButton(QStringLiteral("Cancel"), this);
    Cancel->setObjectName(QStringLiteral("Cancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Ok);
    buttons->addWidget(Cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(DBGrid1);
    layout->addLayout(buttons);
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                // The grid row number is used as the table's record number, so the grid must show
                // the rows in the table's order. An invalid index leaves the record where it was.
                if (current.isValid() && FNotes->Active())
                    FNotes->SetRecNo(current.row());
                dsNotes1AfterScroll();
            });
    connect(Ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(Cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Until Ok is pressed the result reads Rejected.
    setResult(QDialog::Rejected);
}

TfmNoteSelect::~TfmNoteSelect() = default;

void TfmNoteSelect::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Without a connected database nothing is loaded, and the checks below leave the choice as it
    // was.
    if (FDataBase && FDataBase->Connected())
        TNoteChoices::Load(*FDataBase, FCollection, FChart, FOnBoard, *FNotes);
    if (FNotes->Active() && FNotes->RecordCount() > 0)
        DBGrid1->selectRow(0);
    // selectRow emits no change when row 0 was already current, so the choice is read here as
    // well.
    dsNotes1AfterScroll();
}

void TfmNoteSelect::hideEvent(QHideEvent* event) {
    // Only the table is closed; the choice fields keep their values, so the caller can still read
    // them after exec returns.
    FNotes->Close();
    QDialog::hideEvent(event);
}

// The current row is the choice.
void TfmNoteSelect::dsNotes1AfterScroll() {
    // With no rows or no current record the previous choice is kept. A dialog that never had a row
    // leaves CorrectedTo empty, and the caller checks for that.
    if (!FNotes->Active() || FNotes->RecordCount() == 0 || FNotes->RecNo() < 0)
        return;
    FCorrectedTo = FNotes->AsString(QStringLiteral("NOTE_ID")).left(20);
    FCollectionRef = FNotes->AsString(QStringLiteral("COLLECTION_REF")).left(20);
    // NOTE_NUMBER, then a slash, then ISSUE_YEAR: note N of year Y reads "N/Y".
    FNote = QStringLiteral("%1/%2").arg(FNotes->AsString(QStringLiteral("NOTE_NUMBER")),
                                        FNotes->AsString(QStringLiteral("ISSUE_YEAR")));
}
