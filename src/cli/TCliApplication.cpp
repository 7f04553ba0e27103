/*
 * Runs the command-line program. Leading options are read first, then the command name, which may
 * be one or two words, is looked up in a registry filled through Commands(). The command runs with
 * a context built on the prepared data folder. Results become exit codes: 0 on success, 2 with the
 * usage text for usage errors, and 1 with the exception chain for any other failure.
 */
#include "cli/TCliApplication.h"

#include "base/TException.h"
#include "cli/TCliContext.h"
#include "cli/TCliUsageError.h"
#include "diag/TExceptionInfo.h"
#include "platform/os/TDataFolder.h"
#include "platform/sql/EValueTooLong.h"

// The registry is a function-local static, created on first use, so Register calls made before Run
// always find it ready.
QMap<QString, TCliApplication::TCommand>& TCliApplication::Commands() {
    static QMap<QString, TCommand> commands;
    return commands;
}

QString TCliApplication::UsageText() {
    return QStringLiteral(
        "Usage: vendra-cli [--db DATABASE] COMMAND [ARGUMENTS]\n"
        "Commands:\n"
        "  package info FILE  summary of a package, its row counts and its filters' SQL\n"
        "  package import FILE\n"
        "                     import a package in one transaction\n"
        "  package export FILE --admiralty ID [--admiralty ID ...] --from W/Y --to W/Y\n"
        "                     [--full-catalog]\n"
        "                     fill a package from the database and write it\n"
        "  issues --admiralty ID [--missing]\n"
        "                     loaded issues: year, a tab, the week list; with\n"
        "                     --missing the weeks never loaded, WEEK/YEAR a line\n"
        "  collection list    one line per collection: ID, a tab, CAPTION\n"
        "  collection export ID FILE\n"
        "                     write the collection file (\".xml\" appended when missing)\n"
        "  collection import FILE\n"
        "                     merge a collection file into the database in one transaction\n"
        "  journal --collection ID --admiralty ID --from W/Y --to W/Y [--order chart|folio]\n"
        "          [--filter TEXT] [--format tsv|txt|html|rtf|xls|xls97|pdf] [--output FILE]\n"
        "                     the journal rows with their state (tsv), or the journal as\n"
        "                     \"Save as...\" writes it, or its printed pages (pdf)\n"
        "  correct --collection ID --chart ID --note ID\n"
        "                     mark one chart corrected to a notice\n"
        "  correct-all --collection ID --admiralty ID --from W/Y --to W/Y\n"
        "                     mark every current chart of the journal; prints the count\n"
        "  chart-record --collection ID --chart ID [--format tsv|pdf] [--output FILE]\n"
        "                     every notice loaded for a chart of the collection, current\n"
        "                     edition first, with what it is corrected to (tsv), or the\n"
        "                     record's printed pages (pdf)\n"
        "  catalogue listing FILE\n"
        "                     load the national catalogue listing and print the editions\n"
        "                     the database lacks (tsv)\n"
        "  catalogue import-editions FILE\n"
        "                     load the listing and import the editions the database lacks\n"
        "                     in one transaction; prints the number imported\n"
        "  catalogue update-terms [--conn STRING]\n"
        "                     read the catalogue server's charts ([UDB] ConnStr unless\n"
        "                     --conn), update withdrawals and add its new charts in one\n"
        "                     transaction; prints the changed charts, then added: N\n"
        "  backup FILE        copy the database file to FILE (after the daily copy)\n"
        "  restore FILE       put FILE in place of the database file, keeping the\n"
        "                     previous file as database.tmp\n"
        "Weeks are written WEEK/YEAR, for instance 5/2016.\n");
}

TCliApplication::TCliApplication(const QString& programFolder, QTextStream& out, QTextStream& err)
    : FProgramFolder(programFolder), FOut(out), FErr(err) {}

void TCliApplication::PrintChain(std::exception_ptr exc) {
    // One message a line: the engine's multi-line texts are joined.
    for (const QString& message : TExceptionInfo::Messages(exc))
        FErr << message.split(QLatin1Char('\n'), Qt::SkipEmptyParts).join(QStringLiteral("; "))
             << '\n';
}

int TCliApplication::Run(const QStringList& arguments) {
    QStringList rest = arguments;
    QString dbOverride;
    try {
        // Options are read only before the command name. --db takes the next argument, so "--db x
        // backup f" sets dbOverride to x and the command to backup. A --db with nothing after it
        // is reported as an unknown option.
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
        // A two-word name is tried only when the first word is not a command on its own. For
        // "package import f", "package" is not registered but "package import" is, so rest becomes
        // [f]. For "backup f" the name stays "backup".
        if (!Commands().contains(name) && !rest.isEmpty() &&
            Commands().contains(name + QLatin1Char(' ') + rest.first()))
            name += QLatin1Char(' ') + rest.takeFirst();
        const auto command = Commands().constFind(name);
        if (command == Commands().constEnd())
            throw TCliUsageError(QStringLiteral("Unknown command %1").arg(name));
        // The user's files (settings, daily copy, the database by default)
        // are kept where the user may write them.
        TCliContext context(TDataFolder::Prepare(FProgramFolder), dbOverride, FOut, FErr);
        (*command)(context, rest);
        // Output is flushed only on success. After a throw, Failed flushes whatever the command
        // had already written.
        FOut.flush();
        return 0;
    } catch (const TCliUsageError& usage) {
        // --help throws an empty message, so only the usage text is printed.
        if (*usage.what())
            FErr << usage.what() << '\n';
        FErr << UsageText();
        FErr.flush();
        return 2;
    } catch (const EValueTooLong& tooLong) {
        // An argument longer than the database takes, which no message of
        // the command names: the message naming it comes first.
        try {
            // Throwing and catching the new TException gives Failed an exception_ptr to it, so the
            // description is the first message printed.
            throw TException(tooLong.Describe());
        } catch (...) {
            return Failed(std::current_exception());
        }
    } catch (...) {
        return Failed(std::current_exception());
    }
}

int TCliApplication::Failed(std::exception_ptr exc) {
    // Standard output is flushed first, so what the command printed comes before the error lines.
    // Every failure that is not a usage error exits with 1.
    FOut.flush();
    PrintChain(exc);
    FErr.flush();
    return 1;
}
