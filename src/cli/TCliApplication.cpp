#include "cli/TCliApplication.h"

#include "cli/TCliContext.h"
#include "cli/TCliUsageError.h"
#include "diag/TExceptionInfo.h"

namespace {
constexpr int kChainLimit = 20;
}

QMap<QString, TCliApplication::TCommand>& TCliApplication::Commands() {
    static QMap<QString, TCommand> commands;
    return commands;
}

QString TCliApplication::UsageText() {
    return QStringLiteral(
        "Usage: vendra-cli [--db DATABASE] COMMAND [ARGUMENTS]\n"
        "Commands:\n"
        "  backup FILE        copy the database file to FILE (after the daily copy)\n"
        "  restore FILE       put FILE in place of the database file, keeping the\n"
        "                     previous file as database.tmp\n"
        "Weeks are written WEEK/YEAR, for instance 5/2016.\n");
}

TCliApplication::TCliApplication(const QString& programFolder, QTextStream& out, QTextStream& err)
    : FProgramFolder(programFolder), FOut(out), FErr(err) {}

void TCliApplication::PrintChain(std::exception_ptr exc) {
    for (int step = 0; exc && step < kChainLimit; ++step) {
        const TExceptionInfo info(exc);
        FErr << info.Message() << '\n';
        exc = info.IsTException() ? info.Previous() : nullptr;
    }
}

int TCliApplication::Run(const QStringList& arguments) {
    QStringList rest = arguments;
    QString dbOverride;
    try {
        while (!rest.isEmpty() && rest.first().startsWith(QStringLiteral("--"))) {
            const QString option = rest.takeFirst();
            if (option == QStringLiteral("--db") && !rest.isEmpty())
                dbOverride = rest.takeFirst();
            else if (option == QStringLiteral("--help"))
                throw TCliUsageError(QString());
            else
                throw TCliUsageError(QStringLiteral("Unknown option %1").arg(option));
        }
        if (rest.isEmpty())
            throw TCliUsageError(QStringLiteral("No command given"));
        QString name = rest.takeFirst();
        if (!Commands().contains(name) && !rest.isEmpty() && Commands().contains(name + QLatin1Char(' ') + rest.first()))
            name += QLatin1Char(' ') + rest.takeFirst();
        const auto command = Commands().constFind(name);
        if (command == Commands().constEnd())
            throw TCliUsageError(QStringLiteral("Unknown command %1").arg(name));
        TCliContext context(FProgramFolder, dbOverride, FOut, FErr);
        (*command)(context, rest);
        FOut.flush();
        return 0;
    } catch (const TCliUsageError& usage) {
        if (*usage.what())
            FErr << usage.what() << '\n';
        FErr << UsageText();
        FErr.flush();
        return 2;
    } catch (...) {
        FOut.flush();
        PrintChain(std::current_exception());
        FErr.flush();
        return 1;
    }
}
