#pragma once

#include "cli/TCliApplication.h"

#include <QString>
#include <QStringList>
#include <QTextStream>

// One run of the companion, in-process: its exit status and what it wrote
// to standard output and standard error.
struct TRun {
    int Status = -1;
    QString Out;
    QString Err;
    QStringList OutLines() const { return Out.split(QLatin1Char('\n'), Qt::SkipEmptyParts); }
    QStringList ErrLines() const { return Err.split(QLatin1Char('\n'), Qt::SkipEmptyParts); }
};

inline TRun RunCli(const QString& programFolder, const QStringList& arguments) {
    TRun run;
    QTextStream out(&run.Out);
    QTextStream err(&run.Err);
    run.Status = TCliApplication(programFolder, out, err).Run(arguments);
    out.flush();
    err.flush();
    return run;
}
