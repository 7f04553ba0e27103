/*
 * Walks the template once, copying plain characters and replacing each directive with the next
 * argument. For example, Format("%d/%x%%", {12, 255}) gives "12/FF%".
 */
#include "base/TFormat.h"

QString TFormat::Format(const QString& format, const QVariantList& args) {
    QString result;
    result.reserve(format.size() + 32);
    qsizetype next = 0;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        // A lone '%' at the very end is copied as it is.
        if (c != QLatin1Char('%') || i + 1 >= format.size()) {
            result.append(c);
            continue;
        }
        const QChar directive = format.at(++i);
        if (directive == QLatin1Char('%')) {
            result.append(QLatin1Char('%'));
            continue;
        }
        // When the arguments run out, a null value gives 0 for %d and %x and empty text otherwise;
        // any letter other than d or x takes its argument as text.
        const QVariant value = next < args.size() ? args.at(next++) : QVariant();
        if (directive == QLatin1Char('d'))
            result.append(QString::number(value.toLongLong()));
        else if (directive == QLatin1Char('x'))
            result.append(QString::number(value.toLongLong(), 16).toUpper());
        else
            result.append(value.toString());
    }
    return result;
}
