/*
 * Keeps one process-wide exception handler in a static created on first use. Handle routes
 * exceptions to it, or shows an error dialog when none is installed.
 */
#include "diag/TApplicationHook.h"

#include "diag/TExceptionInfo.h"
#include "platform/os/TDialogs.h"

namespace {

TApplicationHook::THandler& Installed() {
    static TApplicationHook::THandler handler;
    return handler;
}

} // namespace

TApplicationHook::THandler TApplicationHook::Handler() {
    return Installed();
}

TApplicationHook::THandler TApplicationHook::SetHandler(THandler handler) {
    // The old handler is moved out before the new one is stored, so the caller gets it back.
    THandler previous = std::move(Installed());
    Installed() = std::move(handler);
    return previous;
}

void TApplicationHook::Handle(QObject* sender, std::exception_ptr exc) {
    // A copy: the handler may replace itself while it runs.
    const THandler handler = Installed();
    if (handler)
        handler(sender, exc);
    else
        TDialogs::Current().MessageDlg(TExceptionInfo(exc).Message(), TMsgDlgType::mtError, mbOK);
}
