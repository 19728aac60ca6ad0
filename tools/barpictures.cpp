// Writes the pictures of the two button bars and of the menu pointer into a
// folder: "FB<n>_32x32.bmp" (shortcut bar, n 0 to 6), "PCFB<n>_32x32.jpg"
// (view bar, n 0 to 6), "ArrowRight.png", "ArrowLeft.png" and "Blank.png";
// the backgrounds of the detail window and the soft keyboard
// ("LightBlue_320x320.jpg", "Blue6_256x128.jpg") and the person pictures
// "pr<n>.gif" (n 1 to 12, 19 x 19).
// They are drawn here from plain shapes, so the build needs no art files.
#include "picture_output.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <cstdio>
#include <functional>

namespace {

// Paints a fixed set of small pictures in memory and saves them into one folder. The bar pictures
// come from functions held in two arrays in main, where a function's position becomes the number
// in the file name, and Draw gives each a fresh square canvas. Backgrounds and faces build their
// own images instead. Faces are encoded byte by byte in GifOf, because Qt reads GIF but does not
// write it. A failed save does not stop the rest; it only changes the exit code.
const QColor kInk(40, 40, 40);
const QColor kBlue(40, 90, 190);
const QColor kGreen(40, 150, 70);
const QColor kRed(200, 60, 50);
const QColor kGold(230, 170, 30);
const QColor kPaper(250, 250, 240);

// Nothing is scaled: painters work in pixels of the size given, 32 for the bars and 16 for the
// menu pointer. The fill is needed because a new QImage holds undefined pixels, and the alpha
// channel keeps a transparent ground transparent.
QImage Draw(int size, const QColor& ground, const std::function<void(QPainter&)>& paint)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(ground);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    paint(p);
    p.end();
    return image;
}

QPen Pen(const QColor& colour, qreal width)
{
    return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// A question mark drawn as a hook and a dot, centred on (cx, cy).
void QuestionMark(QPainter& p, qreal cx, qreal cy, qreal scale, const QColor& colour)
{
    // For Help, centred on (16, 15) at scale 1, the hook runs from (12, 11) over the top to (21,
    // 11) and down to (16, 18), with the dot at (16, 22.5).
    QPainterPath hook;
    hook.moveTo(cx - 4 * scale, cy - 4 * scale);
    hook.cubicTo(cx - 4 * scale, cy - 10 * scale, cx + 5 * scale, cy - 10 * scale, cx + 5 * scale, cy - 4 * scale);
    hook.cubicTo(cx + 5 * scale, cy - 1 * scale, cx, cy, cx, cy + 3 * scale);
    p.setPen(Pen(colour, 2.6 * scale));
    // Without this the open curve would be filled with whatever brush the caller had set.
    p.setBrush(Qt::NoBrush);
    p.drawPath(hook);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(QPointF(cx, cy + 7.5 * scale), 1.6 * scale, 1.6 * scale);
}

// A page of a ledger: lines of entries.
void Actions(QPainter& p)
{
    p.setPen(Pen(kInk, 1.2));
    p.setBrush(kPaper);
    // The half coordinates centre the thin outline on a row of pixels, which keeps it crisp under
    // antialiasing.
    p.drawRect(QRectF(6.5, 3.5, 19, 25));
    p.setPen(Pen(kBlue, 1.5));
    for (int row = 0; row < 5; ++row) {
        const qreal y = 8.5 + row * 4.5;
        p.drawLine(QPointF(9.5, y), QPointF(18, y));
    }
    p.setPen(Pen(kGreen, 1.5));
    for (int row = 0; row < 5; ++row) {
        const qreal y = 8.5 + row * 4.5;
        p.drawLine(QPointF(20, y), QPointF(23, y));
    }
}

// A month of a calendar with one day marked.
void Payments(QPainter& p)
{
    p.setPen(Pen(kInk, 1.2));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(4.5, 6.5, 23, 21));
    p.setBrush(kRed);
    p.drawRect(QRectF(4.5, 6.5, 23, 5));
    p.setPen(Pen(kInk, 1.6));
    p.drawLine(QPointF(10, 4), QPointF(10, 9));
    p.drawLine(QPointF(22, 4), QPointF(22, 9));
    p.setPen(Qt::NoPen);
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 4; ++col) {
            // The marked day is the cell at (17, 18.5). The last cell ends at (25.5, 26), still
            // inside the frame.
            p.setBrush(row == 1 && col == 2 ? kGreen : QColor(150, 150, 150));
            p.drawRect(QRectF(7 + col * 5, 14 + row * 4.5, 3.5, 3));
        }
    }
}

