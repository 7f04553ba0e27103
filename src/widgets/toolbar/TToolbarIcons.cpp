/*
 * Draws each toolbar picture with QPainter on a transparent square pixmap and pairs it with a
 * greyed copy for the disabled state. Icon calls Draw, which turns on antialiasing, sets a dark
 * 1-pixel pen and hands off to one drawing function by index. Greyed then recomputes every pixel
 * of that pixmap. Nothing is cached, so each call draws anew.
 */
#include "widgets/toolbar/TToolbarIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

// Side in pixels; the drawing functions' coordinates assume it.
constexpr int kSize = 32;

void DrawCalendar(QPainter& p) {
    p.setBrush(QColor(250, 250, 250));
    p.drawRoundedRect(4, 6, 24, 22, 3, 3);
    p.fillRect(5, 7, 23, 6, QColor(200, 40, 40));
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 4; ++col)
            p.fillRect(8 + col * 5, 15 + row * 4, 3, 2, QColor(60, 60, 60));
}

// A funnel outline filled blue; crossed adds a thick red diagonal over it.
void DrawFunnel(QPainter& p, bool crossed) {
    QPainterPath funnel;
    funnel.moveTo(4, 5);
    funnel.lineTo(28, 5);
    funnel.lineTo(18, 17);
    funnel.lineTo(18, 27);
    funnel.lineTo(14, 24);
    funnel.lineTo(14, 17);
    funnel.closeSubpath();
    p.setBrush(QColor(60, 120, 200));
    p.drawPath(funnel);
    if (crossed) {
        p.setPen(QPen(QColor(210, 30, 30), 3));
        p.drawLine(6, 26, 26, 6);
    }
}

void DrawPrinter(QPainter& p) {
    p.setBrush(QColor(245, 245, 245));
    p.drawRect(9, 4, 14, 10);
    p.setBrush(QColor(110, 110, 120));
    p.drawRoundedRect(3, 12, 26, 12, 2, 2);
    p.setBrush(QColor(250, 250, 250));
    p.drawRect(8, 20, 16, 9);
}

// A downward arrow on the right and the label, bold at 12 pixels, centred in the left 20 pixels.
void DrawSort(QPainter& p, const QString& label) {
    p.setPen(QPen(QColor(40, 90, 40), 2));
    p.drawLine(24, 5, 24, 26);
    p.drawLine(24, 27, 19, 21);
    p.drawLine(24, 27, 29, 21);
    p.setPen(QColor(20, 20, 20));
    QFont font = p.font();
    font.setPixelSize(12);
    font.setBold(true);
    p.setFont(font);
    p.drawText(QRect(1, 4, 20, 24), Qt::AlignCenter, label);
}

void DrawDisk(QPainter& p) {
    p.setBrush(QColor(50, 80, 160));
    p.drawRoundedRect(4, 4, 24, 24, 2, 2);
    p.fillRect(9, 5, 14, 8, QColor(235, 235, 235));
    p.fillRect(8, 17, 16, 10, QColor(250, 250, 250));
}

void DrawCheck(QPainter& p) {
    p.setBrush(QColor(250, 250, 230));
    p.drawRect(4, 4, 20, 24);
    p.setPen(QPen(QColor(20, 150, 40), 4));
    p.drawLine(10, 18, 16, 24);
    p.drawLine(16, 24, 29, 8);
}

// Any index outside 0 to 6, negative ones included, draws the check mark. The pen set here serves
// as the outline for every drawing function until one replaces it.
QPixmap Draw(int index) {
    QPixmap pixmap(kSize, kSize);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(40, 40, 40), 1));
    switch (index) {
    case 0:
        DrawCalendar(p);
        break;
    case 1:
        DrawFunnel(p, false);
        break;
    case 2:
        DrawFunnel(p, true);
        break;
    case 3:
        DrawPrinter(p);
        break;
    case 4:
        DrawSort(p, QStringLiteral("#"));
        break;
    case 5:
        DrawSort(p, QStringLiteral("F"));
        break;
    case 6:
        DrawDisk(p);
        break;
    default:
        DrawCheck(p);
        break;
    }
    return pixmap;
}

// The disabled look: grey with the picture's own shading kept faintly.
QPixmap Greyed(const QPixmap& source) {
    // ARGB32 is not premultiplied, so each scan line can be read and written as plain QRgb values.
    QImage image = source.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // The grey runs from 128 to 213: black gives 128 and white 213. Alpha is halved, so
            // 255 becomes 127.
            const int grey = 128 + qGray(line[x]) / 3;
            line[x] = qRgba(grey, grey, grey, qAlpha(line[x]) / 2);
        }
    }
    return QPixmap::fromImage(image);
}

} // namespace

// Both pixmaps are 32 by 32; QIcon scales them for other sizes.
QIcon TToolbarIcons::Icon(int index) {
    const QPixmap normal = Draw(index);
    QIcon icon;
    icon.addPixmap(normal, QIcon::Normal);
    icon.addPixmap(Greyed(normal), QIcon::Disabled);
    return icon;
}
