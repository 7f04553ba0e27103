/*
 * Keeps the process-wide dialog implementation, with a console fallback that prints messages and
 * declines every file dialog.
 */
#include "platform/os/TDialogs.h"

#include <cstdio>

namespace {

// Used when no window system is there to ask: reports and declines.
class TConsoleDialogs : public TDialogs {
  public:
    int MessageDlg(const QString& text, TMsgDlgType, TMsgDlgButtons buttons, const QString&,
                   TMsgDlgBtn) override {
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
        // With OK among the buttons the console answers OK; otherwise it refuses, No before
        // Cancel, and never answers Yes.
        if (buttons & mbOK)
            return mrOk;
        return (buttons & mbNo) ? mrNo : mrCancel;
    }
    QString SaveFileName(const QString&, const QString&, const QString&, const QString&) override {
        return QString();
    }
    QString OpenFileName(const QString&, const QString&, const QString&) override {
        return QString();
    }
};

TDialogs* g_installed = nullptr;

} // namespace

TMsgDlgBtn TDialogs::DefaultButtonOf(TMsgDlgButtons buttons, TMsgDlgBtn requested) {
    if (requested != mbDefault && (buttons & requested))
        return requested;
    // Refusing buttons come first: Yes|No with mbDefault gives mbNo.
    for (const TMsgDlgBtn button : {mbNo, mbCancel, mbOK, mbYes})
        if (buttons & button)
            return button;
    return mbDefault;
}

TDialogs& TDialogs::Current() {
    // Built on first use and returned whenever nothing is installed.
    static TConsoleDialogs console;
    return g_installed ? *g_installed : console;
}

void TDialogs::Install(TDialogs* dialogs) {
    g_installed = dialogs;
}
