/*
 * Starts the program on the X server and, after a step, compares two pictures of its window: a
 * grab of the screen and one composed from the widgets. Both pass through the same conversion and
 * are cropped to the same on-screen part, so they can be compared pixel by pixel. The check
 * repeats the pair until they agree or the time runs out, then keeps the matching picture or
 * writes out what differs. Start-up must have finished, with the window exposed, before a step can
 * be checked.
 */
#include "display_fixture.h"

#include "wiring/layer_wiring.h"

#include "datastore/settings_state.h"
#include "shell/language_change.h"
#include "shell/window_frame.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QTest>

namespace {

// The longest a turn of the event loop waits for an event when none is
// pending.
constexpr int kTurnWaitMs = 25;

// QImage equality also requires equal formats, and Shows reads the rows as 32-bit QRgb values, so
// both pictures go through here. With a pixel ratio of 1, painter coordinates on the result are
// plain image pixels.
QImage Comparable(const QImage& picture)
{
    QImage out = picture.convertToFormat(QImage::Format_RGB32);
    out.setDevicePixelRatio(1.0);
    return out;
}

}  // namespace

void DisplayTest::InstallLayers()
{
    InstallProgramLayers();
}

void DisplayTest::SetUp()
{
    ProgramTest::SetUp();
    // On another platform plugin the grab would not come from an X server, and the comparison
    // would prove nothing about one.
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    BeforeStart();
    ASSERT_TRUE(StartAndSettle());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Window(), kWindowWaitMs));
    ASSERT_TRUE(Shows(QStringLiteral("start")));
}

QRect DisplayTest::ShownPart()
{
    FrmMain& w = Window();
    return QRect(w.mapToGlobal(QPoint(0, 0)), w.size()) & w.screen()->geometry();
}

QImage DisplayTest::ServerPicture()
{
    const QRect part = ShownPart();
    // Window id 0 grabs from the screen itself, so whatever lies over the window is in the picture
    // too.
    return Comparable(Window().screen()->grabWindow(0, part.x(), part.y(), part.width(), part.height()).toImage());
}

QImage DisplayTest::DrawnPicture()
{
    // The window's own rendering gives the menu bar and the ground; over it
    // every control of the client area in stacking order, each inside its
    // window shape: a canvas as its picture, any other control as it draws.
    FrmMain& w = Window();
    QImage picture = Comparable(w.grab().toImage());
    QPainter painter(&picture);
    const QPoint inner = w.Inner->mapTo(&w, QPoint(0, 0));
    for (QObject* object : w.Inner->children()) {
        auto* control = qobject_cast<QWidget*>(object);
        // The children of a QObject need not be widgets, and a child that is a window of its own
        // has a position that is not relative to Inner.
        if (control == nullptr || control->isHidden() || control->isWindow()) {
            continue;
        }
        const QPoint at = inner + control->pos();
        // An empty mask means that the control has no shape of its own, so its whole rectangle
        // counts.
        const QRegion shape = control->mask().isEmpty() ? QRegion(control->rect()) : control->mask() & control->rect();
        painter.setClipRegion(shape.translated(at));
        if (auto* canvas = qobject_cast<OVCanvas*>(control)) {
            // The black fill stays visible only around the contents rectangle, as the surface is
            // drawn over the rest; that leaves the border.
            if (canvas->BorderStyle() == 1) {
                painter.fillRect(QRect(at, control->size()), Qt::black);
            }
            painter.drawImage(at + canvas->contentsRect().topLeft(), canvas->Surface());
        } else {
            painter.drawPixmap(at, control->grab());
        }
    }
    painter.end();
    // From global to window coordinates: with the window's left edge at -20 and 900 pixels wide on
    // a wider screen, the shown part is 0 to 879, which becomes column 20 onwards, 880 wide.
    const QRect part = ShownPart().translated(-w.mapToGlobal(QPoint(0, 0)));
    return picture.copy(part);
}

QString DisplayTest::PictureFolder()
{
    const QString keep = qEnvironmentVariable("COINHARBOR_KEEP_PNG");
    const QString folder = keep.isEmpty() ? TempPath() : keep;
    QDir().mkpath(folder);
    return folder;
}

QString DisplayTest::SaveServerPicture(const QString& name)
{
    // A fresh grab, not the picture the last Shows compared; a name used twice in one folder
    // overwrites the earlier file.
    const QString path = PictureFolder() + QLatin1Char('/') + name + QStringLiteral(".png");
    ServerPicture().save(path);
    return path;
}

void DisplayTest::KeepPicture(const QImage& picture, const QString& name)
{
    const QString keep = qEnvironmentVariable("COINHARBOR_KEEP_PNG");
    if (!keep.isEmpty()) {
        QDir().mkpath(keep);
        picture.save(keep + QLatin1Char('/') + name + QStringLiteral(".png"));
    }
}

