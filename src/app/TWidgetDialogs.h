/*
 * Declares the window system's implementation of the TDialogs interface; each method overrides the
 * interface's and shows a modal dialog over the active window.
 */
#pragma once

#include "platform/os/TDialogs.h"

// Message boxes, file dialogs and text prompts of the window system.
class TWidgetDialogs : public TDialogs {
  public:
    int MessageDlg(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons,
                   const QString& caption, TMsgDlgBtn defaultButton) override;
    // Returns the chosen file with the position of its filter, counted from 1; the file name is
    // empty on cancel.
    TSaveChoice SaveFile(const QString& title, const QString& folder, const QString& fileName,
                         const QString& filter) override;
    QString SaveFileName(const QString& title, const QString& folder, const QString& fileName,
                         const QString& filter) override;
    QString OpenFileName(const QString& title, const QString& folder,
                         const QString& filter) override;
    QString InputText(const QString& title, const QString& label, const QString& text) override;
};
