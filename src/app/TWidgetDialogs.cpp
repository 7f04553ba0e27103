#include "app/TWidgetDialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

namespace {

// "Firebird database *.fbk|*.fbk" becomes "Firebird database *.fbk (*.fbk)".
QString QtFilter(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList result;
    for (int i = 0; i + 1 < parts.size(); i += 2)
        result << QStringLiteral("%1 (%2)").arg(
            parts.at(i), QString(parts.at(i + 1)).replace(QLatin1Char(';'), QLatin1Char(' ')));
    return result.join(QStringLiteral(";;"));
}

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
    return QApplication::applicationName();
}

} // namespace

int TWidgetDialogs::MessageDlg(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons,
                               const QString& caption) {
    QMessageBox box(IconOf(type), caption.isEmpty() ? TitleOf(type) : caption, text,
                    QMessageBox::NoButton, QApplication::activeWindow());
    if (buttons & mbYes)
        box.addButton(QMessageBox::Yes);
    if (buttons & mbNo)
        box.addButton(QMessageBox::No);
    if (buttons & mbOK)
        box.addButton(QMessageBox::Ok);
    if (buttons & mbCancel)
        box.addButton(QMessageBox::Cancel);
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
    return QFileDialog::getSaveFileName(QApplication::activeWindow(), title,
                                        QDir(folder).filePath(fileName), QtFilter(filter));
}

QString TWidgetDialogs::OpenFileName(const QString& title, const QString& folder,
                                     const QString& filter) {
    return QFileDialog::getOpenFileName(QApplication::activeWindow(), title, folder,
                                        QtFilter(filter));
}

TDialogs::TSaveChoice TWidgetDialogs::SaveFile(const QString& title, const QString& folder,
                                               const QString& fileName, const QString& filter) {
    const QString filters = QtFilter(filter);
    QString selected;
    TSaveChoice choice;
    choice.FileName = QFileDialog::getSaveFileName(
        QApplication::activeWindow(), title, QDir(folder).filePath(fileName), filters, &selected);
    choice.FilterIndex = int(filters.split(QStringLiteral(";;")).indexOf(selected)) + 1;
    if (choice.FilterIndex < 1)
        choice.FilterIndex = 1;
    return choice;
}
