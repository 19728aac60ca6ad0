// Writes the pictures of the handheld sync window into a folder: the five
// devices ("SyncP800.png", "SyncPocketPC.png", "SyncPalm.png",
// "SyncLaptop.png", "SyncNokia.png"), the desktop computer
// ("SyncComputer.png"), the waiting-for-HotSync picture ("SyncHotSync.png")
// and the finished mark ("SyncFinish.png"). Drawn from plain shapes, so the
// build needs no art files.
#include "picture_output.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

const QColor kInk(40, 40, 40);
const QColor kBody(90, 95, 110);
const QColor kScreen(170, 210, 240);
const QColor kGreen(40, 150, 70);
const QColor kBlue(40, 90, 190);

// Paints on a transparent canvas, so whatever a picture leaves uncovered stays see-through. Just
// the pen is preset: a paint function must set its own brush, or its shapes stay unfilled.
QImage Draw(int width, int height, const std::function<void(QPainter&)>& paint)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kInk, 2));
    paint(p);
    p.end();
    return image;
}

// A handheld: a rounded body with a screen and a row of keys below it.
void Handheld(QPainter& p, QRectF body, qreal screenShare, int keys)
{
    p.setBrush(kBody);
    p.drawRoundedRect(body, 6, 6);
    // The screen takes screenShare of the whole body height, starting 6 below the top. The share
    // must leave more than 8 under the screen, or the keys get no height.
    const QRectF screen(body.left() + 5, body.top() + 6, body.width() - 10, body.height() * screenShare);
    p.setBrush(kScreen);
    p.drawRect(screen);
    p.setBrush(QColor(220, 220, 225));
    const qreal keyWidth = (body.width() - 10) / keys;
    for (int k = 0; k < keys; ++k) {
        // Keys are round unless the space under the screen is too low, with 4 kept free above and
        // below. For the Pocket PC the screen ends at 37.76 and the body at 50, so the height is
        // 4.24 instead of the width 4.5.
        p.drawEllipse(QRectF(body.left() + 5 + k * keyWidth + 1, screen.bottom() + 4, keyWidth - 2,
                             std::min<qreal>(keyWidth - 2, body.bottom() - screen.bottom() - 8)));
    }
}

void Phone(QPainter& p, bool wide)
{
    Handheld(p, wide ? QRectF(26, 4, 36, 44) : QRectF(30, 2, 28, 48), 0.45, 3);
    // The aerial stands 6 in from the body's right edge and runs from its top to the canvas edge
    // at y 0.
    p.drawLine(QPointF(wide ? 56 : 52, wide ? 4 : 2), QPointF(wide ? 56 : 52, 0));
}

void Laptop(QPainter& p)
{
    p.setBrush(kBody);
    p.drawRoundedRect(QRectF(20, 6, 48, 32), 3, 3);
    p.setBrush(kScreen);
    p.drawRect(QRectF(24, 10, 40, 24));
    p.setBrush(QColor(200, 200, 205));
    QPainterPath base;
    // The base widens towards the viewer, from the lid's width (20 to 68) at y 39 to 14 to 74 at y
    // 46.
    base.moveTo(14, 46);
    base.lineTo(74, 46);
    base.lineTo(68, 39);
    base.lineTo(20, 39);
    base.closeSubpath();
    p.drawPath(base);
}

void Computer(QPainter& p)
{
    p.setBrush(kBody);
    p.drawRoundedRect(QRectF(10, 4, 60, 40), 3, 3);
    p.setBrush(kScreen);
    p.drawRect(QRectF(15, 9, 50, 30));
    p.setBrush(QColor(200, 200, 205));
    p.drawRect(QRectF(34, 44, 12, 8));
    p.drawRoundedRect(QRectF(20, 52, 40, 8), 2, 2);
}

void HotSync(QPainter& p)
{
    // Two arrows chasing each other round a circle.
    p.setPen(QPen(kBlue, 5, Qt::SolidLine, Qt::RoundCap));
    // Angles run anticlockwise from three o'clock in sixteenths of a degree. The arcs cover 30 to
    // 170 and 210 to 350 degrees; the arrowheads sit at their ends, the left one pointing down and
    // the right one up.
    p.drawArc(QRectF(24, 6, 40, 40), 30 * 16, 140 * 16);
    p.drawArc(QRectF(24, 6, 40, 40), 210 * 16, 140 * 16);
    // Without this the 5 wide pen would also outline the arrowheads and make them bigger.
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    p.drawPolygon(QPolygonF({QPointF(20, 20), QPointF(32, 20), QPointF(26, 30)}));
    p.drawPolygon(QPolygonF({QPointF(68, 32), QPointF(56, 32), QPointF(62, 22)}));
}

void Finish(QPainter& p)
{
    p.setBrush(kGreen);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(24, 2, 44, 44));
    // The tick is drawn after the disc to lie on top of it. A polyline is not filled, so the green
    // brush still set does not matter.
    p.setPen(QPen(Qt::white, 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF({QPointF(34, 24), QPointF(43, 34), QPointF(58, 14)}));
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QDir folder;
    if (!OpenPictureFolder(argc, argv, "syncpictures", folder)) {
        return 2;
    }
    const auto Save = [&folder](const QString& name, const QImage& image) {
        return SavePicture("syncpictures", folder, name, image);
    };
    // Device pictures 89 x 52, the computer 89 x 65 (the window's sizes at
    // 15 twips a pixel).
    bool ok = true;
    // The &= does not short-circuit, so the later pictures are still written after one fails, and
    // ok stays false for the exit code.
    ok &= Save(QStringLiteral("SyncP800.png"), Draw(89, 52, [](QPainter& p) { Phone(p, false); }));
    ok &= Save(QStringLiteral("SyncPocketPC.png"),
               Draw(89, 52, [](QPainter& p) { Handheld(p, QRectF(26, 2, 36, 48), 0.62, 4); }));
    ok &= Save(QStringLiteral("SyncPalm.png"),
               Draw(89, 52, [](QPainter& p) { Handheld(p, QRectF(28, 2, 32, 48), 0.55, 4); }));
    ok &= Save(QStringLiteral("SyncLaptop.png"), Draw(89, 52, Laptop));
    ok &= Save(QStringLiteral("SyncNokia.png"), Draw(89, 52, [](QPainter& p) { Phone(p, true); }));
    ok &= Save(QStringLiteral("SyncComputer.png"), Draw(89, 65, Computer));
    ok &= Save(QStringLiteral("SyncHotSync.png"), Draw(89, 52, HotSync));
    ok &= Save(QStringLiteral("SyncFinish.png"), Draw(89, 52, Finish));
    return ok ? 0 : 1;
}
