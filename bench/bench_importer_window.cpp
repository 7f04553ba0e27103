// bench_importer_window: times the package loader window ("JEP file
// loader...") reading a package and importing it into an empty database,
// next to the companion's "vendra-cli package import" of the same package
// into another copy of the same empty database, alternating, medians.
//   bench_importer_window PACKAGE EMPTY_DATABASE [RUNS]
// Besides the times it reports how long the window went at most without
// handling its events during the import (a timer ticks every 20 ms) and how
// many progress texts it showed. Run it under xvfb-run -a for a window that
// is really mapped and painted; without a display it falls back to
// offscreen.
#include "TBenchFigures.h"
#include "diag/TExceptionInfo.h"
#include "exchange/TJEPackage.h"
#include "exchange/ui/TfmImporter.h"
#include "platform/sql/TDatabase.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace {

QString FreshCopy(const QString& database, const QTemporaryDir& dir, const QString& name) {
    const QString copy = dir.filePath(name);
    QFile::remove(copy);
    if (!QFile::copy(database, copy))
        throw std::runtime_error("cannot copy the database");
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
    return copy;
}

double Companion(const QString& package, const QString& database) {
    QProcess cli;
    QElapsedTimer timer;
    timer.start();
    cli.start(QCoreApplication::applicationDirPath() + QStringLiteral("/vendra-cli"),
              {QStringLiteral("--db"), database, QStringLiteral("package"),
               QStringLiteral("import"), package});
    if (!cli.waitForFinished(600000) || cli.exitCode() != 0)
        throw std::runtime_error("vendra-cli package import failed: " +
                                 cli.readAllStandardError().toStdString());
    return timer.nsecsElapsed() / 1e9;
}

// The longest stretch without a tick of a 20 ms timer, that is without the
// window handling its events.
class TStallMeter : public QObject {
  public:
    TStallMeter() {
        FTimer.setInterval(20);
        connect(&FTimer, &QTimer::timeout, this, [this] {
            Longest = std::max(Longest, FSince.nsecsElapsed() / 1e9);
            FSince.restart();
            ++Ticks;
        });
        FSince.start();
        FTimer.start();
    }
    double Longest = 0;
    int Ticks = 0;

  private:
    QTimer FTimer;
    QElapsedTimer FSince;
};

struct TWindowRun {
    double Load = 0;
    double Import = 0;
    double Stall = 0;
    int Texts = 0;
};

// The window shown on a connection to the database: the package read through
// the window's handlers, then "Import NtMs" clicked, until the status line
// shows the outcome painted.
TWindowRun WindowImport(const QString& package, const QString& database) {
    TDatabase connection;
    connection.DBName = database;
    connection.RoleName = QStringLiteral("SYSDBA");
    connection.Password = QStringLiteral("quillfern");
    connection.Open();
    TfmImporter window(nullptr);
    window.SetDataBase(&connection);
    window.show();
    QCoreApplication::processEvents();
    TWindowRun run;
    QElapsedTimer timer;
    timer.start();
    window.Package().LoadFromFile(package);
    window.btnImport->setEnabled(true);
    window.RefreshInformation();
    QCoreApplication::processEvents();
    run.Load = timer.nsecsElapsed() / 1e9;
    QString last;
    const auto progress = window.Package().OnImportToDb;
    window.Package().OnImportToDb = [&](TJEPackage* sender, qint32 num, qint32 count) {
        progress(sender, num, count);
        if (window.StatusLine->text() != last) {
            last = window.StatusLine->text();
            ++run.Texts;
        }
    };
    TStallMeter meter;
    window.btnImport->click();
    QCoreApplication::processEvents();
    run.Import = timer.nsecsElapsed() / 1e9 - run.Load;
    run.Stall = meter.Longest;
    if (window.StatusLine->text() != QStringLiteral("Package successful loaded to database!"))
        throw std::runtime_error("the window's import failed: " +
                                 window.StatusLine->text().toStdString());
    window.close();
    connection.Close();
    return run;
}

// The same import in this process without a window.
double CoreImport(const QString& package, const QString& database) {
    TDatabase connection;
    connection.DBName = database;
    connection.RoleName = QStringLiteral("SYSDBA");
    connection.Password = QStringLiteral("quillfern");
    connection.Open();
    TJEPackage jep(&connection);
    jep.LoadFromFile(package);
    QElapsedTimer timer;
    timer.start();
    jep.ImportToDataBase();
    const double seconds = timer.nsecsElapsed() / 1e9;
    connection.Close();
    return seconds;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "Usage: bench_importer_window PACKAGE EMPTY_DATABASE [RUNS]\n");
        return 2;
    }
    const QString package = args.at(1);
    const int runs = args.size() > 3 ? std::max(1, args.at(3).toInt()) : 3;
    try {
        QTemporaryDir dir;
        QVector<double> windowTimes, imports, companions, cores, stalls;
        int texts = 0;
        for (int run = 0; run < runs; ++run) {
            companions << Companion(package, FreshCopy(args.at(2), dir, QStringLiteral("cli.fdb")));
            const TWindowRun shown =
                WindowImport(package, FreshCopy(args.at(2), dir, QStringLiteral("window.fdb")));
            windowTimes << shown.Load + shown.Import;
            imports << shown.Import;
            stalls << shown.Stall;
            texts = shown.Texts;
            cores << CoreImport(package, FreshCopy(args.at(2), dir, QStringLiteral("core.fdb")));
        }
        const double w = TBenchFigures::Median(windowTimes), c = TBenchFigures::Median(companions),
                     i = TBenchFigures::Median(imports), k = TBenchFigures::Median(cores);
        std::printf("platform %s, %d runs, medians\n", qPrintable(QGuiApplication::platformName()),
                    runs);
        std::printf("vendra-cli package import, whole process (reference): %.3f s\n", c);
        std::printf("loader window, read and import:                       %.3f s  ratio %.2f\n", w,
                    w / c);
        std::printf("loader window, import alone:                          %.3f s\n", i);
        std::printf("ImportToDataBase in process, no window:               %.3f s\n", k);
        std::printf("longest stretch without events during the import:     %.3f s (median)\n",
                    TBenchFigures::Median(stalls));
        std::printf("progress texts shown:                                 %d\n", texts);
        const QString platform = QGuiApplication::platformName();
        TBenchFigures::Print(
            QStringLiteral("package import in the loader window (%1)").arg(platform), w,
            QStringLiteral("vendra-cli package import"), c, QStringLiteral("1.2"));
        TBenchFigures::Print(QStringLiteral("import alone in the loader window (%1)").arg(platform),
                             i, QStringLiteral("ImportToDataBase in process"), k,
                             QStringLiteral("-"));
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
