// The balloon tooltip of the button bars: one small frameless window for the
// whole program, created on first use. It shows its text 500 ms after the
// mouse comes to rest over the tool rectangle of its owner window and hides
// 5000 ms later, when the mouse leaves the rectangle, or on a click. Its
// delays run on the program's timer source (platform::Timers()).
#pragma once

#include <QPointer>
#include <QRect>
#include <QRegion>
#include <QString>
#include <QWidget>
#include <QtGlobal>

// Shows the tip for the rectangle (left, top)-(right, bottom) of the owner
// (right and bottom just outside it). placement 1: the tip sits under the
// mouse pointer; otherwise it is centred under the rectangle. instance is
// kept for callers and not used.
void ShowToolTip(QWidget* owner, const QString& text, qint32 instance, int left, int top, int right, int bottom,
                 int placement);
// Destroys the tip window when one exists; the next ShowToolTip creates a
// new one.
void DestroyToolTip();

constexpr int kToolTipMaxWidth = 80;
constexpr qint32 kToolTipBackColor = 0xCBFCF7;  // RGB(247, 252, 203)
constexpr qint32 kToolTipTextColor = 0;
constexpr int kToolTipAutoPopMs = 5000;
constexpr int kToolTipInitialMs = 500;

class BalloonTip : public QWidget {
    Q_OBJECT

public:
    explicit BalloonTip(QWidget* owner);
    ~BalloonTip() override;

    // Registers (or replaces) the one tool: owner, rectangle in the owner's
    // pixels, text. A changed text on the same tool shows in place.
    void SetTool(QWidget* owner, const QRect& rect, const QString& text, bool absolute);
    void SetMaxTipWidth(int pixels);
    void SetTipBkColor(qint32 colour);
    void SetTipTextColor(qint32 colour);
    void SetDelayTimes(int autoPopMs, int initialMs);

    QWidget* ToolOwner() const { return owner_; }
    QRect ToolRect() const { return toolRect_; }
    QString Text() const { return text_; }
    bool AbsolutePlacement() const { return absolute_; }
    int MaxTipWidth() const { return maxWidth_; }
    qint32 TipBkColor() const { return backColor_; }
    qint32 TipTextColor() const { return textColor_; }
    // The point of the owner (its own pixels) that the balloon's stem touches.
    QPoint StemPoint() const;
    // Where the stem meets the tip window, in its own pixels.
    static QPoint StemOffset();
    // The balloon's outline (the window's shape).
    QRegion BalloonShape() const { return shape_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void ArmInitialDelay();
    void Pop();
    void HideTip();
    void Reset();
    void CancelTimers();
    void Layout();
    QRect TextRect() const;

    QPointer<QWidget> owner_;
    QRect toolRect_;
    QString text_;
    bool absolute_ = false;
    QPoint lastMouse_;
    bool mouseKnown_ = false;
    bool poppedOut_ = false;  // shown and hidden again: not before the mouse leaves
    int maxWidth_ = kToolTipMaxWidth;
    qint32 backColor_ = kToolTipBackColor;
    qint32 textColor_ = kToolTipTextColor;
    int autoPopMs_ = kToolTipAutoPopMs;
    int initialMs_ = kToolTipInitialMs;
    int initialTimer_ = 0;
    int autoPopTimer_ = 0;
    QRegion shape_;
};
