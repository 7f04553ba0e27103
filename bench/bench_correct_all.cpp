// bench_correct_all: times "Set all charts corrected" in the main window
// (offscreen) against the companion's "correct-all", side by side in one run,
// on copies of the same database.
//   bench_correct_all DATABASE [COLLECTION] [ADMIRALTY] [FROM] [TO]
// The defaults are the demonstration journal: DEMO-VESSEL, UKHO, weeks 1/2024
// to 53/2026 (build/bin/database.fdb after the "demo" target). Each figure is
// the median of three runs. The reference is the companion's own path run in
// this process: the journal loaded, its charts counted and marked.
#include "TBenchFigures.h"
#include "app/TAdmiraltyMenuItem.h"
#include "app/TfrmMain.h"
#include "collection/TCollection.h"
#include "collection/TPeriod.h"
#include "db/ui/TConnectionCommands.h"
#include "diag/TExceptionInfo.h"
#include "journal/TCorrectedTo.h"
#include "journal/TJournal.h"
#include "platform/memtable/TMemTable.h"
#include "platform/os/TDialogs.h"
#include "platform/sql/TDatabase.h"
#include "widgets/grid/TDataGrid.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace {

// Each figure is the median of this many runs; an odd count makes the median one of the measured
// runs.
constexpr int kRuns = 3;

struct TJob {
    QString Collection = QStringLiteral("DEMO-VESSEL");
    QString Admiralty = QStringLiteral("UKHO");
    // These defaults apply when the command line gives fewer arguments; FROM and TO each replace
    // both week and year.
    int FromWeek = 1, FromYear = 2024, ToWeek = 53, ToYear = 2026;
};

// Confirms every question, as the officer does, and keeps the last text.
class TConfirmAll : public TDialogs {
  public:
    // Installs itself as the dialog handler for its lifetime and removes the handler when
    // destroyed, so it must outlive every window command it answers.
    TConfirmAll() { TDialogs::Install(this); }
    ~TConfirmAll() override { TDialogs::Install(nullptr); }
    QString LastText;
    int MessageDlg(const QString& text, TMsgDlgType, TMsgDlgButtons, const QString&,
                   TMsgDlgBtn) override {
        // Only the latest message is kept, so the printed question is the last one asked across
        // all window runs.
        LastText = text;
        // Every question returns OK, so the command goes on without waiting for a user.
        return mrOk;
    }
    QString SaveFileName(const QString&, const QString&, const QString&, const QString&) override {
        // File prompts always return an empty name.
        return QString();
    }
    QString OpenFileName(const QString&, const QString&, const QString&) override {
        return QString();
    }
};

bool ParseWeek(const QString& text, int& week, int& year) {
    // Accepts exactly "week/year", e.g. "53/2026"; "53" or "1/2/3" fail. On "x/2024" the outputs
    // are still written (week 0, year 2024) but the result is false.
    const QStringList parts = text.split(QLatin1Char('/'));
    bool weekOk = false, yearOk = false;
    if (parts.size() == 2) {
        week = parts.at(0).toInt(&weekOk);
        year = parts.at(1).toInt(&yearOk);
    }
    return weekOk && yearOk;
}

void SetPeriod(TPeriod& period, const TJob& job) {
    period.From().SetTimePoint(job.FromWeek, TYear(job.FromYear));
    period.To().SetTimePoint(job.ToWeek, TYear(job.ToYear));
}

QString CopyOf(const QString& database, const QTemporaryDir& dir, const QString& name) {
    const QString copy = dir.filePath(name);
    // QFile::copy does not overwrite an existing file; each name is copied once into the fresh
    // temporary folder.
    if (!QFile::copy(database, copy))
        throw std::runtime_error("cannot copy the database");
    // Gives the owner read and write access so the copy can be written even when the source file
    // is read-only.
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
    return copy;
}

// The companion's path in this process: load the journal, then count the
// charts and mark them, each step timed. Returns the number of charts.
int CorePath(const QString& file, const TJob& job, double& loading, double& marking) {
    TDatabase database;
    database.DBName = file;
    database.RoleName = QStringLiteral("SYSDBA");
    database.Password = QStringLiteral("quillfern");
    database.Open();
    // Opening the database is outside the clock; loading covers only the journal refresh.
    QElapsedTimer timer;
    timer.start();
    TJournal journal;
    TPeriod period;
    SetPeriod(period, job);
    journal.Refresh(database, job.Collection, job.Admiralty, period, TOrderBy::obChart);
    loading = timer.nsecsElapsed() / 1e9;
    timer.restart();
    // marking covers both the count and the marking; the returned number is the charts found to
    // correct.
    const QStringList charts = TCorrectedTo::ChartsToCorrect(journal.Table());
    TCorrectedTo::AutoCorrect(database, job.Collection, charts, &journal.Table());
    marking = timer.nsecsElapsed() / 1e9;
    return int(charts.size());
}

double CompanionProcess(const QString& file, const TJob& job) {
    QProcess cli;
    QElapsedTimer timer;
    timer.start();
    // Runs the companion program beside this executable on the same job; the clock covers process
    // start, journal load and marking.
    cli.start(QCoreApplication::applicationDirPath() + QStringLiteral("/vendra-cli"),
              {QStringLiteral("--db"), file, QStringLiteral("correct-all"),
               QStringLiteral("--collection"), job.Collection, QStringLiteral("--admiralty"),
               job.Admiralty, QStringLiteral("--from"),
               QStringLiteral("%1/%2").arg(job.FromWeek).arg(job.FromYear), QStringLiteral("--to"),
               QStringLiteral("%1/%2").arg(job.ToWeek).arg(job.ToYear)});
    // Ten-minute limit; a timeout or a non-zero exit throws with the program's standard error.
    if (!cli.waitForFinished(600000) || cli.exitCode() != 0)
        throw std::runtime_error("vendra-cli correct-all failed: " +
                                 cli.readAllStandardError().toStdString());
    return timer.nsecsElapsed() / 1e9;
}

