/*
 * Keeps the engine's message together with the parameter name, value and length limit of a refused
 * text, and turns them into readable messages. InChain finds such an error inside a chain of
 * nested program exceptions.
 */
#include "platform/sql/EValueTooLong.h"

#include "base/TException.h"

namespace {

// Longer values are shown by their beginning, which is enough to find them.
constexpr int kShownLength = 60;

const QString kUnnamed = QStringLiteral("A value is longer than the field allows.");

} // namespace

EValueTooLong::EValueTooLong(const QString& engineText, const QString& field, const QString& value,
                             int maxLength)
    : EError(engineText, QStringLiteral("EDatabaseError")), FField(field), FValue(value),
      FMaxLength(maxLength) {}

QString EValueTooLong::Quoted() const {
    // A value of 70 characters shows its first 60 followed by "...", so Quoted gives at most 65
    // characters with the quotes.
    const QString shown =
        FValue.size() > kShownLength ? FValue.left(kShownLength) + QStringLiteral("...") : FValue;
    return QLatin1Char('"') + shown + QLatin1Char('"');
}

// One arg() call for all the parts, so that a value holding "%1" stays as
// it is.
QString EValueTooLong::Describe(const QString& subject) const {
    // Without a field there is no value or limit to name, so both forms of Describe fall back to
    // the same fixed sentence.
    if (FField.isEmpty())
        return kUnnamed;
    return QStringLiteral("%1 %2 is longer than %3 characters.")
        .arg(subject, Quoted(), QString::number(FMaxLength));
}

QString EValueTooLong::Describe() const {
    if (FField.isEmpty())
        return kUnnamed;
    return QStringLiteral("The value %1 is longer than the field %2 allows (%3 characters).")
        .arg(Quoted(), FField, QString::number(FMaxLength));
}

std::optional<EValueTooLong> EValueTooLong::InChain(std::exception_ptr exc) {
    // Each step rethrows the current link to learn its type: an EValueTooLong ends the walk, a
    // TException moves on to its Previous, and any other type ends it with nothing found, as does
    // an empty Previous.
    while (exc) {
        try {
            std::rethrow_exception(exc);
        } catch (const EValueTooLong& tooLong) {
            // The caught object's EValueTooLong part is copied into the optional.
            return tooLong;
        } catch (const TException& e) {
            exc = e.Previous();
        } catch (...) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}