// A report: rows with a bar for each category.
void Report(QPainter& p)
{
    p.setPen(Pen(kInk, 1.2));
    p.setBrush(kPaper);
    p.drawRect(QRectF(4.5, 4.5, 23, 23));
    // One length for each of the four rows; the longest ends at 8 + 17 = 25, short of the frame at
    // 27.5.
    const qreal lengths[] = {14, 9, 17, 6};
    for (int row = 0; row < 4; ++row) {
        const qreal y = 8 + row * 5;
        p.setPen(Qt::NoPen);
        p.setBrush(row % 2 == 0 ? kBlue : kGreen);
        p.drawRect(QRectF(8, y, lengths[row], 3));
    }
}

// Angles are in sixteenths of a degree, counter-clockwise from three o'clock. The slices of 150,
// 80, 60 and 70 degrees make 360, so changing one means changing another. The red slice is shifted
// up and right to stand out from the pie.
void Pie(QPainter& p)
{
    const QRectF box(4, 4, 24, 24);
    p.setPen(Pen(Qt::white, 1));
    p.setBrush(kBlue);
    p.drawPie(box, 90 * 16, 150 * 16);
    p.setBrush(kGreen);
    p.drawPie(box, 240 * 16, 80 * 16);
    p.setBrush(kGold);
    p.drawPie(box, 320 * 16, 60 * 16);
    p.setBrush(kRed);
    p.drawPie(box.translated(1.5, -1.5), 20 * 16, 70 * 16);
}

void Bars(QPainter& p)
{
    p.setPen(Pen(kInk, 1.4));
    p.drawLine(QPointF(4, 28), QPointF(28, 28));
    p.drawLine(QPointF(4, 28), QPointF(4, 4));
    const qreal heights[] = {12, 20, 8, 16};
    const QColor colours[] = {kBlue, kGreen, kRed, kGold};
    p.setPen(Qt::NoPen);
    for (int bar = 0; bar < 4; ++bar) {
        p.setBrush(colours[bar]);
        // y grows downwards, so a bar's top is its base less its height: the second bar, 20 high,
        // starts at y = 7 and ends at 27, just above the axis.
        p.drawRect(QRectF(7 + bar * 5.5, 27 - heights[bar], 4, heights[bar]));
    }
}

// A rising line with an arrow head.
void Forecast(QPainter& p)
{
    p.setPen(Pen(kInk, 1.4));
    p.drawLine(QPointF(4, 28), QPointF(28, 28));
    p.drawLine(QPointF(4, 28), QPointF(4, 4));
    p.setPen(Pen(kGreen, 2.4));
    const QPolygonF line({QPointF(6, 24), QPointF(12, 18), QPointF(17, 21), QPointF(25, 9)});
    p.drawPolyline(line);
    p.setPen(Qt::NoPen);
    p.setBrush(kGreen);
    // The head is drawn last and covers the line's end at (25, 9).
    p.drawPolygon(QPolygonF({QPointF(27.5, 5), QPointF(27, 13), QPointF(20.5, 9)}));
}

void Help(QPainter& p)
{
    p.setPen(Pen(kBlue.darker(130), 1.2));
    p.setBrush(kBlue);
    p.drawEllipse(QRectF(3.5, 3.5, 25, 25));
    QuestionMark(p, 16, 15, 1.0, Qt::white);
}

