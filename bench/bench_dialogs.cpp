// bench_dialogs: opening three dialogs on generated data, each against a bare
// QDialog that shows the same rows in plain QTableWidgets, in alternating
// runs (reference, subject, ...), medians:
//  - "Corrected to..." (the notices of the collection's chart with the most
//    notices, as the journal's pop-up menu opens it);
//  - the collection editor on a 2,000-chart collection (BENCH-2000, made
//    once through the demonstration collection's procedure);
//  - the filter dialog of the 1,500-chart collection (BENCH-1500).
//   bench_dialogs DATABASE [RUNS]
// DATABASE is written to (the collections are added): give a copy. Each
// figure runs from the dialog's construction to its first painted frame,
// the reading of its rows included; the reference's clock runs from filling
// its tables (with rows already in memory) to its first frame, so the ratio
// shows the reading and the program's own widgets together. Run it under a
// display (xvfb-run -a) or with QT_QPA_PLATFORM=offscreen.
#include "TBenchFigures.h"
#include "TDemoCollection.h"

#include "collection/ui/TddfSelectEdition.h"
#include "collection/ui/TddfSelectNote.h"
#include "collection/ui/TfmEditCollection.h"
#include "collection/ui/TfmFilter.h"
#include "diag/TExceptionInfo.h"
#include "journal/ui/TfmNoteSelect.h"
#include "platform/os/TDialogs.h"
#include "platform/sql/TDatabase.h"
#include "platform/sql/TQuery.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEvent>
#include <QHBoxLayout>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <stdexcept>

