/*
 * Takes one balloon window through a cycle: ShowToolTip hands it a tool, a single-shot delay leads
 * to Pop, and a second delay hides it again. The balloon watches its owner through an event
 * filter: moves inside the rectangle restart the first wait, and leaving it resets the cycle.
 * poppedOut_ keeps a tip that has had its turn from returning before such a reset. Layout computes
 * the outline that serves both as window mask and for painting.
 */
#include "foundation/widgets/balloon_tip.h"

#include <QCursor>
#include <QEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

#include "foundation/color_values.h"
#include "foundation/pixel_shapes.h"
#include "foundation/widgets/widgets_state.h"
#include "platform/ui/timer_source.h"

namespace {

constexpr int kStemHeight = 12;
constexpr int kStemX = 18;       // the stem's vertical side, from the left edge
constexpr int kStemWidth = 12;
constexpr int kPaddingX = 8;
constexpr int kPaddingY = 6;
constexpr int kCorner = 15;
// Under the pointer: about a cursor's height below its hot spot.
constexpr int kPointerGap = 20;
constexpr QRgb kFrameRgb = 0xFF404040;

}  // namespace

void ShowToolTip(QWidget* owner, const QString& text, qint32 /*instance*/, int left, int top, int right, int bottom,
                 int placement)
{
    if (owner == nullptr) {
        return;
    }
    FoundationWidgetsState& ui = FoundationWidgets();
    auto* tip = qobject_cast<BalloonTip*>(ui.ToolTipWindow.data());
    if (tip == nullptr) {
        tip = new BalloonTip(owner);
        ui.ToolTipWindow = tip;
    }
    tip->raise();
    // Width and delays are set before SetTool, which may lay out the text and start the first
    // delay with them.
    tip->SetMaxTipWidth(kToolTipMaxWidth);
    tip->SetTipBkColor(kToolTipBackColor);
    tip->SetTipTextColor(kToolTipTextColor);
    tip->SetDelayTimes(kToolTipAutoPopMs, kToolTipInitialMs);
    // QRect keeps inclusive corners, hence the - 1: left 10 and right 60 give a width of 50.
    tip->SetTool(owner, QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)), text, placement == 1);
}

void DestroyToolTip()
{
    FoundationWidgetsState& ui = FoundationWidgets();
    delete ui.ToolTipWindow.data();
    ui.ToolTipWindow = nullptr;
}

