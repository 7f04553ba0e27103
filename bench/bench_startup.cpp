// bench_startup: start-up of vendra to its main window's first painted frame
// against a bare Qt program that shows an empty main window the same way
// (bench_bare_window), both started from here in alternating runs.
//   bench_startup [RUNS]
// Needs a display (run it under xvfb-run -a). Each run is timed from the
// process's start to the line it prints after its first frame; vendra is
// asked for that line with VENDRA_STARTUP_TIME. The figure is the median.
// A second figure is the processor time each process reports in that line:
// it leaves out the display server and the waits, and moves less than the
// wall time when other work shares the machine.
#include "TBenchFigures.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace {

constexpr double kTargetRatio = 1.5;

struct TStart {
    double Seconds = 0;
    double Processor = 0;
};

// Starts the program and waits for its "mapped ... cpu N" line.
TStart TimeToFirstFrame(const QString& program) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VENDRA_STARTUP_TIME"), QStringLiteral("1"));
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer timer;
    timer.start();
    process.start(program, {});
    QByteArray output;
    while (!output.contains("mapped") || !output.contains('\n')) {
        if (!process.waitForReadyRead(30000))
            throw std::runtime_error(program.toStdString() + " printed no \"mapped\" line");
        output += process.readAllStandardOutput();
    }
    TStart start;
    start.Seconds = timer.nsecsElapsed() / 1e9;
    const int cpu = output.indexOf("cpu ");
    start.Processor = cpu >= 0 ? output.mid(cpu + 4).trimmed().toDouble() : -1;
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
    }
    return start;
}

// target: the ratio to reach, or "-".

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 9;
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        std::printf("note: no display; run under xvfb-run -a for a real window\n");
    const QString folder = QCoreApplication::applicationDirPath() + QLatin1Char('/');
    const QString bare = folder + QStringLiteral("bench_bare_window");
    const QString vendra = folder + QStringLiteral("vendra");
    try {
        // One unmeasured start of each fills the file cache.
        TimeToFirstFrame(bare);
        TimeToFirstFrame(vendra);
        QVector<double> bareTimes, vendraTimes, bareProcessor, vendraProcessor;
        for (int run = 0; run < runs; ++run) {
            const TStart reference = TimeToFirstFrame(bare);
            const TStart subject = TimeToFirstFrame(vendra);
            bareTimes << reference.Seconds;
            vendraTimes << subject.Seconds;
            bareProcessor << reference.Processor;
            vendraProcessor << subject.Processor;
            std::printf("run %d: bare window %.3f s (processor %.3f s), vendra %.3f s (processor "
                        "%.3f s)\n",
                        run + 1, reference.Seconds, reference.Processor, subject.Seconds,
                        subject.Processor);
        }
        std::printf("start-up to the main window mapped: vendra %.3f s, bare Qt window %.3f s; "
                    "processor time %.3f s and %.3f s (medians of %d)\n",
                    TBenchFigures::Median(vendraTimes), TBenchFigures::Median(bareTimes),
                    TBenchFigures::Median(vendraProcessor), TBenchFigures::Median(bareProcessor),
                    runs);
        TBenchFigures::Print("start-up to the main window mapped",
                             TBenchFigures::Median(vendraTimes), "bare Qt window",
                             TBenchFigures::Median(bareTimes),
                             QByteArray::number(kTargetRatio, 'f', 1));
        TBenchFigures::Print("start-up, processor time to the window mapped",
                             TBenchFigures::Median(vendraProcessor), "bare Qt window",
                             TBenchFigures::Median(bareProcessor), "-");
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bench_startup: %s\n", error.what());
        return 1;
    }
    return 0;
}
