// Writes the two pictures of the first-run wizard into a folder:
// "StartPicture.png", behind the wizard in the main window (a harbour at
// dusk with a quay of coin stacks, 364 x 343), and "WelcomePicture.png",
// laid over its first page by AND with the page (pale lines on white: a
// coin with an anchor, 150 x 110).
// They are drawn here from plain shapes, so the build needs no art files.
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>

namespace {

QPen Pen(const QColor& colour, qreal width)
{
    return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// A stack of coins seen from the side, its bottom coin's centre at (x, y).
void CoinStack(QPainter& p, qreal x, qreal y, int coins, qreal width)
{
    const QColor rim(150, 105, 20);
    const QColor face(235, 185, 55);
    for (int n = 0; n < coins; ++n) {
        const qreal top = y - n * 6;
        p.setPen(Pen(rim, 1));
        p.setBrush(face);
        p.drawRect(QRectF(x - width / 2, top - 3, width, 6));
        p.drawEllipse(QPointF(x, top - 3), width / 2, 3);
    }
}

// An anchor standing on (cx, cy), its height h.
void Anchor(QPainter& p, qreal cx, qreal cy, qreal h, const QColor& colour, qreal line)
{
    p.setPen(Pen(colour, line));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(cx, cy - h / 2), h / 14, h / 14);
    p.drawLine(QPointF(cx, cy - h / 2 + h / 14), QPointF(cx, cy + h / 2));
    p.drawLine(QPointF(cx - h / 5, cy - h / 4), QPointF(cx + h / 5, cy - h / 4));
    QPainterPath arm;
    arm.moveTo(cx - h / 3, cy + h / 6);
    arm.quadTo(cx - h / 3, cy + h / 2, cx, cy + h / 2);
    arm.quadTo(cx + h / 3, cy + h / 2, cx + h / 3, cy + h / 6);
    p.drawPath(arm);
}

QImage StartPicture()
{
    QImage image(364, 343, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 230);
    sky.setColorAt(0, QColor(30, 45, 95));
    sky.setColorAt(1, QColor(235, 150, 90));
    p.fillRect(QRectF(0, 0, 364, 230), sky);
    // The sun going down behind the water.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(250, 205, 110));
    p.drawEllipse(QPointF(250, 228), 34, 34);
    QLinearGradient sea(0, 228, 0, 343);
    sea.setColorAt(0, QColor(40, 80, 130));
    sea.setColorAt(1, QColor(15, 35, 70));
    p.fillRect(QRectF(0, 228, 364, 115), sea);
    p.setPen(Pen(QColor(250, 205, 110, 150), 1.5));
    for (int n = 0; n < 6; ++n) {
        const qreal y = 240 + n * 14;
        p.drawLine(QPointF(225 - n * 6, y), QPointF(275 + n * 6, y));
    }
    // The quay: coin stacks along the left edge.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(60, 50, 45));
    p.drawRect(QRectF(0, 300, 120, 43));
    CoinStack(p, 22, 296, 9, 26);
    CoinStack(p, 54, 296, 6, 26);
    CoinStack(p, 86, 296, 4, 26);
    // A sailing boat on the water.
    p.setBrush(QColor(90, 55, 35));
    QPainterPath hull;
    hull.moveTo(300, 280);
    hull.lineTo(350, 280);
    hull.lineTo(340, 292);
    hull.lineTo(310, 292);
    hull.closeSubpath();
    p.drawPath(hull);
    p.setBrush(QColor(245, 240, 225));
    QPainterPath sail;
    sail.moveTo(325, 232);
    sail.lineTo(325, 276);
    sail.lineTo(348, 276);
    sail.closeSubpath();
    p.drawPath(sail);
    p.end();
    return image;
}

QImage WelcomePicture()
{
    QImage image(150, 110, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor pale(225, 215, 240);
    p.setPen(Pen(pale, 4));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(75, 55), 48, 48);
    p.setPen(Pen(pale, 2));
    p.drawEllipse(QPointF(75, 55), 40, 40);
    Anchor(p, 75, 55, 56, pale, 4);
    p.end();
    return image;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: startpictures <folder>\n");
        return 2;
    }
    QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!folder.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "startpictures: cannot make %s\n", argv[1]);
        return 1;
    }
    bool ok = StartPicture().save(folder.filePath(QStringLiteral("StartPicture.png")), "PNG");
    ok = WelcomePicture().save(folder.filePath(QStringLiteral("WelcomePicture.png")), "PNG") && ok;
    if (!ok) {
        std::fprintf(stderr, "startpictures: cannot write into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
