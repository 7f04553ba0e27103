// vendra-generate: writes a generated NtM package file.
#include "TPackageGenerator.h"

#include "diag/TExceptionInfo.h"
#include "exchange/TJEPackage.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription("Writes a generated NtM package (.jep).");
    parser.addHelpOption();
    TPackageGenerator::TOptions options;
    // Each option's default is the matching field of a default-built TOptions, so the help shows
    // the value used when that option is left out.
    const QCommandLineOption admiralties("admiralties", "Number of admiralties.", "N",
                                         QString::number(options.Admiralties));
    const QCommandLineOption firstYear("first-year", "First year of issues.", "YEAR",
                                       QString::number(options.FirstYear));
    const QCommandLineOption years("years", "Number of years of issues.", "N",
                                   QString::number(options.Years));
    const QCommandLineOption charts("charts", "Charts per admiralty.", "N",
                                    QString::number(options.Charts));
    const QCommandLineOption folios("folios", "Folios per admiralty.", "N",
                                    QString::number(options.Folios));
    const QCommandLineOption notices("notices", "Notices per week per admiralty.", "N",
                                     QString::number(options.NoticesPerWeek));
    const QCommandLineOption seed("seed", "Random seed.", "N", QString::number(options.Seed));
    const QCommandLineOption untilToday("until-today", "No issues after the present week.");
    parser.addOptions({admiralties, firstYear, years, charts, folios, notices, seed, untilToday});
    parser.addPositionalArgument("file", "The package file to write.");
    parser.process(app);
    // Exactly one file must be named. showHelp prints the help and ends the process with code 2,
    // so the lines below run only with one file.
    if (parser.positionalArguments().size() != 1)
        parser.showHelp(2);
    // Values go through toInt, or toUInt for the seed, without a check, so a value that is no
    // number becomes 0.
    options.Admiralties = parser.value(admiralties).toInt();
    options.FirstYear = parser.value(firstYear).toInt();
    options.Years = parser.value(years).toInt();
    options.Charts = parser.value(charts).toInt();
    options.Folios = parser.value(folios).toInt();
    options.NoticesPerWeek = parser.value(notices).toInt();
    options.Seed = parser.value(seed).toUInt();
    // Without --until-today, Until keeps whatever default TOptions gives it.
    if (parser.isSet(untilToday))
        options.Until = QDate::currentDate();
    try {
        QElapsedTimer timer;
        // The timer covers both filling the package and writing it, so the reported seconds
        // include the save.
        timer.start();
        TJEPackage package;
        TPackageGenerator(options).Fill(package);
        const QString file = parser.positionalArguments().first();
        package.SaveToFile(file);
        // The byte count is read back from the file just written. The row count is the package's
        // total over its tables.
        std::printf("%s: %lld bytes, %d rows, %.1f s\n", qPrintable(file), QFileInfo(file).size(),
                    package.TotalRecordCount(), timer.elapsed() / 1000.0);
        return 0;
    } catch (...) {
        std::fprintf(stderr, "%s\n",
                     qPrintable(TExceptionInfo(std::current_exception()).Message()));
        return 1;
    }
}