::testing::AssertionResult DisplayTest::Shows(const QString& step)
{
    QImage shown;
    QImage drawn;
    // Cleared first, so that a failing step does not leave the picture of an earlier one behind.
    lastShown_ = QImage();
    const QDeadlineTimer limit(kWindowWaitMs);
    while (!limit.hasExpired()) {
        Settle();
        // Ends the wait at once instead of running to the limit, and before the window is used
        // again.
        if (programEnded_) {
            return ::testing::AssertionFailure() << step.toStdString() << ": the program ended";
        }
        shown = ServerPicture();
        drawn = DrawnPicture();
        if (shown == drawn) {
            lastShown_ = shown;
            return ::testing::AssertionSuccess();
        }
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, kTurnWaitMs);
    }
    // The pixel loop below indexes both pictures by the size of the first, so unequal sizes have
    // to return here.
    if (shown.size() != drawn.size()) {
        return ::testing::AssertionFailure() << step.toStdString() << ": the server shows "
                                             << shown.width() << "x" << shown.height() << ", the window is "
                                             << drawn.width() << "x" << drawn.height();
    }
    int differing = 0;
    QRect box;
    // The differing pixels in magenta over a faded picture of the window.
    QImage marked = drawn.copy();
    QString examples;
    for (int y = 0; y < shown.height(); ++y) {
        const auto* a = reinterpret_cast<const QRgb*>(shown.constScanLine(y));
        const auto* b = reinterpret_cast<const QRgb*>(drawn.constScanLine(y));
        auto* m = reinterpret_cast<QRgb*>(marked.scanLine(y));
        for (int x = 0; x < shown.width(); ++x) {
            if (a[x] != b[x]) {
                // Only the first twelve, in row order, are spelled out; the count and the box
                // cover all of them.
                if (differing < 12) {
                    examples += QStringLiteral(" (%1,%2) %3/%4").arg(x).arg(y).arg(a[x] & 0xFFFFFF, 6, 16, QLatin1Char('0')).arg(b[x] & 0xFFFFFF, 6, 16, QLatin1Char('0'));
                }
                ++differing;
                // The empty rectangle takes on the first pixel and then grows: (10,5) and (14,8)
                // give a box at (10,5) of 5x4.
                box |= QRect(x, y, 1, 1);
                m[x] = qRgb(255, 0, 255);
            } else {
                // Equal pixels become greys from 128 (black) to 255 (white), so the magenta stands
                // out.
                m[x] = qRgb(128 + qGray(b[x]) / 2, 128 + qGray(b[x]) / 2, 128 + qGray(b[x]) / 2);
            }
        }
    }
    QString controls;
    for (QObject* object : Window().Inner->children()) {
        auto* control = qobject_cast<QWidget*>(object);
        if (control != nullptr && !control->isHidden()) {
            const QRect g = control->geometry();
            // A control without a mask is listed with an empty one, 0,0 0x0.
            const QRect m = control->mask().boundingRect();
            controls += QStringLiteral(" %1[%2,%3 %4x%5 mask %6,%7 %8x%9]").arg(QString::fromLatin1(control->metaObject()->className())).arg(g.x()).arg(g.y()).arg(g.width()).arg(g.height()).arg(m.x()).arg(m.y()).arg(m.width()).arg(m.height());
        }
    }
    // The step names the files, so "name typed" gives name_typed-shown.png; the copy is needed
    // because replace changes its string in place.
    const QString stem = PictureFolder() + QLatin1Char('/') + QString(step).replace(QLatin1Char(' '), QLatin1Char('_'));
    shown.save(stem + QStringLiteral("-shown.png"));
    drawn.save(stem + QStringLiteral("-drawn.png"));
    marked.save(stem + QStringLiteral("-differing.png"));
    return ::testing::AssertionFailure() << step.toStdString() << ": " << differing
                                         << " pixels of the window differ from what it draws, within (" << box.x()
                                         << ", " << box.y() << ") " << box.width() << "x" << box.height()
                                         << "; pictures at " << stem.toStdString() << "-shown/-drawn/-differing.png; shown/drawn:" << examples.toStdString()
                                         << "; controls:" << controls.toStdString();
}

void DisplayTest::Click(QWidget* widget, QPoint at)
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, at);
}

void DisplayTest::ShowInLanguageAt(const QString& language, bool firstRunSize)
{
    // English changes nothing here, so it relies on the program still being in its starting
    // language.
    if (language != u"English") {
        Settings().LanguageName = language;
        ApplyLanguageChange();
        ASSERT_EQ(Settings().LanguageName, language);
    }
    if (firstRunSize) {
        ResizeWindow(TwipsToPixels(5600), TwipsToPixels(6500));
    } else {
        ResizeWindow(900, 700);
    }
    ASSERT_TRUE(Shows(QStringLiteral("resized")));
}

void DisplayTest::ResizeWindow(int width, int height)
{
    // At the screen's corner, so that all of it is on the screen.
    Window().move(0, 0);
    // Returns without waiting for the server; a Shows after it waits until the new size is on the
    // screen.
    Window().resize(width, height);
}
