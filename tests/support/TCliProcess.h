#pragma once

#include "TCliRun.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// The companion program built beside the test program.
inline QString CompanionProgram() {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/vendra-cli");
}

// The environment of the test program with every locale variable replaced
// by LC_ALL=locale, as a user's session with that locale would have it.
inline QProcessEnvironment LocaleEnvironment(const QString& locale) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString& name : environment.keys())
        if (name == QLatin1String("LANG") || name == QLatin1String("LANGUAGE") ||
            name.startsWith(QLatin1String("LC_")))
            environment.remove(name);
    environment.insert(QStringLiteral("LC_ALL"), locale);
    return environment;
}

// Starts program (the companion or a copy of it) as a child process.
inline void StartCompanion(QProcess& process, const QString& program, const QStringList& arguments,
                           const QProcessEnvironment& environment) {
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
}

// One run of a child companion to its end: its exit status (-1 when it did not
// end within timeoutMs or ended by a signal) and what it wrote, read as UTF-8.
inline TRun RunCompanion(const QString& program, const QStringList& arguments,
                         const QProcessEnvironment& environment, int timeoutMs = 120000) {
    QProcess process;
    StartCompanion(process, program, arguments, environment);
    TRun run;
    if (process.waitForFinished(timeoutMs) && process.exitStatus() == QProcess::NormalExit)
        run.Status = process.exitCode();
    else
        process.kill();
    process.waitForFinished();
    run.Out = QString::fromUtf8(process.readAllStandardOutput());
    run.Err = QString::fromUtf8(process.readAllStandardError());
    return run;
}
