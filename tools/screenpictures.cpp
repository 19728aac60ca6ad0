// Writes the pictures the list screens show faintly under their rows:
// "ScreenPicture<n>.png" for the screen types 1 to 6, 8 and 9. They are drawn
// here from plain shapes, so the build needs no art files.
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPolygonF>

#include <cmath>
#include <cstdio>
#include <functional>

namespace {

// The shapes below use fixed pixel coordinates within 96 x 64, so another size here would crop
// them or leave space, not scale them.
constexpr int kWidth = 96;
constexpr int kHeight = 64;
const QColor kLine(150, 170, 205);
const QColor kFill(226, 233, 246);

// Hands paint a painter that already has the shared pen and brush. The white fill comes first
// because a new QImage holds undefined pixels, and the painter ends before the image is returned.
QImage Draw(const std::function<void(QPainter&)>& paint)
{
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kLine, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(kFill);
    paint(p);
    p.end();
    return image;
}

void Accounts(QPainter& p)
{
    p.drawRoundedRect(QRectF(14, 10, 68, 44), 6, 6);
    p.drawLine(QPointF(14, 22), QPointF(82, 22));
    p.drawRect(QRectF(22, 34, 16, 10));
}

void Vendors(QPainter& p)
{
    p.drawRect(QRectF(18, 26, 60, 30));
    // The roof's base lies on the wall's top edge at y 26 and overhangs it by 6 on both sides.
    p.drawPolygon(QPolygonF{{QPointF(12, 26), QPointF(48, 8), QPointF(84, 26)}});
    p.drawRect(QRectF(42, 38, 12, 18));
}

void Actions(QPainter& p)
{
    p.drawRect(QRectF(30, 6, 36, 52));
    for (int y = 16; y <= 44; y += 9) {
        p.drawLine(QPointF(36, y), QPointF(60, y));
    }
}

void Categories(QPainter& p)
{
    // The lines go first so that the discs cover their ends.
    p.drawLine(QPointF(48, 14), QPointF(24, 46));
    p.drawLine(QPointF(48, 14), QPointF(48, 46));
    p.drawLine(QPointF(48, 14), QPointF(72, 46));
    for (const QPointF& c : {QPointF(48, 14), QPointF(24, 46), QPointF(48, 46), QPointF(72, 46)}) {
        p.drawEllipse(c, 7, 7);
    }
}

void Favorites(QPainter& p)
{
    QPolygonF star;
    // Ten corners, 36 degrees apart, alternate between radius 26 and 11. As y grows downward, -90
    // degrees is the top: i = 0 gives (48, 8), i = 5 the inner corner (48, 45).
    for (int i = 0; i < 10; ++i) {
        const double r = i % 2 == 0 ? 26 : 11;
        const double a = -M_PI / 2 + i * M_PI / 5;
        star << QPointF(48 + r * std::cos(a), 34 + r * std::sin(a));
    }
    p.drawPolygon(star);
}

void Balances(QPainter& p)
{
    // Top plus height is 56 for each bar, which is the y of the baseline.
    p.drawRect(QRectF(20, 34, 12, 22));
    p.drawRect(QRectF(42, 20, 12, 36));
    p.drawRect(QRectF(64, 10, 12, 46));
    p.drawLine(QPointF(12, 56), QPointF(84, 56));
}

void Persons(QPainter& p)
{
    p.drawEllipse(QPointF(36, 22), 9, 9);
    p.drawEllipse(QPointF(60, 22), 9, 9);
    // Angles count in sixteenths of a degree. Just the upper half is drawn, so the shape ends at y
    // 54 although its rectangle runs past the canvas to y 72.
    p.drawChord(QRectF(20, 36, 32, 36), 0, 180 * 16);
    p.drawChord(QRectF(44, 36, 32, 36), 0, 180 * 16);
}

void Payments(QPainter& p)
{
    p.drawRect(QRectF(22, 10, 52, 46));
    p.drawLine(QPointF(22, 20), QPointF(74, 20));
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 4; ++col) {
            p.drawPoint(QPointF(30 + col * 12, 30 + row * 9));
        }
    }
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: screenpictures <folder>\n");
        return 2;
    }
    QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!folder.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "screenpictures: cannot make %s\n", argv[1]);
        return 1;
    }
    const std::pair<int, std::function<void(QPainter&)>> pictures[] = {
        {1, Accounts}, {2, Vendors}, {3, Actions}, {4, Categories},
        {5, Favorites}, {6, Balances}, {8, Persons}, {9, Payments}};
    bool ok = true;
    for (const auto& [screen, paint] : pictures) {
        const QString name = QStringLiteral("ScreenPicture%1.png").arg(screen);
        if (!Draw(paint).save(folder.filePath(name), "PNG")) {
            std::fprintf(stderr, "screenpictures: cannot write %s\n", qPrintable(name));
            // The loop goes on after a failure, so one run names each picture that could not be
            // written.
            ok = false;
        }
    }
    return ok ? 0 : 1;
}