namespace {

const QString kAdmiralty = QStringLiteral("UKHO");
const QString kEditorCollection = QStringLiteral("BENCH-2000");
const QString kJournalCollection = QStringLiteral("BENCH-1500");

// Messages of the program's dialogs go to standard error; questions are
// answered OK.
class TPrintedDialogs : public TDialogs {
  public:
    TPrintedDialogs() { TDialogs::Install(this); }
    ~TPrintedDialogs() override { TDialogs::Install(nullptr); }
    int MessageDlg(const QString& text, TMsgDlgType, TMsgDlgButtons, const QString&,
                   TMsgDlgBtn) override {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
        return mrOk;
    }
    QString SaveFileName(const QString&, const QString&, const QString&, const QString&) override {
        return QString();
    }
    QString OpenFileName(const QString&, const QString&, const QString&) override {
        return QString();
    }
};

// The rows one table of a dialog shows, as text.
struct TShownTable {
    bool Visible = true; // false: loaded on a page not shown
    QStringList Titles;
    QVector<QStringList> Rows;
};

// The dialog's tables (those on pages not shown too) and its size, read
// when its first frame is up.
struct TShownDialog {
    QVector<TShownTable> Tables;
    QSize Size;
    int ShownTables() const {
        return int(std::count_if(Tables.begin(), Tables.end(),
                                 [](const TShownTable& table) { return table.Visible; }));
    }
    int RowCount() const {
        int rows = 0;
        for (const TShownTable& table : Tables)
            rows += int(table.Rows.size());
        return rows;
    }
};

TShownDialog ReadShown(QDialog& dialog) {
    TShownDialog shown;
    shown.Size = dialog.size();
    for (QTableView* view : dialog.findChildren<QTableView*>()) {
        const QAbstractItemModel* model = view->model();
        if (!model)
            continue;
        TShownTable table;
        table.Visible = view->isVisible();
        for (int column = 0; column < model->columnCount(); ++column)
            table.Titles << model->headerData(column, Qt::Horizontal).toString();
        for (int row = 0; row < model->rowCount(); ++row) {
            QStringList cells;
            for (int column = 0; column < model->columnCount(); ++column)
                cells << model->index(row, column).data().toString();
            table.Rows << cells;
        }
        shown.Tables << table;
    }
    return shown;
}

// Times a modal dialog from the start of the clock to its first painted
// frame: the first expose of a window while the clock runs stops it; the
// dialog is read (when asked) and closed behind the paint.
class TFirstDialogFrame : public QObject {
  public:
    TFirstDialogFrame() { qApp->installEventFilter(this); }
    void Start(TShownDialog* readInto) {
        FReadInto = readInto;
        FSeconds = -1;
        FDone = false;
        FTimer.start();
    }
    double Seconds() const {
        if (FSeconds < 0)
            throw std::runtime_error("the dialog was never shown");
        return FSeconds;
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* window = qobject_cast<QWindow*>(watched);
        if (event->type() == QEvent::Expose && !FDone && window && window->isExposed()) {
            FDone = true;
            QTimer::singleShot(0, this, [this] { Stop(); });
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    void Stop() {
        FSeconds = FTimer.nsecsElapsed() / 1e9;
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        if (FReadInto)
            *FReadInto = ReadShown(*dialog);
        dialog->reject();
    }

    QElapsedTimer FTimer;
    TShownDialog* FReadInto = nullptr;
    double FSeconds = -1;
    bool FDone = true;
};

// The reference: a bare dialog with one QTableWidget per table the subject
// holds, filled with its rows, hidden where the subject's is, at the
// subject's size.
void BareDialog(const TShownDialog& shown) {
    QDialog dialog;
    auto* layout = new QHBoxLayout(&dialog);
    for (const TShownTable& table : shown.Tables) {
        auto* widget = new QTableWidget(int(table.Rows.size()), int(table.Titles.size()), &dialog);
        widget->setHorizontalHeaderLabels(table.Titles);
        for (int row = 0; row < table.Rows.size(); ++row)
            for (int column = 0; column < table.Titles.size(); ++column)
                widget->setItem(row, column,
                                new QTableWidgetItem(table.Rows.at(row).value(column)));
        layout->addWidget(widget);
        widget->setVisible(table.Visible);
    }
    dialog.resize(shown.Size);
    dialog.exec();
}

// One figure: a warm-up of the subject that also reads what it shows, then
// alternating runs of the reference and the subject.
void Compare(TFirstDialogFrame& frame, const char* figure, int runs,
             const std::function<void()>& subject) {
    TShownDialog shown;
    frame.Start(&shown);
    subject();
    frame.Seconds();
    QVector<double> references, subjects;
    for (int run = 0; run < runs; ++run) {
        frame.Start(nullptr);
        BareDialog(shown);
        references << frame.Seconds();
        frame.Start(nullptr);
        subject();
        subjects << frame.Seconds();
    }
    const double reference = TBenchFigures::Median(references);
    const double measured = TBenchFigures::Median(subjects);
    std::printf("%s: %.3f s; bare QDialog with the same %d rows in %d tables (%d shown) %.3f s "
                "(medians of %d)\n",
                figure, measured, shown.RowCount(), int(shown.Tables.size()), shown.ShownTables(),
                reference, runs);
    TBenchFigures::Print(figure, measured, "bare QDialog, same rows", reference, "-");
    std::fflush(stdout);
}

void EnsureCollection(TDatabase& database, const QString& id, int charts) {
    TQuery exists(database, database.ReadTransaction(),
                  QStringLiteral("SELECT COUNT(*) FROM COLLECTION_REFS WHERE COLLECTION = :ID"));
    exists.SetParam(QStringLiteral("ID"), id);
    if (exists.ExecScalar().toInt() == 0)
        TDemoCollection::Create(database, kAdmiralty, charts, id, id);
}

// The collection's chart with an edition on board and the most notices, and
// that edition's date.
void BusiestChart(TDatabase& database, QString& chart, QDateTime& onBoard) {
    TQuery query(database, database.ReadTransaction(), QStringLiteral(R"SQL(
        SELECT FIRST 1 R.CHART, E.PUBLISHED, COUNT(*) AS NOTICES
        FROM COLLECTION_REFS R
        JOIN EDITIONS E ON E.ID = R.EDITION
        JOIN NOTE_REFS N ON N.CHART = R.CHART
        WHERE R.COLLECTION = :ID
        GROUP BY R.CHART, E.PUBLISHED
        ORDER BY 3 DESC)SQL"));
    query.SetParam(QStringLiteral("ID"), kJournalCollection);
    query.ExecQuery();
    if (query.Eof())
        throw std::runtime_error("the collection has no chart with an edition on board");
    chart = query.AsString(QStringLiteral("CHART"));
    onBoard = query.Value(QStringLiteral("PUBLISHED")).toDate().startOfDay();
    query.Close();
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "Usage: bench_dialogs DATABASE [RUNS]\n");
        return 2;
    }
    const int runs = args.size() > 2 ? std::max(1, args.at(2).toInt()) : 5;
    TPrintedDialogs dialogs;
    try {
        TDatabase database;
        database.DBName = args.at(1);
        database.RoleName = QStringLiteral("SYSDBA");
        database.Password = QStringLiteral("quillfern");
        database.Open();
        EnsureCollection(database, kJournalCollection, 1500);
        EnsureCollection(database, kEditorCollection, 2000);
        QString chart;
        QDateTime onBoard;
        BusiestChart(database, chart, onBoard);

        TFirstDialogFrame frame;
        Compare(frame, "corrected-to dialog open", runs, [&] {
            TfmNoteSelect dialog(nullptr, &database, kJournalCollection, chart, onBoard);
            dialog.exec();
        });
        // The drop-downs are the program's single instances, made at start.
        TddfSelectEdition editions;
        TddfSelectNote notes;
        Compare(frame, "collection editor open, 2,000 charts", runs, [&] {
            TfmEditCollection editor(editions, notes);
            editor.SetDataBase(&database);
            editor.SetAdmiralty(kAdmiralty);
            editor.SetCollection(kEditorCollection);
            editor.exec();
        });
        Compare(frame, "filter dialog open, 1,500 charts", runs, [&] {
            TfmFilter filter;
            filter.SetDataBase(&database);
            filter.SetCollection(kJournalCollection);
            filter.SetAdmiralty(kAdmiralty);
            filter.SetFilter(QString());
            filter.exec();
        });
    } catch (...) {
        std::fprintf(stderr, "bench_dialogs: %s\n",
                     qPrintable(TExceptionInfo(std::current_exception()).Message()));
        return 1;
    }
    return 0;
}
