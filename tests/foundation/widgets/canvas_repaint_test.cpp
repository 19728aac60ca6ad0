// What a drawing operation asks of the window: the part it changed,
// repainted at the next turn of the event loop, once for many operations.
#include <QApplication>
#include <QPaintEvent>
#include <QRegion>
#include <QWindow>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "foundation/widgets/canvas.h"

namespace {

// The regions of the paint events the canvas receives.
class PaintLog : public QObject {
public:
    // The log filters the canvas's events from the outside, so it records only paints that arrive
    // after it is built. Qt drops the filter by itself when the log is destroyed.
    explicit PaintLog(QWidget& widget) { widget.installEventFilter(this); }
    std::vector<QRegion> regions;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            // The region is copied out because the event is gone once delivery ends. The type
            // check above is what makes the cast valid.
            regions.push_back(static_cast<QPaintEvent*>(event)->region());
        }
        // Returning false passes the event on, so the canvas still paints itself.
        return false;
    }
};

class CanvasRepaint : public ::testing::Test {
protected:
    void SetUp() override
    {
        canvas_.resize(200, 100);
        canvas_.show();
        // A window gets no paint events until it is exposed, which may take several turns of the
        // loop. The limit of 100 turns lets a display that never exposes it fail the assertion
        // below instead of hanging.
        for (int turn = 0; turn < 100 && !canvas_.windowHandle()->isExposed(); ++turn) {
            QApplication::processEvents();
        }
        ASSERT_TRUE(canvas_.windowHandle()->isExposed());
        // Let the paint from showing the window pass before the log exists; otherwise it would
        // count as the first drawing operation's paint.
        QApplication::processEvents();
        log_ = std::make_unique<PaintLog>(canvas_);
    }

    // The one paint event the pending requests bring.
    QRegion NextPaint()
    {
        // The log must be empty on entry, so callers clear it after each use.
        EXPECT_TRUE(log_->regions.empty()) << "painted before the event loop turned";
        QApplication::sendPostedEvents();
        QApplication::processEvents();
        EXPECT_EQ(log_->regions.size(), 1u);
        // With no paint the result is an empty region, so the caller's checks fail without reading
        // the back of an empty vector.
        return log_->regions.empty() ? QRegion() : log_->regions.back();
    }

    OVCanvas canvas_;
    std::unique_ptr<PaintLog> log_;
};

TEST_F(CanvasRepaint, EachOperationMarksWhatItChangedAndNoMore)
{
    const QString text = QStringLiteral("Wallet");
    struct Case {
        const char* name;
        std::function<void(OVCanvas&)> draw;
        QRect changed;
        int slack = 4;  // what may be repainted around the change
    };
    const std::vector<Case> cases = {
        {"line", [](OVCanvas& c) { c.DrawLine(10, 20, 60, 20); }, QRect(10, 20, 50, 1)},
        {"diagonal", [](OVCanvas& c) { c.DrawLine(10, 10, 30, 40); }, QRect(10, 10, 20, 30)},
        {"box", [](OVCanvas& c) { c.DrawRectangle(120, 50, 30, 20); }, QRect(120, 50, 30, 20)},
        {"pixel", [](OVCanvas& c) { c.SetPixel(5, 7, 0xFF); }, QRect(5, 7, 1, 1)},
        {"text", [&](OVCanvas& c) { c.DrawText(40, 60, text, true); },
         QRect(40, 60, canvas_.TextWidth(text), canvas_.TextHeight(text)),
         // a glyph may reach past its advance
         canvas_.TextHeight(text)},
        {"picture", [](OVCanvas& c) {
             QImage picture(12, 8, QImage::Format_RGB32);
             picture.fill(Qt::red);
             c.DrawImage(150, 10, 12, 8, picture, 0, 0, 0);
         }, QRect(150, 10, 12, 8)},
    };
    for (const Case& c : cases) {
        c.draw(canvas_);
        const QRegion painted = NextPaint();
        // Subtracting the painted region leaves the changed pixels that were missed; the next
        // check bounds the other side. For the pixel at (5, 7) a slack of 4 allows a 9 x 9 square
        // from (1, 3).
        EXPECT_TRUE((QRegion(c.changed) - painted).isEmpty()) << c.name << ": the change is not repainted";
        EXPECT_TRUE(c.changed.adjusted(-c.slack, -c.slack, c.slack, c.slack).contains(painted.boundingRect()))
            << c.name << ": more than the change is repainted: " << painted.boundingRect().x() << ","
            << painted.boundingRect().y() << " " << painted.boundingRect().width() << "x"
            << painted.boundingRect().height();
        log_->regions.clear();
    }
}

TEST_F(CanvasRepaint, ManyOperationsGiveOnePaintAndAClearedSurfaceRepaintsWhole)
{
    for (int y = 0; y < 30; ++y) {
        canvas_.DrawHorizontalLine(y, 0, 10 + y);
    }
    canvas_.DrawEllipse(100, 40, 20, 20);
    const QRegion painted = NextPaint();
    for (int y = 0; y < 30; ++y) {
        EXPECT_TRUE((QRegion(0, y, 10 + y, 1) - painted).isEmpty()) << "line " << y;
    }
    // The ellipse of size 20 is checked over 21 pixels each way, so columns 100 and 120 both
    // count.
    EXPECT_TRUE((QRegion(100, 40, 21, 21) - painted).isEmpty());
    log_->regions.clear();

    canvas_.Cls();
    EXPECT_EQ(NextPaint().boundingRect(), canvas_.rect());
}

}  // namespace
