#include "diag/TLogger.h"

#include "diag/TExceptionInfo.h"
#include "diag/TScreenWrapper.h"

TLogger::TLogger(QObject* parent) : QObject(parent), FScreenWrapper(new TScreenWrapper(this)) {
    FScreenWrapper->SetMode(FMode);
    FScreenWrapper->SetButtons(FButtons);
    FScreenWrapper->SetDialogType(FDialogType);
    FReplacedHook = TApplicationHook::SetHandler(
        [this](QObject* sender, std::exception_ptr exc) { LogException(sender, exc); });
    FOnException = FReplacedHook;
}

TLogger::~TLogger() {
    TApplicationHook::SetHandler(std::move(FReplacedHook));
}

void TLogger::SetButtons(TMsgDlgButtons value) {
    FButtons = value;
    FScreenWrapper->SetButtons(value);
}

void TLogger::SetDialogType(TMsgDlgType value) {
    FDialogType = value;
    FScreenWrapper->SetDialogType(value);
}

void TLogger::SetMode(TWrapMode value) {
    FMode = value;
    FScreenWrapper->SetMode(value);
    if (FWrapper)
        FWrapper->SetMode(value);
}

void TLogger::LogException(QObject* sender, std::exception_ptr exc) {
    if (FActive) {
        if (FWrapper) {
            // A failure of the log output itself (the file cannot be opened or
            // written, or the chain overflows) must not keep the user from
            // seeing the original error: it is reported as a warning on the
            // console and the dialog and OnException run as usual. It is not
            // raised again, since the error that reached the hook is the one
            // that matters and is shown.
            try {
                FWrapper->Wrap(exc);
            } catch (...) {
                const TExceptionInfo failure(std::current_exception());
                qWarning("The error log could not be written: [%s] %s",
                         qUtf8Printable(failure.ClassName()), qUtf8Printable(failure.Message()));
            }
        }
        if (FDisplay)
            FScreenWrapper->Wrap(exc);
    }
    if (FOnException)
        FOnException(sender, exc);
}
