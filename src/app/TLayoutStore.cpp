#include "app/TLayoutStore.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QMainWindow>
#include <QScreen>
#include <QSettings>
#include <QTableView>

namespace {

const QString kWindow = QStringLiteral("<P>.");
const QString kColumns = QStringLiteral("DBGridEh.<P>.Columns.");

int WindowStateCode(Qt::WindowStates state) {
    if (state & Qt::WindowMaximized)
        return 2;
    if (state & Qt::WindowMinimized)
        return 1;
    return 0;
}

} // namespace

TLayoutStore::TLayoutStore(const QString& fileName, const QString& section)
    : FFileName(fileName), FSection(section) {}

void TLayoutStore::Save(const QMainWindow& window, const QTableView& grid) const {
    QSettings ini(FFileName, QSettings::IniFormat);
    ini.beginGroup(FSection);
    const QRect frame = window.normalGeometry().isValid() ? window.normalGeometry() : window.geometry();
    QWidget* focus = window.focusWidget();
    ini.setValue(kWindow + QStringLiteral("ActiveControl"), focus ? focus->objectName() : QString());
    ini.setValue(kWindow + QStringLiteral("Height"), frame.height());
    ini.setValue(kWindow + QStringLiteral("Left"), frame.left());
    ini.setValue(kWindow + QStringLiteral("PixelsPerInch"), window.logicalDpiY());
    ini.setValue(kWindow + QStringLiteral("Top"), frame.top());
    ini.setValue(kWindow + QStringLiteral("Width"), frame.width());
    ini.setValue(kWindow + QStringLiteral("WindowState"), WindowStateCode(window.windowState()));
    const QHeaderView* header = grid.horizontalHeader();
    QStringList order;
    for (int visual = 0; visual < header->count(); ++visual)
        order << QString::number(header->logicalIndex(visual));
    ini.setValue(kColumns + QStringLiteral("ColumnsIndex"), order.join(QLatin1Char(',')));
    for (int column = 0; column < header->count(); ++column) {
        const QString item = kColumns + QStringLiteral("<Item%1>.").arg(column + 1);
        ini.setValue(item + QStringLiteral("Visible"), !header->isSectionHidden(column));
        ini.setValue(item + QStringLiteral("Width"), header->sectionSize(column));
    }
    ini.endGroup();
    ini.sync();
}

void TLayoutStore::Restore(QMainWindow& window, QTableView& grid) const {
    if (!QFileInfo::exists(FFileName))
        return;
    QSettings ini(FFileName, QSettings::IniFormat);
    if (!ini.childGroups().contains(FSection))
        return;
    ini.beginGroup(FSection);
    const QRect stored(ini.value(kWindow + QStringLiteral("Left"), window.x()).toInt(),
                       ini.value(kWindow + QStringLiteral("Top"), window.y()).toInt(),
                       ini.value(kWindow + QStringLiteral("Width"), window.width()).toInt(),
                       ini.value(kWindow + QStringLiteral("Height"), window.height()).toInt());
    if (stored.width() > 0 && stored.height() > 0)
        window.setGeometry(stored);
    const int state = ini.value(kWindow + QStringLiteral("WindowState"), 0).toInt();
    if (state == 2)
        window.setWindowState(Qt::WindowMaximized);
    const QString active = ini.value(kWindow + QStringLiteral("ActiveControl")).toString();
    if (QWidget* control = active.isEmpty() ? nullptr : window.findChild<QWidget*>(active))
        control->setFocus();
    QHeaderView* header = grid.horizontalHeader();
    const QStringList order = ini.value(kColumns + QStringLiteral("ColumnsIndex")).toString().split(
        QLatin1Char(','), Qt::SkipEmptyParts);
    for (int visual = 0; visual < order.size() && visual < header->count(); ++visual) {
        const int logical = order.at(visual).toInt();
        if (logical >= 0 && logical < header->count())
            header->moveSection(header->visualIndex(logical), visual);
    }
    for (int column = 0; column < header->count(); ++column) {
        const QString item = kColumns + QStringLiteral("<Item%1>.").arg(column + 1);
        header->setSectionHidden(column, !ini.value(item + QStringLiteral("Visible"), true).toBool());
        const int width = ini.value(item + QStringLiteral("Width"), 0).toInt();
        if (width > 0)
            header->resizeSection(column, width);
    }
    ini.endGroup();
}
