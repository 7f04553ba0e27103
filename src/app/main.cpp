/*
 * Starts the program. It installs the widget dialogs as the current dialog provider and refuses a
 * second running copy unless a debugger is attached. It then builds the main window on the
 * prepared data folder and the program folder and runs the event loop. A catalogue-tool argument
 * enables that tool, and a requested startup-time report runs once the window's first frame is
 * drawn.
 */
#include "app/TFirstFrame.h"
#include "app/TStartupTime.h"
#include "app/TVendraApplication.h"
#include "app/TWidgetDialogs.h"
#include "app/TfrmMain.h"
#include "catalogue/ui/TCatalogueCommands.h"
#include "diag/TExceptionInfo.h"
#include "platform/os/TDataFolder.h"
#include "platform/os/TProgramFolder.h"
#include "platform/os/TSingleInstance.h"

#include <QFileInfo>

int main(int argc, char** argv) {
    TVendraApplication app(argc, argv);
    app.setApplicationName(QFileInfo(QString::fromLocal8Bit(argv[0])).completeBaseName());
    TWidgetDialogs dialogs;
    // Installed before the single-instance check, because its refusal message goes through
    // TDialogs::Current().
    TDialogs::Install(&dialogs);

    TSingleInstance instance(QStringLiteral("Ostrel.Palvor.Execution"));
    // A second copy exits with code 0 after the message, so it does not count as a failure.
    if (!TSingleInstance::DebuggerAttached() && !instance.Acquire()) {
        TDialogs::Current().MessageDlg(QStringLiteral("A copy of the program is already running!"),
                                       TMsgDlgType::mtCustom, mbOK, app.applicationName());
        return 0;
    }
    try {
        const QString programFolder = TProgramFolder::Path();
        // The data folder is prepared from the program folder, and the help file lies in the
        // program folder itself.
        TfrmMain window(TDataFolder::Prepare(programFolder), programFolder);
        window.show();
        if (TCatalogueCommands::Requested(app.arguments()))
            window.EnableCatalogueTool();
        TFirstFrame::Then(window, [] {
            if (TStartupTime::Requested())
                TStartupTime::ReportAndQuit();
        });
        return app.exec();
    } catch (...) {
        // Failures while the window is built (the settings) do not reach its
        // logger: the program shows the message and does not start.
        TDialogs::Current().MessageDlg(TExceptionInfo(std::current_exception()).Message(),
                                       TMsgDlgType::mtError, mbOK, QString());
        return 1;
    }
}