// A dashboard page: panes, the page's number shown as filled panes.
void Dashboard(QPainter& p, int page)
{
    const QRectF panes[] = {QRectF(4.5, 5.5, 11, 10), QRectF(17.5, 5.5, 10, 10), QRectF(4.5, 17.5, 23, 9)};
    for (int i = 0; i < 3; ++i) {
        p.setPen(Pen(kInk, 1.1));
        // Page 2 fills both upper panes and leaves the lower one white.
        p.setBrush(i < page ? kBlue : Qt::white);
        p.drawRect(panes[i]);
    }
}

void Search(QPainter& p)
{
    p.setPen(Pen(kInk, 2.4));
    p.setBrush(QColor(210, 230, 250));
    p.drawEllipse(QRectF(5, 5, 15, 15));
    p.setPen(Pen(kInk, 4));
    // Starts just outside the lens, whose edge on this diagonal is near 17.8, so the handle does
    // not show through the glass.
    p.drawLine(QPointF(18.5, 18.5), QPointF(26, 26));
}

// A square cap over a head.
void University(QPainter& p)
{
    p.setPen(Pen(kInk, 1));
    p.setBrush(kInk);
    p.drawPolygon(QPolygonF({QPointF(16, 6), QPointF(29, 12), QPointF(16, 18), QPointF(3, 12)}));
    p.drawRect(QRectF(10, 15, 12, 6));
    p.setPen(Pen(kGold, 1.6));
    p.drawLine(QPointF(26, 13), QPointF(26, 22));
    p.setPen(Qt::NoPen);
    p.setBrush(kGold);
    p.drawEllipse(QPointF(26, 23.5), 1.8, 1.8);
}

// The tail starts 1 above the bottom edge so that the two shapes overlap; united, they get one
// outline with no line across the joint. For the box in AskQuestion, x is 8.5 and the tip lies at
// (4.5, 28.5).
void Bubble(QPainter& p, const QRectF& box, const QColor& fill, bool tailLeft)
{
    QPainterPath path;
    path.addRoundedRect(box, 4, 4);
    QPainterPath tail;
    const qreal x = tailLeft ? box.left() + 5 : box.right() - 5;
    tail.moveTo(x - 3, box.bottom() - 1);
    tail.lineTo(tailLeft ? x - 4 : x + 4, box.bottom() + 5);
    tail.lineTo(x + 3, box.bottom() - 1);
    path = path.united(tail);
    p.setPen(Pen(kInk, 1.1));
    p.setBrush(fill);
    p.drawPath(path);
}

void PreviousQuestions(QPainter& p)
{
    // The grey bubble goes first, so the yellow one lies over it.
    Bubble(p, QRectF(9.5, 3.5, 19, 12), QColor(200, 200, 200), false);
    Bubble(p, QRectF(3.5, 13.5, 19, 12), QColor(250, 240, 190), true);
    p.setPen(Pen(kInk, 1.3));
    p.drawLine(QPointF(7, 18), QPointF(19, 18));
    p.drawLine(QPointF(7, 21.5), QPointF(15, 21.5));
}

void AskQuestion(QPainter& p)
{
    Bubble(p, QRectF(3.5, 3.5, 25, 20), QColor(250, 240, 190), true);
    QuestionMark(p, 16, 12.5, 0.85, kBlue);
}

// The menu pointer's arrow, pointing right or left, on a clear ground.
void MenuArrow(QPainter& p, bool right)
{
    p.setPen(Qt::NoPen);
    p.setBrush(kRed);
    QPolygonF arrow({QPointF(2, 6), QPointF(8, 6), QPointF(8, 2.5), QPointF(14, 8), QPointF(8, 13.5), QPointF(8, 10),
                     QPointF(2, 10)});
    if (!right) {
        for (QPointF& point : arrow) {
            // Mirrors about the middle of a canvas 16 wide: the tip moves from 14 to 2. The 16
            // must match the size main passes to Draw.
            point.setX(16 - point.x());
        }
    }
    p.drawPolygon(arrow);
}

