/*
 * Shows one admiralty's loaded issues in a read-only grid that is filled each time the dialog is
 * shown. The constructor builds a fixed-size window around a grid bound to an in-memory table with
 * YEAR, ISSUES and MISSING fields, the last painted in MissingColor. showEvent fills the table
 * through TLoadedIssues::LoadWithMissing when the database is connected, then fits the rows.
 * hideEvent closes the table, so the next showing reads again.
 */
#include "exchange/ui/TfmIssuesViewer.h"

#include "exchange/TLoadedIssues.h"
#include "platform/memtable/TMemTable.h"
#include "platform/sql/TDatabase.h"
#include "widgets/grid/TDataGrid.h"

#include <QHeaderView>
#include <QVBoxLayout>

namespace {

// Width in pixels of the MISSING column, which is also added to the window's fixed width: 336 +
// 150 gives 486.
constexpr int kMissingWidth = 150;

} // namespace

// The admiralty id is cut to its first 20 characters before it is kept.
TfmIssuesViewer::TfmIssuesViewer(QWidget* owner, TDatabase* database, const QString& admiralty)
    : QDialog(owner), FDataBase(database), FAdmiraltyId(admiralty.left(20)),
      FTable(std::make_unique<TMemTable>()) {
    setObjectName(QStringLiteral("fmIssuesViewer"));
    setWindowTitle(QStringLiteral("List of loaded NtMs..."));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    // The missing weeks' column widens the window by its own width.
    setFixedSize(336 + kMissingWidth, 426);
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
    FTable->AddFieldDef(QStringLiteral("MISSING"), ftMemo);
    TGridColumn missing(QStringLiteral("MISSING"), QStringLiteral("MISSING"), kMissingWidth,
                        Qt::AlignLeft | Qt::AlignVCenter, true, true);
    missing.Color = MissingColor();
    // Each column entry gives the field, its title, width, alignment and two flags; the ISSUES
    // field is titled WEEKS.
    DBGridEh1->SetDataSource(FTable.get(), {{QStringLiteral("YEAR"), QStringLiteral("YEAR"), 98,
                                             Qt::AlignCenter, false, true},
                                            {QStringLiteral("ISSUES"), QStringLiteral("WEEKS"), 208,
                                             Qt::AlignLeft | Qt::AlignVCenter, true, true},
                                            missing});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(DBGridEh1);
}

TfmIssuesViewer::~TfmIssuesViewer() = default;

QColor TfmIssuesViewer::MissingColor() {
    return QColor(255, 208, 208);
}

void TfmIssuesViewer::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Without a database or a connection nothing is read. A date passed to SetToday, when valid,
    // replaces today as the day whose week counts as the present one.
    if (FDataBase && FDataBase->Connected())
        TLoadedIssues::LoadWithMissing(*FDataBase, FAdmiraltyId, *FTable,
                                       FToday.isValid() ? FToday : QDate::currentDate());
    DBGridEh1->FitRows();
}

void TfmIssuesViewer::hideEvent(QHideEvent* event) {
    // Closing on hide drops the rows read, so each showing reads the database again instead of
    // keeping the weeks of an earlier showing.
    FTable->Close();
    QDialog::hideEvent(event);
}
