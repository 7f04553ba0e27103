/*
 * Splits a command's arguments in one pass into positional ones, flags and option values, then
 * answers lookups on what it kept; each unknown option, missing value or badly counted argument
 * throws TCliUsageError with a message naming it. Option values keep their order and repeats, so
 * Values returns every occurrence while Value insists on exactly one.
 */
#include "cli/TCliArguments.h"

#include "cli/TCliUsageError.h"

#include <QRegularExpression>

TCliArguments::TCliArguments(const QStringList& arguments, const QStringList& valueOptions,
                             const QStringList& flags) {
    for (int i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        // Anything not starting with "--" is positional, a lone "-" included; a bare "--" gives an
        // empty name and so throws as an unknown option.
        if (!argument.startsWith(QStringLiteral("--"))) {
            FPositional << argument;
            continue;
        }
        const QString name = argument.mid(2);
        // Flags are checked first, so a name listed both as flag and as value option is taken as a
        // flag and consumes no value.
        if (flags.contains(name)) {
            FFlags << name;
        } else if (valueOptions.contains(name)) {
            // The next argument is the value whatever it looks like: "--from --to" gives from the
            // value "--to"; the ++i then skips it.
            if (i + 1 >= arguments.size())
                throw TCliUsageError(QStringLiteral("Option %1 needs a value").arg(argument));
            FValues.append({name, arguments.at(++i)});
        } else {
            throw TCliUsageError(QStringLiteral("Unknown option %1").arg(argument));
        }
    }
}

// Only the upper bound is checked; what names the argument in the message, e.g. "Missing FILE".
QString TCliArguments::Positional(int index, const QString& what) const {
    if (index >= FPositional.size())
        throw TCliUsageError(QStringLiteral("Missing %1").arg(what));
    return FPositional.at(index);
}

// Too many fail as well as too few: "backup a b" gives "backup takes 1 argument(s)".
void TCliArguments::ExpectPositional(int count, const QString& command) const {
    if (FPositional.size() != count)
        throw TCliUsageError(QStringLiteral("%1 takes %2 argument(s)").arg(command).arg(count));
}

// Every value of the option in command-line order; an empty list when it was not given, which
// callers use for optional options.
QStringList TCliArguments::Values(const QString& option) const {
    QStringList values;
    for (const auto& [name, value] : FValues)
        if (name == option)
            values << value;
    return values;
}

// Fails both when the option is absent and when it is repeated.
QString TCliArguments::Value(const QString& option) const {
    const QStringList values = Values(option);
    if (values.size() != 1)
        throw TCliUsageError(QStringLiteral("Option --%1 is needed once").arg(option));
    return values.first();
}

void TCliArguments::ParseWeek(const QString& text, int& week, int& year) {
    // Week of one or two digits, a slash, a four-digit year; "5/2016" matches, "5/16" does not.
    static const QRegularExpression form(QStringLiteral("^(\\d{1,2})/(\\d{4})$"));
    const QRegularExpressionMatch match = form.match(text.trimmed());
    if (!match.hasMatch())
        throw TCliUsageError(
            QStringLiteral("A week is written WEEK/YEAR, for instance 5/2016: %1").arg(text));
    week = match.captured(1).toInt();
    year = match.captured(2).toInt();
    // The range check follows the form check: "0/2016" has the form but fails here, "54/2016"
    // passes.
    if (week < 1 || week > 54 || year < 1900 || year > 2200)
        throw TCliUsageError(
            QStringLiteral("Week 1 to 54 and year 1900 to 2200 expected: %1").arg(text));
}
