/*
 * Implements the TDialogs interface with Qt widgets: message boxes, open and save file dialogs and
 * a text prompt, each parented to the active window. File filters arrive as "description|pattern"
 * pairs and QtFilter turns them into Qt's ";;"-joined form. SaveFile maps the chosen Qt filter
 * back to its position in that list, counted from 1. MessageDlg takes its icon and title from the
 * TMsgDlgType, adds the requested buttons, and maps the clicked standard button back to an mr
 * result.
 */
#include "app/TWidgetDialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <algorithm>
#include <utility>

namespace {

// The buttons in the order the box shows them.
const std::pair<TMsgDlgBtn, QMessageBox::StandardButton> kButtons[] = {
    {mbYes, QMessageBox::Yes},
    {mbNo, QMessageBox::No},
    {mbOK, QMessageBox::Ok},
    {mbCancel, QMessageBox::Cancel}};

// "Firebird database *.fbk|*.fbk" becomes "Firebird database *.fbk (*.fbk)".
QString QtFilter(const QString& filter) {
    // Parts are read in pairs, description then pattern; a last description with no pattern is
    // dropped, so "A|*.a|B" gives only "A (*.a)". Semicolons between patterns become spaces, the
    // separator Qt uses inside one filter.
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList result;
    for (int i = 0; i + 1 < parts.size(); i += 2)
        result << QStringLiteral("%1 (%2)").arg(
            parts.at(i), QString(parts.at(i + 1)).replace(QLatin1Char(';'), QLatin1Char(' ')));
    // Several pairs are joined with ";;": "A|*.a|B|*.b;*.c" gives "A (*.a);;B (*.b *.c)".
    return result.join(QStringLiteral(";;"));
}

// mtCustom, and any value not listed in the switch, shows no icon.
QMessageBox::Icon IconOf(TMsgDlgType type) {
    switch (type) {
    case TMsgDlgType::mtWarning:
        return QMessageBox::Warning;
    case TMsgDlgType::mtError:
        return QMessageBox::Critical;
    case TMsgDlgType::mtInformation:
        return QMessageBox::Information;
    case TMsgDlgType::mtConfirmation:
        return QMessageBox::Question;
    case TMsgDlgType::mtCustom:
        break;
    }
    return QMessageBox::NoIcon;
}

QString TitleOf(TMsgDlgType type) {
    switch (type) {
    case TMsgDlgType::mtWarning:
        return QStringLiteral("Warning");
    case TMsgDlgType::mtError:
        return QStringLiteral("Error");
    case TMsgDlgType::mtInformation:
        return QStringLiteral("Information");
    case TMsgDlgType::mtConfirmation:
        return QStringLiteral("Confirm");
    case TMsgDlgType::mtCustom:
        break;
    }
    // With no title of its own (mtCustom), the box is headed with the application name.
    return QApplication::applicationName();
}

} // namespace

int TWidgetDialogs::MessageDlg(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons,
                               const QString& caption, TMsgDlgBtn defaultButton) {
    // An empty caption falls back to the type's own title.
    QMessageBox box(IconOf(type), caption.isEmpty() ? TitleOf(type) : caption, text,
                    QMessageBox::NoButton, QApplication::activeWindow());
    // Only the added button that equals DefaultButtonOf's result becomes the box's default, so
    // Enter presses it.
    const TMsgDlgBtn enterButton = DefaultButtonOf(buttons, defaultButton);
    // Buttons are added in kButtons order, whatever the order of the flags in buttons; flags not
    // listed in kButtons add nothing.
    for (const auto& [button, standard] : kButtons)
        if (buttons & button) {
            QPushButton* added = box.addButton(standard);
            if (button == enterButton)
                box.setDefaultButton(added);
        }
    // Any result other than Yes, No or OK, such as a box closed without one of them, is reported
    // as mrCancel.
    switch (box.exec()) {
    case QMessageBox::Yes:
        return mrYes;
    case QMessageBox::No:
        return mrNo;
    case QMessageBox::Ok:
        return mrOk;
    default:
        return mrCancel;
    }
}

QString TWidgetDialogs::SaveFileName(const QString& title, const QString& folder,
                                     const QString& fileName, const QString& filter) {
    // Only the chosen name is kept; it is empty when the dialog was cancelled, since SaveFile then
    // returns a default choice.
    return SaveFile(title, folder, fileName, filter).FileName;
}

QString TWidgetDialogs::OpenFileName(const QString& title, const QString& folder,
                                     const QString& filter) {
    // Gives an empty string when the user cancels, as QFileDialog::getOpenFileName does.
    return QFileDialog::getOpenFileName(QApplication::activeWindow(), title, folder,
                                        QtFilter(filter));
}

// The line is wide enough to show a full path; a name of blanks counts as cancelling.
QString TWidgetDialogs::InputText(const QString& title, const QString& label, const QString& text) {
    QInputDialog dialog(QApplication::activeWindow());
    dialog.setObjectName(QStringLiteral("TextDialog"));
    dialog.setWindowTitle(title);
    dialog.setLabelText(label);
    dialog.setTextValue(text);
    // The prompt's line edit is looked up among the dialog's children; if none is found the width
    // is left as Qt sets it.
    if (auto* edit = dialog.findChild<QLineEdit*>()) {
        // Width of the text plus four M's of room, held to 480..900 pixels: a short text still
        // gets 480, a very long path stops at 900.
        const int wanted = edit->fontMetrics().horizontalAdvance(text + QStringLiteral("MMMM"));
        edit->setMinimumWidth(std::clamp(wanted, 480, 900));
    }
    // Cancel gives an empty string, and so does an accepted answer of blanks once trimmed, so
    // callers see both the same way.
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    return dialog.textValue().trimmed();
}

// The toolkit's own save dialog, not the desktop's: its question before
// replacing an existing file has No as its default answer, so Enter there
// keeps the file.
TDialogs::TSaveChoice TWidgetDialogs::SaveFile(const QString& title, const QString& folder,
                                               const QString& fileName, const QString& filter) {
    const QString filters = QtFilter(filter);
    // The starting path joins folder and the suggested name; with an empty folder, QDir falls back
    // to the current directory.
    QFileDialog dialog(QApplication::activeWindow(), title, QDir(folder).filePath(fileName),
                       filters);
    dialog.setObjectName(QStringLiteral("SaveDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    TSaveChoice choice;
    // A cancelled dialog, or one with no file selected, returns the default-built choice.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return choice;
    choice.FileName = dialog.selectedFiles().constFirst();
    // Position of the selected filter in the joined list, counted from 1: picking "B (*.b)" in "A
    // (*.a);;B (*.b)" gives 2. A filter not found gives -1 + 1 = 0, which is raised to 1 below.
    choice.FilterIndex =
        int(filters.split(QStringLiteral(";;")).indexOf(dialog.selectedNameFilter())) + 1;
    if (choice.FilterIndex < 1)
        choice.FilterIndex = 1;
    return choice;
}
