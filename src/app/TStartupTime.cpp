#include "app/TStartupTime.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdio>
#include <ctime>
#include <sys/resource.h>
#include <unistd.h>

bool TStartupTime::Requested() {
    return qEnvironmentVariableIsSet("VENDRA_STARTUP_TIME");
}

// The start time is field 22 of /proc/self/stat, in clock ticks since boot.
// The second field (the program's name in parentheses) may hold spaces, so
// fields are counted after its closing parenthesis, from field 3 on.
double TStartupTime::SecondsSinceProcessStart() {
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    constexpr int kStartTime = 22 - 3;
    bool ok = false;
    const double ticks = fields.size() > kStartTime ? fields.at(kStartTime).toDouble(&ok) : 0;
    timespec now{};
    if (!ok || clock_gettime(CLOCK_BOOTTIME, &now) != 0)
        return -1;
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9 - ticks / double(sysconf(_SC_CLK_TCK));
}

double TStartupTime::ProcessorSeconds() {
    rusage usage{};
    if (getrusage(RUSAGE_SELF, &usage) != 0)
        return -1;
    const auto seconds = [](const timeval& time) {
        return double(time.tv_sec) + double(time.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void TStartupTime::ReportAndQuit() {
    std::printf("mapped %.3f cpu %.3f\n", SecondsSinceProcessStart(), ProcessorSeconds());
    std::fflush(stdout);
    QCoreApplication::exit(0);
}