// A soft background of the detail window or the soft keyboard: the ground
// colour with faint diagonal bands, so a tiled picture shows its seams.
QImage Background(int width, int height, const QColor& ground)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(ground);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(ground.lighter(112), 6));
    // Each band climbs from the bottom edge to the top, moving right by the height. Starting at
    // -height, where the band only touches the top left corner, covers the left side too.
    for (int x = -height; x < width; x += 24) {
        p.drawLine(x, height, x + height, 0);
    }
    return image;
}

// A person's face in the colour of its number: 19 x 19 on white.
QImage PersonPicture(int n)
{
    static const QColor kShirts[] = {kBlue, kGreen, kRed, kGold, QColor(120, 70, 160), QColor(20, 140, 150)};
    QImage image(19, 19, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setPen(Qt::NoPen);
    // Six shirts and, above 6, a second skin colour make twelve different faces: 1 and 7 share
    // blue but not the skin. n must be at least 1, or the index falls before the array.
    p.setBrush(kShirts[(n - 1) % 6]);
    // Reaches below the picture's edge at 19, so only the shoulders show.
    p.drawEllipse(QRectF(2, 11, 15, 12));
    p.setBrush(n > 6 ? QColor(150, 100, 60) : QColor(240, 200, 160));
    p.drawEllipse(QRectF(5, 2, 9, 10));
    p.setBrush(kInk);
    p.drawRect(QRectF(7, 6, 1, 1));
    p.drawRect(QRectF(11, 6, 1, 1));
    p.end();
    return image;
}

// A GIF of the picture with a palette of its own colours (at most 256):
// each pixel one 9-bit code, a clear code before the table would need 10
// bits, so no compression is needed to stay a valid GIF.
QByteArray GifOf(const QImage& source)
{
    const QImage image = source.convertToFormat(QImage::Format_RGB32);
    QList<QRgb> palette;
    QByteArray indexes;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb rgb = image.pixel(x, y) | 0xFF000000u;
            int i = int(palette.indexOf(rgb));
            if (i < 0) {
                // Once 256 colours are held, a new one falls back to entry 0, the colour of the
                // first pixel.
                i = palette.size() < 256 ? int(palette.size()) : 0;
                if (palette.size() < 256) {
                    palette.append(rgb);
                }
            }
            indexes.append(char(i));
        }
    }
    QByteArray gif("GIF89a");
    // Low byte first, as GIF wants: 300 is written as 0x2C, 0x01.
    auto word = [&gif](int v) {
        gif.append(char(v & 0xFF));
        gif.append(char((v >> 8) & 0xFF));
    };
    word(image.width());
    word(image.height());
    gif.append(char(0xF7));  // a global table of 256 colours
    gif.append(char(0));
    gif.append(char(0));
    // The header promises 256 entries, so the table is filled up with black when the picture has
    // fewer colours.
    for (int i = 0; i < 256; ++i) {
        const QRgb c = i < palette.size() ? palette[i] : 0;
        gif.append(char(qRed(c)));
        gif.append(char(qGreen(c)));
        gif.append(char(qBlue(c)));
    }
    gif.append(char(0x2C));
    word(0);
    word(0);
    word(image.width());
    word(image.height());
    gif.append(char(0));
    gif.append(char(8));  // the smallest code size
    QByteArray data;
    quint32 bits = 0;
    int count = 0;
    // Packs codes from the lowest bit up. At most 7 bits wait between calls, so with 9 more the
    // buffer never holds over 16. The first clear code, 256, gives one zero byte and leaves a
    // single 1 bit waiting.
    auto code = [&](int c) {
        bits |= quint32(c) << count;
        count += 9;
        while (count >= 8) {
            data.append(char(bits & 0xFF));
            bits >>= 8;
            count -= 8;
        }
    };
    const int clear = 256;
    const int end = 257;
    for (int i = 0; i < indexes.size(); ++i) {
        // A decoder adds an entry for each code after the first, from 258 on, and would switch to
        // 10 bits at 512. After 250 codes it has only reached 506. The test also holds for i = 0,
        // giving the clear code that opens the data.
        if (i % 250 == 0) {
            code(clear);
        }
        // An index above 127 may be negative as a char; without the cast its sign bits would spoil
        // the neighbouring codes.
        code(quint8(indexes[i]));
    }
    code(end);
    // Writes the last incomplete byte, its unused high bits zero.
    if (count > 0) {
        data.append(char(bits & 0xFF));
    }
    // A block's length is a single byte, hence 255 at most. A face of 361 pixels takes 364 codes,
    // or 410 bytes, in blocks of 255 and 155.
    for (int at = 0; at < data.size(); at += 255) {
        const QByteArray block = data.mid(at, 255);
        gif.append(char(block.size()));
        gif.append(block);
    }
    // An empty block ends the picture data; the byte after it ends the file.
    gif.append(char(0));
    gif.append(char(0x3B));
    return gif;
}

