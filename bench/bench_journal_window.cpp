// bench_journal_window: times the journal's refresh in the main window, from
// the call to the grid painted with every follow-up the refresh queued, next
// to the companion's journal of the same period ("vendra-cli journal", the
// whole process), alternating, on copies of the same database.
//   bench_journal_window DATABASE [COLLECTION] [ADMIRALTY] [RUNS]
// The defaults are the benchmark collection BENCH-1500 of bench_journal and
// UKHO; the periods are one year (1/2020 to 53/2020) and eleven years
// (1/2016 to 53/2026). Run it under xvfb-run -a for a window that is really
// mapped and painted; without a display it falls back to offscreen.
#include "TBenchFigures.h"
#include "app/TAdmiraltyMenuItem.h"
#include "app/TfrmMain.h"
#include "collection/TCollection.h"
#include "collection/TPeriod.h"
#include "db/ui/TConnectionCommands.h"
#include "diag/TExceptionInfo.h"
#include "journal/TJournal.h"
#include "platform/memtable/TMemTable.h"
#include "platform/sql/TDatabase.h"
#include "widgets/grid/TDataGrid.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace {

struct TSpan {
    const char* Name;
    int FromYear;
    int ToYear;
};

const TSpan kSpans[] = {{"1 year", 2020, 2020}, {"11 years", 2016, 2026}};

QString CopyOf(const QString& database, const QTemporaryDir& dir, const QString& name) {
    const QString copy = dir.filePath(name);
    if (!QFile::copy(database, copy))
        throw std::runtime_error("cannot copy the database");
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
    return copy;
}

// Counts the paints of a widget.
class TPaintCounter : public QObject {
  public:
    explicit TPaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int Paints = 0;

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++Paints;
        return false;
    }
};

// Lets the window do what is pending: the posted events, the paints and the
// zero-interval timers queued so far.
void Settle() {
    QEventLoop loop;
    QTimer::singleShot(0, &loop, &QEventLoop::quit);
    loop.exec();
    QCoreApplication::processEvents();
}

