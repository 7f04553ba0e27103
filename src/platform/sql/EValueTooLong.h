#pragma once

#include "base/EError.h"

#include <QString>
#include <exception>
#include <optional>

// The engine refused a text longer than the column, parameter or variable
// that takes it ("string right truncation"). The message is the engine's;
// the statement's parameter that holds the value is named when one is longer
// than the engine described it. Callers put a message of their own that names
// the value in front of the chain.
class EValueTooLong : public EError {
  public:
    EValueTooLong(const QString& engineText, const QString& field, const QString& value,
                  int maxLength);

    // The parameter's name, its value and the characters it takes; empty and
    // 0 when no parameter was too long (the engine refused a value it
    // computed itself).
    QString Field() const { return FField; }
    QString Value() const { return FValue; }
    int MaxLength() const { return FMaxLength; }

    // '<subject> "<value>" is longer than <n> characters.'
    QString Describe(const QString& subject) const;
    // 'The value "<value>" is longer than the field <name> allows (<n>
    // characters).'
    QString Describe() const;

    // The first EValueTooLong in the chain of exc (followed through the
    // Previous of the program's own exceptions).
    static std::optional<EValueTooLong> InChain(std::exception_ptr exc);

    // To be called in a handler, with failure raised there: raises failure
    // and, when the chain being handled holds a value too long, raises around
    // it a TFailure with describe's message, so that the message naming the
    // value comes first and the chain keeps every message below it.
    template <class TFailure, class TDescribe>
    [[noreturn]] static void Raise(const TFailure& failure, TDescribe describe) {
        const std::optional<EValueTooLong> tooLong = InChain(std::current_exception());
        try {
            throw failure;
        } catch (...) {
            if (tooLong)
                throw TFailure(describe(*tooLong));
            throw;
        }
    }

  private:
    QString Quoted() const;

    QString FField;
    QString FValue;
    int FMaxLength = 0;
};
