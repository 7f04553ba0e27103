/*
 * Builds the About dialog: a sunken panel holding a painted logo band, the product name and the
 * version text, above an OK button that accepts the dialog. VersionText joins the four version
 * numbers compiled into the program, and the constructor shows that text in the lVesion label. The
 * only state the dialog keeps is its two label pointers.
 */
#include "app/TAboutBox.h"

#include <QFrame>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The logo band: the product name over a sea-blue gradient.
QPixmap LogoBand() {
    // The band is painted into a new pixmap whose pixels start undefined, so the gradient fill
    // must cover the whole rectangle before the text is drawn.
    QPixmap band(329, 57);
    QPainter p(&band);
    // The gradient runs left to right across the band's full 329-pixel width, from dark blue to
    // light blue.
    QLinearGradient gradient(0, 0, 329, 0);
    gradient.setColorAt(0, QColor(10, 50, 110));
    gradient.setColorAt(1, QColor(60, 140, 200));
    p.fillRect(band.rect(), gradient);
    p.setPen(Qt::white);
    QFont font = p.font();
    font.setPixelSize(30);
    font.setBold(true);
    p.setFont(font);
    p.drawText(band.rect(), Qt::AlignCenter, QStringLiteral("Vendra"));
    return band;
}

} // namespace

QString TAboutBox::VersionText() {
    return QStringLiteral("Version: %1.%2.%3.%4")
        .arg(VENDRA_VERSION_MAJOR)
        .arg(VENDRA_VERSION_MINOR)
        .arg(VENDRA_VERSION_PATCH)
        .arg(VENDRA_VERSION_TWEAK);
}

TAboutBox::TAboutBox(QWidget* owner) : QDialog(owner) {
    setWindowTitle(QStringLiteral("About"));
    // The fixed size keeps the layouts below from growing or shrinking the dialog.
    setFixedSize(370, 221);
    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    auto* programIcon = new QLabel(panel);
    programIcon->setObjectName(QStringLiteral("ProgramIcon"));
    programIcon->setPixmap(LogoBand());
    ProductName = new QLabel(QStringLiteral("Product Name: Vendra"), panel);
    ProductName->setObjectName(QStringLiteral("ProductName"));
    lVesion = new QLabel(VersionText(), panel);
    lVesion->setObjectName(QStringLiteral("lVesion"));
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->addWidget(programIcon, 0, Qt::AlignHCenter);
    panelLayout->addWidget(ProductName);
    panelLayout->addWidget(lVesion);
    panelLayout->addStretch();
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("OKButton"));
    // As the default button, OK is pressed by Enter, and accept closes the dialog with the
    // Accepted result.
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(panel);
    layout->addWidget(ok, 0, Qt::AlignHCenter);
}
