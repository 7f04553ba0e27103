#include "exchange/ui/TfmIssuesViewer.h"

#include "exchange/TLoadedIssues.h"
#include "platform/memtable/TMemTable.h"
#include "platform/sql/TDatabase.h"
#include "widgets/grid/TDataGrid.h"

#include <QHeaderView>
#include <QVBoxLayout>

TfmIssuesViewer::TfmIssuesViewer(QWidget* owner, TDatabase* database, const QString& admiralty)
    : QDialog(owner), FDataBase(database), FAdmiraltyId(admiralty.left(20)),
      FTable(std::make_unique<TMemTable>()) {
    setObjectName(QStringLiteral("fmIssuesViewer"));
    setWindowTitle(QStringLiteral("List of loaded NtMs..."));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(336, 426);
    DBGridEh1 = new TDataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->verticalHeader()->hide();
    DBGridEh1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh1->horizontalHeader()->setSectionsMovable(true);
    // The selected row stands out in pale yellow, the rest keep their colours.
    DBGridEh1->setStyleSheet(QStringLiteral(
        "QTableView { selection-background-color: rgb(254, 255, 213); selection-color: black; }"));
    // The grid shows its two columns even while nothing is read (no
    // connection); a read replaces these fields by the query's columns.
    FTable->AddFieldDef(QStringLiteral("YEAR"), ftSmallint);
    FTable->AddFieldDef(QStringLiteral("ISSUES"), ftMemo);
    DBGridEh1->SetDataSource(FTable.get(), {{QStringLiteral("YEAR"), QStringLiteral("YEAR"), 98,
                                             Qt::AlignCenter, false, true},
                                            {QStringLiteral("ISSUES"), QStringLiteral("WEEKS"), 208,
                                             Qt::AlignLeft | Qt::AlignVCenter, true, true}});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(DBGridEh1);
}

TfmIssuesViewer::~TfmIssuesViewer() = default;

void TfmIssuesViewer::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (FDataBase && FDataBase->Connected())
        TLoadedIssues::Load(*FDataBase, FAdmiraltyId, *FTable);
    DBGridEh1->FitRows();
}

void TfmIssuesViewer::hideEvent(QHideEvent* event) {
    FTable->Close();
    QDialog::hideEvent(event);
}