// The main window on its own program folder, connected, with the journal of
// the job open.
std::unique_ptr<TfrmMain> OpenWindow(const QString& folder, const QString& file, const TJob& job) {
    // folder must end with a separator because the file name is appended directly; main passes a
    // path with a trailing slash.
    QFile ini(folder + QStringLiteral("database.ini"));
    if (!ini.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write database.ini");
    // Only the database name is written, and the window is built on this folder so it reads that
    // setting.
    ini.write(QStringLiteral("[DATABASE]\nDBName=%1\n").arg(file).toUtf8());
    ini.close();
    auto window = std::make_unique<TfrmMain>(folder);
    window->show();
    window->findChild<TConnectionCommands*>()->ConnectionState(
        window->findChild<QAction*>(QStringLiteral("mmConnect")));
    // Triggers the menu item of the job's admiralty; the check below catches a database without
    // it.
    for (auto* item : window->findChildren<TAdmiraltyMenuItem*>())
        if (item->Admiralty() == job.Admiralty)
            item->trigger();
    if (window->GetAdmiralty() != job.Admiralty)
        throw std::runtime_error("the admiralty is not in the database");
    window->Collection().SetId(job.Collection);
    window->Collection().SetCaption(job.Collection);
    SetPeriod(window->Period(), job);
    // Loads the journal, then processEvents lets pending paints finish before any timing starts.
    window->RefreshJournal();
    QCoreApplication::processEvents();
    return window;
}

// From the click to the grid painted again.
double WindowCommand(TfrmMain& window) {
    QAction* command = window.findChild<QAction*>(QStringLiteral("tbAutoCorr"));
    QElapsedTimer timer;
    timer.start();
    // trigger runs the command at once, including the confirmations answered by TConfirmAll;
    // processEvents then delivers the repaint it queued.
    command->trigger();
    QCoreApplication::processEvents();
    return timer.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char** argv) {
    // Set before QApplication is created, so windows render offscreen without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    TJob job;
    // A database path is required; a malformed FROM or TO also prints the usage and exits with 2.
    if (args.size() < 2 ||
        (args.size() > 4 && !ParseWeek(args.at(4), job.FromWeek, job.FromYear)) ||
        (args.size() > 5 && !ParseWeek(args.at(5), job.ToWeek, job.ToYear))) {
        std::fprintf(stderr,
                     "Usage: bench_correct_all DATABASE [COLLECTION] [ADMIRALTY] [FROM] [TO]\n");
        return 2;
    }
    if (args.size() > 2)
        job.Collection = args.at(2);
    if (args.size() > 3)
        job.Admiralty = args.at(3);
    try {
        QTemporaryDir dir;
        // Three separate copies let the window, the companion process and the in-process path each
        // start from the same source database without affecting one another.
        const QString windowCopy = CopyOf(args.at(1), dir, QStringLiteral("window.fdb"));
        const QString cliCopy = CopyOf(args.at(1), dir, QStringLiteral("cli.fdb"));
        const QString coreCopy = CopyOf(args.at(1), dir, QStringLiteral("core.fdb"));

        QVector<double> loads, marks, process, windowTimes;
        int charts = 0;
        // In-process and companion runs alternate within each round; each reuses its own copy, so
        // later runs find the marks left by earlier ones.
        for (int run = 0; run < kRuns; ++run) {
            double loading = 0, marking = 0;
            charts = CorePath(coreCopy, job, loading, marking);
            loads << loading;
            marks << marking;
            process << CompanionProcess(cliCopy, job);
        }
        int rows = 0;
        QString question;
        {
            // Scoped so the window is destroyed and the dialog handler removed before the figures
            // print.
            TConfirmAll confirm;
            auto window = OpenWindow(dir.path() + QLatin1Char('/'), windowCopy, job);
            // Rows are counted once, before any command runs.
            rows = window->Journal().Table().RecordCount();
            // Every run uses the same window, so later clicks act on a journal the first click
            // already marked.
            for (int run = 0; run < kRuns; ++run)
                windowTimes << WindowCommand(*window);
            question = confirm.LastText;
            window->close();
        }
        const double loading = TBenchFigures::Median(loads),
                     reference = TBenchFigures::Median(marks), cli = TBenchFigures::Median(process),
                     shown = TBenchFigures::Median(windowTimes);
        std::printf("journal %s, %s, %d/%d..%d/%d: %d rows, %d charts to correct\n",
                    qPrintable(job.Collection), qPrintable(job.Admiralty), job.FromWeek,
                    job.FromYear, job.ToWeek, job.ToYear, rows, charts);
        std::printf("the window asked: %s\n", qPrintable(question));
        std::printf("companion's marking in process (count, mark; reference):  %.3f s\n",
                    reference);
        // The ratio compares the window with the in-process marking alone, leaving the journal
        // load out.
        std::printf("window \"Set all charts corrected\" (click to repaint):     %.3f s  "
                    "ratio %.2f\n",
                    shown, shown / reference);
        std::printf("companion's journal load in process:                      %.3f s\n", loading);
        std::printf("vendra-cli correct-all (whole process, load included):    %.3f s\n", cli);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    } catch (...) {
        // Exceptions not derived from std::exception get their message through TExceptionInfo.
        std::fprintf(stderr, "%s\n",
                     qPrintable(TExceptionInfo(std::current_exception()).Message()));
        return 1;
    }
}