BalloonTip::BalloonTip(QWidget* owner)
    : QWidget(owner, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    // The tip must not take activation or keyboard focus from the window it describes.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

BalloonTip::~BalloonTip()
{
    // The timer callbacks capture this, so none may outlive the window.
    CancelTimers();
    if (owner_ != nullptr) {
        owner_->removeEventFilter(this);
    }
}

void BalloonTip::SetTool(QWidget* owner, const QRect& rect, const QString& text, bool absolute)
{
    if (owner != owner_) {
        if (owner_ != nullptr) {
            owner_->removeEventFilter(this);
        }
        owner_ = owner;
        // lastMouse_ is in the former owner's pixels and means nothing in the new one.
        mouseKnown_ = false;
        if (owner_ != nullptr) {
            // The tip follows every move over its owner, buttons or not.
            owner_->setMouseTracking(true);
            owner_->installEventFilter(this);
        }
        Reset();
    } else if (rect != toolRect_) {
        Reset();
    }
    toolRect_ = rect;
    absolute_ = absolute;
    if (text != text_) {
        text_ = text;
        Layout();
        update();
    }
    // Repeated calls for the same tool leave a running delay alone and do not bring back a tip
    // that has had its time.
    if (!isVisible() && initialTimer_ == 0 && !poppedOut_) {
        ArmInitialDelay();
    }
}

void BalloonTip::SetMaxTipWidth(int pixels)
{
    maxWidth_ = pixels;
}

void BalloonTip::SetTipBkColor(qint32 colour)
{
    backColor_ = colour;
    update();
}

void BalloonTip::SetTipTextColor(qint32 colour)
{
    textColor_ = colour;
    update();
}

void BalloonTip::SetDelayTimes(int autoPopMs, int initialMs)
{
    autoPopMs_ = autoPopMs;
    initialMs_ = initialMs;
}

QPoint BalloonTip::StemOffset()
{
    return QPoint(kStemX, 0);
}

QPoint BalloonTip::StemPoint() const
{
    if (absolute_ && owner_ != nullptr) {
        // Before the first move seen here, the pointer is wherever it is.
        const QPoint mouse = mouseKnown_ ? lastMouse_ : owner_->mapFromGlobal(QCursor::pos());
        if (toolRect_.contains(mouse)) {
            return mouse + QPoint(0, kPointerGap);
        }
    }
    // A rectangle at left 10, 50 wide, whose last row is 39, gives (35, 40).
    return QPoint(toolRect_.left() + (toolRect_.width()) / 2, toolRect_.bottom() + 1);
}

QRect BalloonTip::TextRect() const
{
    const QFontMetrics metrics(font());
    // The height is just a bound too large to matter. Lines wrap at maxWidth_, but a single word
    // wider than that still widens the result.
    QRect text = metrics.boundingRect(QRect(0, 0, maxWidth_, 100000), Qt::TextWordWrap, text_);
    text.moveTo(kPaddingX, kStemHeight + kPaddingY);
    return text;
}

void BalloonTip::Layout()
{
    const QRect text = TextRect();
    // The minimum, 18 + 12 + 15 = 45, keeps the stem clear of the right corner's rounding. A text
    // of 60 by 30 sits at (8, 18) and gives a window of 76 by 54.
    const int width = std::max(text.right() + 1 + kPaddingX, kStemX + kStemWidth + kCorner);
    const int height = text.bottom() + 1 + kPaddingY;
    resize(width, height);
    shape_ = RoundRectRegion(0, kStemHeight, width, height - kStemHeight, kCorner)
        | TriangleRegion(QPoint(kStemX, 0), QPoint(kStemX, kStemHeight), QPoint(kStemX + kStemWidth, kStemHeight));
    setMask(shape_);
}

void BalloonTip::ArmInitialDelay()
{
    // A pending delay is replaced, so a series of mouse moves leaves one timer, not many.
    if (initialTimer_ != 0) {
        platform::Timers().StopTimer(initialTimer_);
    }
    initialTimer_ = platform::Timers().StartTimer(initialMs_, true, [this]() {
        // The single shot is spent; its id is cleared so that nothing stops it again.
        initialTimer_ = 0;
        Pop();
    });
}

void BalloonTip::Pop()
{
    if (owner_ == nullptr || text_.isEmpty()) {
        return;
    }
    // Laid out again because SetMaxTipWidth changes the limit without a new layout.
    Layout();
    // The stem's point has to land on the target, so the window goes 18 pixels to its left: (335,
    // 240) on the screen puts the window at (317, 240).
    move(owner_->mapToGlobal(StemPoint()) - StemOffset());
    show();
    raise();
    if (autoPopTimer_ != 0) {
        platform::Timers().StopTimer(autoPopTimer_);
    }
    autoPopTimer_ = platform::Timers().StartTimer(autoPopMs_, true, [this]() {
        autoPopTimer_ = 0;
        hide();
        poppedOut_ = true;
    });
}

void BalloonTip::HideTip()
{
    if (autoPopTimer_ != 0) {
        platform::Timers().StopTimer(autoPopTimer_);
        autoPopTimer_ = 0;
    }
    hide();
}

void BalloonTip::CancelTimers()
{
    if (initialTimer_ != 0) {
        platform::Timers().StopTimer(initialTimer_);
        initialTimer_ = 0;
    }
    if (autoPopTimer_ != 0) {
        platform::Timers().StopTimer(autoPopTimer_);
        autoPopTimer_ = 0;
    }
}

void BalloonTip::Reset()
{
    CancelTimers();
    hide();
    poppedOut_ = false;
}

bool BalloonTip::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != owner_) {
        return QWidget::eventFilter(watched, event);
    }
    switch (event->type()) {
    case QEvent::MouseMove: {
        const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
        lastMouse_ = at;
        mouseKnown_ = true;
        if (toolRect_.contains(at)) {
            // Not shown yet: the mouse is not at rest, wait again.
            if (!isVisible() && !poppedOut_) {
                ArmInitialDelay();
            }
        } else {
            Reset();
        }
        break;
    }
    case QEvent::Leave:
        Reset();
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        // A click before the tip shows cancels it too, for as long as the mouse stays in the
        // rectangle.
        CancelTimers();
        hide();
        poppedOut_ = true;
        break;
    default:
        break;
    }
    // The base filter lets the event pass, so the owner still handles its own mouse input.
    return QWidget::eventFilter(watched, event);
}

void BalloonTip::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    const QColor back = ColorToQColor(backColor_);
    // Painting goes from back to front: background, edge, text.
    for (const QRect& rect : shape_) {
        painter.fillRect(rect, back);
    }
    for (const QRect& rect : InnerEdge(shape_)) {
        painter.fillRect(rect, QColor::fromRgb(kFrameRgb));
    }
    painter.setPen(ColorToQColor(textColor_));
    painter.setFont(font());
    // The same TextRect that sized the window, so the lines break at the same places.
    painter.drawText(TextRect(), Qt::TextWordWrap, text_);
}
