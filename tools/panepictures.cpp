// Writes the title pictures of the dashboard's panes into a folder, each 21 x
// 20: "ImgHappy.png", "ImgSad.png", "ImgHappy2.png", "ImgTotalReport.png",
// "ImgBrowser.png" and one badge per group of provident-fund managers
// ("ImgCorvane.png" ... "ImgApex.png"). The badges are plain numbered shields
// of our own, no institution's mark; drawn from shapes, so the build needs
// no art files.
#include "picture_output.h"

#include <QGuiApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <functional>

namespace {

constexpr int kWidth = 21;
constexpr int kHeight = 20;
const QColor kInk(40, 40, 40);

QImage Draw(const std::function<void(QPainter&)>& paint)
{
    QImage image(kWidth, kHeight, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    paint(p);
    p.end();
    return image;
}

// A round face; mouth up for a smile, down for a frown.
void Face(QPainter& p, const QColor& skin, bool smile)
{
    p.setPen(QPen(kInk, 1.2));
    p.setBrush(skin);
    p.drawEllipse(QRectF(2.5, 2, 16, 16));
    p.setBrush(kInk);
    p.drawEllipse(QPointF(7.5, 8), 1.1, 1.4);
    p.drawEllipse(QPointF(13.5, 8), 1.1, 1.4);
    p.setBrush(Qt::NoBrush);
    QPainterPath mouth;
    if (smile) {
        mouth.moveTo(6, 11.5);
        mouth.quadTo(10.5, 16.5, 15, 11.5);
    } else {
        mouth.moveTo(6, 15);
        mouth.quadTo(10.5, 10.5, 15, 15);
    }
    p.drawPath(mouth);
}

// A sheet with a column of figures and a total line.
void TotalReport(QPainter& p)
{
    p.setPen(QPen(kInk, 1));
    p.setBrush(QColor(250, 250, 240));
    p.drawRect(QRectF(4.5, 1.5, 12, 17));
    p.setPen(QPen(QColor(40, 90, 190), 1.2));
    for (int row = 0; row < 4; ++row) {
        p.drawLine(QPointF(7, 5 + row * 2.8), QPointF(14, 5 + row * 2.8));
    }
    p.setPen(QPen(QColor(200, 60, 50), 1.6));
    p.drawLine(QPointF(7, 15.5), QPointF(14, 15.5));
}

// A globe: a circle with a meridian and two parallels.
void Browser(QPainter& p)
{
    p.setPen(QPen(QColor(30, 80, 160), 1.2));
    p.setBrush(QColor(170, 210, 240));
    p.drawEllipse(QRectF(2.5, 2, 16, 16));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(7, 2, 7, 16));
    p.drawLine(QPointF(2.5, 10), QPointF(18.5, 10));
    p.drawLine(QPointF(4.5, 6), QPointF(16.5, 6));
    p.drawLine(QPointF(4.5, 14), QPointF(16.5, 14));
}

// A shield in the group's colour with its number.
void GroupBadge(QPainter& p, const QColor& colour, int group)
{
    QPainterPath shield;
    shield.moveTo(3, 2);
    shield.lineTo(18, 2);
    shield.lineTo(18, 10);
    shield.quadTo(18, 16, 10.5, 19);
    shield.quadTo(3, 16, 3, 10);
    shield.closeSubpath();
    p.setPen(QPen(kInk, 1));
    p.setBrush(colour);
    p.drawPath(shield);
    QFont font;
    font.setPixelSize(9);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(3, 2, 15, 14), Qt::AlignCenter, QString::number(group));
}

}  // namespace

int main(int argc, char** argv)
{
    // The badges' numbers are text: fonts need a GUI application, with no screen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QDir folder;
    if (!OpenPictureFolder(argc, argv, "panepictures", folder)) {
        return 2;
    }
    const auto Save = [&folder](const QString& name, const std::function<void(QPainter&)>& paint) {
        return SavePicture("panepictures", folder, name, Draw(paint), "PNG");
    };
    bool ok = true;
    ok &= Save(QStringLiteral("ImgHappy.png"), [](QPainter& p) { Face(p, QColor(250, 210, 60), true); });
    ok &= Save(QStringLiteral("ImgSad.png"), [](QPainter& p) { Face(p, QColor(240, 120, 90), false); });
    ok &= Save(QStringLiteral("ImgHappy2.png"), [](QPainter& p) { Face(p, QColor(130, 200, 120), true); });
    ok &= Save(QStringLiteral("ImgTotalReport.png"), TotalReport);
    ok &= Save(QStringLiteral("ImgBrowser.png"), Browser);
    const struct {
        const char* name;
        int group;
        QColor colour;
    } badges[] = {
        {"ImgCorvane.png", 1, QColor(40, 90, 190)},    {"ImgDiscount.png", 2, QColor(40, 150, 70)},
        {"ImgMizrahi.png", 3, QColor(230, 120, 30)},   {"ImgPoalim.png", 4, QColor(200, 60, 50)},
        {"ImgLeumi.png", 5, QColor(30, 140, 170)},     {"ImgFibi.png", 6, QColor(120, 70, 160)},
        {"ImgOtzar.png", 7, QColor(150, 110, 40)},     {"ImgMigdal.png", 8, QColor(70, 70, 90)},
        {"ImgAltShuler.png", 10, QColor(170, 40, 110)}, {"ImgApex.png", 11, QColor(20, 110, 90)},
    };
    for (const auto& badge : badges) {
        ok &= Save(QString::fromLatin1(badge.name),
                   [&badge](QPainter& p) { GroupBadge(p, badge.colour, badge.group); });
    }
    return ok ? 0 : 1;
}
