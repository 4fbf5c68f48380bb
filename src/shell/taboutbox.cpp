/*
 * Builds the About dialog with children at fixed positions and sizes. The picture is painted in
 * code by programPicture onto a pixmap, which the icon label then shows scaled down. The name and
 * version labels start with placeholder texts, and OK accepts the modal dialog.
 */
#include "shell/taboutbox.h"
#include "widgets/design_font.h"

#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>

namespace {

using nv::fontOf;

} // namespace

namespace nv {

QPixmap programPicture() {
    // Drawn at twice the size it is shown at, so the stretched picture stays smooth.
    constexpr int kWidth = 210;
    constexpr int kHeight = 160;
    // Drawn at 210 by 160 and shown at 105 by 80, which is exactly half each way.
    QPixmap picture(kWidth, kHeight);
    // Filled first, since a new pixmap's contents are undefined.
    picture.fill(QColor(0xE8, 0xF0, 0xF8));
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);

    // The unit: a grey case with a display and two rows of keys.
    const QRectF unit(16, 64, 108, 80);
    p.setPen(QPen(QColor(0x30, 0x30, 0x30), 2));
    p.setBrush(QColor(0xB8, 0xBC, 0xC4));
    p.drawRoundedRect(unit, 8, 8);
    p.setBrush(QColor(0x20, 0x60, 0x30));
    p.drawRect(QRectF(28, 76, 84, 22));
    p.setPen(QColor(0x90, 0xFF, 0x90));
    p.setFont(fontOf("Courier New", 14, true));
    p.drawText(QRectF(28, 76, 84, 22), Qt::AlignCenter, QStringLiteral("NV820"));
    p.setPen(QPen(QColor(0x30, 0x30, 0x30), 1));
    p.setBrush(QColor(0xF0, 0xF0, 0xF0));
    // Six keys per row sit 14.5 apart, each 10 square. The last one starts at 28 + 5 × 14.5 =
    // 100.5 and ends at 110.5, inside the display's right edge at 112.
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 6; ++col) p.drawRoundedRect(QRectF(28 + col * 14.5, 106 + row * 16, 10, 10), 2, 2);

    // Its antenna and the waves it sends.
    p.setPen(QPen(QColor(0x30, 0x30, 0x30), 4, Qt::SolidLine, Qt::RoundCap));
    // Runs from the case's top edge at y 64 up to y 20, where the waves are centred.
    p.drawLine(QPointF(104, 64), QPointF(104, 20));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0xD0, 0x30, 0x20), 3, Qt::SolidLine, Qt::RoundCap));
    for (int ring = 1; ring <= 3; ++ring) {
        const double r = 10.0 * ring;
        // Angles are in sixteenths of a degree. Each arc starts at -45 degrees and spans 90, the
        // quarter facing right toward the pager, at radii 10, 20 and 30 around the antenna tip.
        p.drawArc(QRectF(104 - r, 20 - r, 2 * r, 2 * r), -45 * 16, 90 * 16);
    }

    // A pager picking the message up.
    const QRectF pager(150, 70, 46, 70);
    p.setPen(QPen(QColor(0x30, 0x30, 0x30), 2));
    p.setBrush(QColor(0x20, 0x40, 0x90));
    p.drawRoundedRect(pager, 7, 7);
    p.setBrush(QColor(0xC8, 0xE8, 0xC8));
    p.drawRect(QRectF(157, 80, 32, 20));
    p.setPen(QPen(QColor(0x20, 0x40, 0x20), 2));
    // The second line of text is 8 pixels lower and 8 pixels shorter.
    for (int line = 0; line < 2; ++line) p.drawLine(QPointF(161, 86 + line * 8), QPointF(185 - line * 8, 86 + line * 8));
    return picture;
}

} // namespace nv

// CustomizeWindowHint with only the title and close hints leaves the dialog without minimise or
// maximise buttons.
TAboutBox::TAboutBox(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("About"));
    setModal(true);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel1->setGeometry(8, 8, 345, 169);

    ProgramIcon = new QLabel(Panel1);
    ProgramIcon->setObjectName(QStringLiteral("ProgramIcon"));
    ProgramIcon->setGeometry(10, 10, 105, 80);
    // Scaling fits the double-size picture into the 105 by 80 label.
    ProgramIcon->setScaledContents(true);
    ProgramIcon->setPixmap(nv::programPicture());

    ProductName = new QLabel(QStringLiteral("Product Name"), Panel1);
    ProductName->setObjectName(QStringLiteral("ProductName"));
    ProductName->setFont(fontOf("Arial", 16, true));
    ProductName->setGeometry(182, 28, 155, 22);

    Version = new QLabel(QStringLiteral("Version"), Panel1);
    Version->setObjectName(QStringLiteral("Version"));
    Version->setFont(fontOf("Courier New", 13));
    Version->setGeometry(125, 64, 215, 18);

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setGeometry(138, 179, 70, 25);
    // Makes Enter press OK.
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);

    // The fixed size matches the hand-placed children, and it stops the dialog from being resized.
    setFixedSize(361, 212);
}
