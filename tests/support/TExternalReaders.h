#pragma once

#include <QByteArray>
#include <QFileInfo>
#include <QJsonDocument>
#include <QProcess>
#include <QString>
#include <QStringList>

// Programs outside the project that read the files the program writes back,
// so that a test checks a file as another program sees it.
namespace TExternalReaders {

// Runs a reader; false, with the reason in output, when it does not start
// (not installed) or fails.
inline bool Run(const QString& program, const QStringList& arguments, QByteArray& output) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted(30000)) {
        output = (program + QStringLiteral(" did not start: ") + process.errorString()).toUtf8();
        return false;
    }
    process.closeWriteChannel();
    const bool finished = process.waitForFinished(300000);
    output = process.readAllStandardOutput();
    if (finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        return true;
    output = program.toUtf8() + " failed: " + process.readAllStandardError();
    return false;
}

// Debian's python3-xlrd serves the system interpreter; a python3 found
// earlier on the PATH (pyenv, a virtual environment) may lack it.
inline QString Python() {
    const QString system = QStringLiteral("/usr/bin/python3");
    return QFileInfo(system).isExecutable() ? system : QStringLiteral("python3");
}

// Runs a Python script with these arguments and reads the JSON it prints.
inline bool RunPython(const char* script, const QStringList& arguments, QJsonDocument& result,
                      QByteArray& output) {
    if (!Run(Python(), QStringList{QStringLiteral("-c"), QString::fromUtf8(script)} + arguments,
             output))
        return false;
    QJsonParseError error;
    result = QJsonDocument::fromJson(output, &error);
    if (error.error == QJsonParseError::NoError)
        return true;
    output = "not JSON: " + error.errorString().toUtf8() + ": " + output.left(500);
    return false;
}

} // namespace TExternalReaders