std::unique_ptr<TfrmMain> OpenWindow(const QString& folder, const QString& file,
                                     const QString& collection, const QString& admiralty) {
    QFile ini(folder + QStringLiteral("database.ini"));
    if (!ini.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write database.ini");
    ini.write(QStringLiteral("[DATABASE]\nDBName=%1\n").arg(file).toUtf8());
    ini.close();
    auto window = std::make_unique<TfrmMain>(folder);
    window->resize(1024, 768);
    window->show();
    window->findChild<TConnectionCommands*>()->ConnectionState(
        window->findChild<QAction*>(QStringLiteral("mmConnect")));
    for (auto* item : window->findChildren<TAdmiraltyMenuItem*>())
        if (item->Admiralty() == admiralty)
            item->trigger();
    if (window->GetAdmiralty() != admiralty)
        throw std::runtime_error("the admiralty is not in the database");
    window->Collection().SetId(collection);
    window->Collection().SetCaption(collection);
    Settle();
    return window;
}

// From the call to the grid painted again, with the work the refresh left
// queued (timers, posted events) done.
double WindowRefresh(TfrmMain& window, const TSpan& span, int& rows) {
    window.Period().From().SetTimePoint(1, TYear(span.FromYear));
    window.Period().To().SetTimePoint(53, TYear(span.ToYear));
    TPaintCounter painted(window.Grid().viewport());
    QElapsedTimer timer;
    timer.start();
    window.RefreshJournal();
    while (painted.Paints == 0 && timer.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    Settle();
    const double seconds = timer.nsecsElapsed() / 1e9;
    rows = window.Journal().Table().RecordCount();
    return seconds;
}

// The companion's journal of the same period, the whole process, its rows
// written to a file.
double Companion(const QString& file, const QString& collection, const QString& admiralty,
                 const TSpan& span, const QString& output) {
    QProcess cli;
    cli.setStandardOutputFile(output);
    QElapsedTimer timer;
    timer.start();
    cli.start(QCoreApplication::applicationDirPath() + QStringLiteral("/vendra-cli"),
              {QStringLiteral("--db"), file, QStringLiteral("journal"),
               QStringLiteral("--collection"), collection, QStringLiteral("--admiralty"), admiralty,
               QStringLiteral("--from"), QStringLiteral("1/%1").arg(span.FromYear),
               QStringLiteral("--to"), QStringLiteral("53/%1").arg(span.ToYear)});
    if (!cli.waitForFinished(600000) || cli.exitCode() != 0)
        throw std::runtime_error("vendra-cli journal failed: " +
                                 cli.readAllStandardError().toStdString());
    return timer.nsecsElapsed() / 1e9;
}

// The same load in this process, as the companion does it after connecting.
double CoreLoad(TDatabase& database, const QString& collection, const QString& admiralty,
                const TSpan& span) {
    QElapsedTimer timer;
    timer.start();
    TJournal journal;
    TPeriod period;
    period.From().SetTimePoint(1, TYear(span.FromYear));
    period.To().SetTimePoint(53, TYear(span.ToYear));
    journal.Refresh(database, collection, admiralty, period, TOrderBy::obChart);
    return timer.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr,
                     "Usage: bench_journal_window DATABASE [COLLECTION] [ADMIRALTY] [RUNS]\n");
        return 2;
    }
    const QString collection = args.size() > 2 ? args.at(2) : QStringLiteral("BENCH-1500");
    const QString admiralty = args.size() > 3 ? args.at(3) : QStringLiteral("UKHO");
    const int runs = args.size() > 4 ? std::max(1, args.at(4).toInt()) : 5;
    try {
        QTemporaryDir dir;
        const QString windowCopy = CopyOf(args.at(1), dir, QStringLiteral("window.fdb"));
        const QString cliCopy = CopyOf(args.at(1), dir, QStringLiteral("cli.fdb"));
        const QString coreCopy = CopyOf(args.at(1), dir, QStringLiteral("core.fdb"));
        const QString output = dir.filePath(QStringLiteral("journal.tsv"));
        auto window = OpenWindow(dir.path() + QLatin1Char('/'), windowCopy, collection, admiralty);
        TDatabase core;
        core.DBName = coreCopy;
        core.RoleName = QStringLiteral("SYSDBA");
        core.Password = QStringLiteral("quillfern");
        core.Open();
        std::printf("platform %s, grid %dx%d\n", qPrintable(QGuiApplication::platformName()),
                    window->Grid().viewport()->width(), window->Grid().viewport()->height());
        for (const TSpan& span : kSpans) {
            QVector<double> shown, process, loads;
            int rows = 0;
            // A first round of each warms the engine's page cache.
            for (int run = 0; run <= runs; ++run) {
                const double cli = Companion(cliCopy, collection, admiralty, span, output);
                const double window_ = WindowRefresh(*window, span, rows);
                const double load = CoreLoad(core, collection, admiralty, span);
                if (run == 0)
                    continue;
                process << cli;
                shown << window_;
                loads << load;
            }
            const double w = TBenchFigures::Median(shown), c = TBenchFigures::Median(process),
                         l = TBenchFigures::Median(loads);
            std::printf("%s (1/%d..53/%d): %d journal rows, %d runs, medians\n", span.Name,
                        span.FromYear, span.ToYear, rows, runs);
            std::printf("  vendra-cli journal, whole process (reference): %.3f s\n", c);
            std::printf("  window RefreshJournal to painted:              %.3f s  ratio %.2f\n", w,
                        w / c);
            std::printf("  journal load in process (TJournal::Refresh):   %.3f s\n", l);
            const QString figure =
                QStringLiteral("journal refresh in the window, %1 (%2)")
                    .arg(QString::fromLatin1(span.Name), QGuiApplication::platformName());
            TBenchFigures::Print(figure, w, QStringLiteral("vendra-cli journal"), c,
                                 QStringLiteral("1.1"));
            TBenchFigures::Print(figure, w, QStringLiteral("TJournal::Refresh in process"), l,
                                 QStringLiteral("-"));
        }
        window->close();
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    } catch (...) {
        std::fprintf(stderr, "%s\n",
                     qPrintable(TExceptionInfo(std::current_exception()).Message()));
        return 1;
    }
}
