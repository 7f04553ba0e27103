#pragma once

#include <QString>
#include <QStringList>

// Kinds and buttons of the standard message dialog.
enum class TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
enum TMsgDlgBtn : unsigned { mbYes = 1, mbNo = 2, mbOK = 4, mbCancel = 8 };
using TMsgDlgButtons = unsigned;
// No default button named: the dialog takes the one DefaultButtonOf gives.
constexpr TMsgDlgBtn mbDefault = TMsgDlgBtn(0);
// Results of a message dialog.
enum TModalResult { mrNone = 0, mrOk = 1, mrCancel = 2, mrYes = 6, mrNo = 7 };

// The one seam through which the program asks the user something: message
// boxes and file dialogs. The application installs the window-system
// implementation; tests install one that answers from a script; without
// either, messages go to standard error and file dialogs are cancelled.
class TDialogs {
  public:
    virtual ~TDialogs() = default;

    // defaultButton: the answer that Enter gives. Questions that delete or
    // overwrite name the refusing one (mbNo, mbCancel).
    virtual int MessageDlg(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons,
                           const QString& caption = QString(),
                           TMsgDlgBtn defaultButton = mbDefault) = 0;
    // Empty result: the user cancelled.
    virtual QString SaveFileName(const QString& title, const QString& folder,
                                 const QString& fileName, const QString& filter) = 0;
    virtual QString OpenFileName(const QString& title, const QString& folder,
                                 const QString& filter) = 0;
    // A line of text the user types, proposed as text; empty result: the
    // user cancelled. Asks for names this machine's file dialogs can not
    // browse, such as files on a server.
    virtual QString InputText(const QString& /*title*/, const QString& /*label*/,
                              const QString& /*text*/) {
        return QString();
    }

    // A save dialog whose filter entries choose a format: the name and the
    // entry the user left selected, counted from 1.
    struct TSaveChoice {
        QString FileName; // empty: the user cancelled
        int FilterIndex = 1;
    };
    virtual TSaveChoice SaveFile(const QString& title, const QString& folder,
                                 const QString& fileName, const QString& filter) {
        return {SaveFileName(title, folder, fileName, filter), 1};
    }

    // The default button of a message: the requested one when it is among
    // the buttons; otherwise the refusing answer (No, else Cancel), so that
    // a stray Enter never agrees to anything; with neither, OK or Yes.
    static TMsgDlgBtn DefaultButtonOf(TMsgDlgButtons buttons, TMsgDlgBtn requested);

    static TDialogs& Current();
    // Installs an implementation (not owned); nullptr returns to the default.
    static void Install(TDialogs* dialogs);
};
