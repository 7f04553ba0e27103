#pragma once

#include "diag/TWrapMode.h"

#include <QObject>
#include <QString>
#include <exception>
#include <functional>

// An output for exceptions: renders an exception in its Mode and writes it
// somewhere (a dialog, a file). A component that other components reference
// through a guarded pointer.
class TWrapper : public QObject {
    Q_OBJECT
  public:
    // Asked before output; clearing Accept suppresses it.
    using TOnWrap = std::function<void(TWrapper* sender, std::exception_ptr exc, bool& accept)>;

    // The longest chain the outputs follow; a longer one is taken for a
    // corrupted chain and reported instead of being walked.
    static constexpr int MaxChainSteps = 20;

    explicit TWrapper(QObject* parent = nullptr);
    ~TWrapper() override;

    TWrapMode Mode() const { return FMode; }
    void SetMode(TWrapMode value) { FMode = value; }
    const TOnWrap& OnWrap() const { return FOnWrap; }
    void SetOnWrap(TOnWrap value) { FOnWrap = std::move(value); }

    // Appends one numbered line per exception of the chain: "1: message\r\n".
    // Writes at most MaxChainSteps lines and raises the overflow error when it
    // has written that many, also when the chain ended exactly there.
    virtual void FormatTrace(std::exception_ptr exc, QString& text);
    // Outputs one exception; the result says whether it was output.
    virtual bool Wrap(std::exception_ptr exc) = 0;

    // The last exception of the chain: the first failure, the one that the
    // others were raised while handling.
    std::exception_ptr GetLowerException(std::exception_ptr exc) const;

    // Raises "Exceptions stack are overflowed!" as a standard-class error.
    [[noreturn]] static void RaiseOverflow();

  protected:
    // The text of exc for this output's Mode.
    QString TextFor(std::exception_ptr exc);

  private:
    TWrapMode FMode = wmFullTrace;
    TOnWrap FOnWrap;
};
