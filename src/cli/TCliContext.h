#pragma once

#include <QString>
#include <QStringList>
#include <QTextStream>
#include <memory>

class TCliInterrupt;
class TDatabase;

// What every command of the companion gets: the connection configured from
// database.ini exactly as the application reads it, the program folder and
// the output streams.
class TCliContext {
  public:
    TCliContext(const QString& programFolder, const QString& dbOverride, QTextStream& out,
                QTextStream& err);
    ~TCliContext();

    QString ProgramFolder() const { return FProgramFolder; }
    QString BackUpPath() const { return FBackUpPath; }
    // The catalogue server's connection string ([UDB] ConnStr, or its
    // default).
    QString UDBConnString() const { return FUDBConnString; }
    // The connection, not yet opened; DBName completed with the program
    // folder when it is a bare file name.
    TDatabase& Database() { return *FDatabase; }
    // Opens the connection (once) and returns it; from then on SIGTERM and
    // SIGINT interrupt the command (TCliInterrupt).
    TDatabase& Connected();
    QTextStream& Out() { return FOut; }
    QTextStream& Err() { return FErr; }

  private:
    QString FProgramFolder;
    QString FUDBConnString;
    QString FBackUpPath;
    std::unique_ptr<TDatabase> FDatabase;
    // Declared after the connection, so that it ends before the connection
    // closes.
    std::unique_ptr<TCliInterrupt> FInterrupt;
    QTextStream& FOut;
    QTextStream& FErr;
};