// A short write counts as a failure too, such as on a full disk.
bool SaveGif(const QDir& folder, const QString& name, const QImage& image)
{
    QFile file(folder.filePath(name));
    const QByteArray gif = GifOf(image);
    if (!file.open(QIODevice::WriteOnly) || file.write(gif) != gif.size()) {
        std::fprintf(stderr, "barpictures: cannot write %s\n", qPrintable(file.fileName()));
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    // A core application is enough because only shapes are painted on images; drawing text would
    // need QGuiApplication for its fonts.
    QCoreApplication app(argc, argv);
    QDir folder;
    if (!OpenPictureFolder(argc, argv, "barpictures", folder)) {
        return 2;
    }
    const auto Save = [&folder](const QString& name, const QImage& image, const char* format) {
        return SavePicture("barpictures", folder, name, image, format);
    };
    // Both arrays need exactly the seven entries the loop below reads, and reordering them
    // renumbers the files: Pie is FB3.
    const std::function<void(QPainter&)> shortcut[] = {Actions, Payments, Report, Pie, Bars, Forecast, Help};
    const std::function<void(QPainter&)> view[] = {
        [](QPainter& p) { Dashboard(p, 1); }, [](QPainter& p) { Dashboard(p, 2); },
        [](QPainter& p) { Dashboard(p, 3); }, Search, University, PreviousQuestions, AskQuestion};
    bool ok = true;
    for (int n = 0; n < 7; ++n) {
        // The &= evaluates its right side even when ok is already false, so the remaining pictures
        // are still written.
        ok &= Save(QStringLiteral("FB%1_32x32.bmp").arg(n), Draw(32, Qt::white, shortcut[n]), "BMP");
        ok &= Save(QStringLiteral("PCFB%1_32x32.jpg").arg(n), Draw(32, Qt::white, view[n]), "JPG");
    }
    ok &= Save(QStringLiteral("LightBlue_320x320.jpg"), Background(320, 320, QColor(190, 215, 245)), "JPG");
    ok &= Save(QStringLiteral("Blue6_256x128.jpg"), Background(256, 128, QColor(70, 110, 190)), "JPG");
    ok &= Save(QStringLiteral("ArrowRight.png"), Draw(16, Qt::transparent, [](QPainter& p) { MenuArrow(p, true); }),
               "PNG");
    ok &= Save(QStringLiteral("ArrowLeft.png"), Draw(16, Qt::transparent, [](QPainter& p) { MenuArrow(p, false); }),
               "PNG");
    // Paints nothing, leaving a fully transparent picture the size of the arrows.
    ok &= Save(QStringLiteral("Blank.png"), Draw(16, Qt::transparent, [](QPainter&) {}), "PNG");
    for (int n = 1; n <= 12; ++n) {
        ok &= SaveGif(folder, QStringLiteral("pr%1.gif").arg(n), PersonPicture(n));
    }
    return ok ? 0 : 1;
}
