#pragma once

#include "platform/os/TDialogs.h"

#include <QQueue>
#include <QStringList>

// Answers the program's questions from a script prepared by the test and
// records what was shown. Installed for its lifetime.
class TScriptedDialogs : public TDialogs {
  public:
    struct Shown {
        QString Text;
        TMsgDlgType Type;
        TMsgDlgButtons Buttons;
        QString Caption;
        // The answer Enter would give.
        TMsgDlgBtn DefaultButton;
    };

    TScriptedDialogs() { TDialogs::Install(this); }
    ~TScriptedDialogs() override { TDialogs::Install(nullptr); }

    QQueue<int> Answers;       // next MessageDlg results; mrOk when empty
    QQueue<QString> FileNames; // next file-dialog results; cancel when empty
    QQueue<int> FilterIndexes; // next chosen filter entries of SaveFile; 1 when empty
    QList<Shown> Messages;
    QStringList FileDialogTitles;
    QStringList FileDialogFilters;
    QStringList ProposedFileNames; // of save dialogs
    QQueue<QString> Texts;         // next InputText results; cancel when empty
    QStringList TextLabels;        // of InputText, as shown
    QStringList ProposedTexts;     // of InputText

    int MessageDlg(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons,
                   const QString& caption, TMsgDlgBtn defaultButton) override {
        Messages.append(
            {text, type, buttons, caption, TDialogs::DefaultButtonOf(buttons, defaultButton)});
        return Answers.isEmpty() ? int(mrOk) : Answers.dequeue();
    }
    QString SaveFileName(const QString& title, const QString&, const QString& fileName,
                         const QString& filter) override {
        FileDialogTitles.append(title);
        FileDialogFilters.append(filter);
        ProposedFileNames.append(fileName);
        return FileNames.isEmpty() ? QString() : FileNames.dequeue();
    }
    TSaveChoice SaveFile(const QString& title, const QString& folder, const QString& fileName,
                         const QString& filter) override {
        const QString chosen = SaveFileName(title, folder, fileName, filter);
        return {chosen, FilterIndexes.isEmpty() ? 1 : FilterIndexes.dequeue()};
    }
    QString OpenFileName(const QString& title, const QString&, const QString& filter) override {
        FileDialogTitles.append(title);
        FileDialogFilters.append(filter);
        return FileNames.isEmpty() ? QString() : FileNames.dequeue();
    }
    QString InputText(const QString& title, const QString& label, const QString& text) override {
        FileDialogTitles.append(title);
        TextLabels.append(label);
        ProposedTexts.append(text);
        return Texts.isEmpty() ? QString() : Texts.dequeue();
    }
};
