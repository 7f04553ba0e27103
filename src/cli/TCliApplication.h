#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <QTextStream>
#include <functional>

class TCliContext;

// vendra-cli: the application's operations without windows.
//   vendra-cli [--db DATABASE] COMMAND [ARGUMENTS]
// Exit status 0 on success, 1 when the operation fails (its chain of
// messages on standard error, outermost first), 2 for wrong usage.
class TCliApplication {
  public:
    using TCommand = std::function<void(TCliContext& context, const QStringList& arguments)>;

    // programFolder: the executable's folder; the user's files are kept there
    // or in the user's data folder (TDataFolder).
    TCliApplication(const QString& programFolder, QTextStream& out, QTextStream& err);
    int Run(const QStringList& arguments);

    static QString UsageText();
    // Each subsystem's commands register here, under their name (one or two
    // words, e.g. "backup" or "package info").
    static QMap<QString, TCommand>& Commands();

  private:
    void PrintChain(std::exception_ptr exc);
    // Prints the failure's chain; the exit status 1.
    int Failed(std::exception_ptr exc);

    QString FProgramFolder;
    QTextStream& FOut;
    QTextStream& FErr;
};
