/*
 * Sets layout direction on widgets and emulates window style bits on top of Qt's window flags. The
 * style lives in a dynamic property once SetWindowStyle has run; until then GetWindowStyle derives
 * it from the widget. SetWindowStyle builds on that answer, so the first change starts from what
 * the window really shows.
 */
#include "foundation/widgets/window_helpers.h"

#include <QVariant>
#include <QWidget>

namespace {

constexpr auto kWindowStyleProperty = "coinharborWindowStyle";
constexpr qint32 kMinimizeBox = 0x20000;
constexpr qint32 kMaximizeBox = 0x10000;
constexpr qint32 kOverlappedWindow = 0x00CF0000;  // caption, system menu, sizing frame, both boxes
constexpr qint32 kChildWindow = 0x40000000;

}  // namespace

void SetRightToLeftLayout(QWidget* window)
{
    if (window == nullptr) {
        return;
    }
    window->setLayoutDirection(Qt::RightToLeft);
    window->update();
}

void ClearRightToLeftLayout(QWidget* window)
{
    if (window == nullptr) {
        return;
    }
    window->setLayoutDirection(Qt::LeftToRight);
    window->update();
}

qint32 GetWindowStyle(const QWidget* window)
{
    if (window == nullptr) {
        return 0;
    }
    // A stored style wins over the flags, so window flags changed elsewhere afterwards do not show
    // in the answer.
    const QVariant stored = window->property(kWindowStyleProperty);
    if (stored.isValid()) {
        return stored.toInt();
    }
    if (!window->isWindow()) {
        return kChildWindow;
    }
    qint32 style = kOverlappedWindow;
    const Qt::WindowFlags flags = window->windowFlags();
    // Only with CustomizeWindowHint do the button hints decide which boxes appear; without it both
    // count as present.
    if (flags.testFlag(Qt::CustomizeWindowHint)) {
        if (!flags.testFlag(Qt::WindowMinimizeButtonHint)) {
            style &= ~kMinimizeBox;
        }
        if (!flags.testFlag(Qt::WindowMaximizeButtonHint)) {
            style &= ~kMaximizeBox;
        }
    }
    return style;
}

void SetWindowStyle(QWidget* window, qint32 clearBits, qint32 setBits)
{
    if (window == nullptr) {
        return;
    }
    const qint32 before = GetWindowStyle(window);
    // Setting comes last, so a bit in both masks ends up set. Clearing 0x20000 from 0x00CF0000
    // gives 0x00CD0000.
    const qint32 after = (before & ~clearBits) | setBits;
    window->setProperty(kWindowStyleProperty, after);
    const qint32 boxes = kMinimizeBox | kMaximizeBox;
    // Child widgets and changes to other bits are only recorded, which spares the window being
    // hidden and shown again.
    if (!window->isWindow() || ((before ^ after) & boxes) == 0) {
        return;
    }
    // CustomizeWindowHint switches off the default title bar hints, so title, system menu and
    // close button must be named or they would vanish.
    Qt::WindowFlags flags = window->windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint
        | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    flags.setFlag(Qt::WindowMinimizeButtonHint, (after & kMinimizeBox) != 0);
    flags.setFlag(Qt::WindowMaximizeButtonHint, (after & kMaximizeBox) != 0);
    // New window flags hide a shown window; it comes back at once.
    const bool visible = window->isVisible();
    window->setWindowFlags(flags);
    if (visible) {
        window->show();
    }
}
