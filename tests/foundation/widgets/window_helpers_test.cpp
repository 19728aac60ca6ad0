// Right-to-left layout and window style bits on widgets.
#include <QWidget>
#include <gtest/gtest.h>

#include "foundation/widgets/window_helpers.h"

namespace {

// Exercises the window helpers on real widgets that are for the most part never shown. One pair of
// helpers switches the layout direction, and the other reads and changes a widget's style as a
// word of Windows style bits, which must agree with the widget's Qt window flags. Each step builds
// on the state the step before left, so the order of the calls matters.
TEST(RightToLeftLayout, SetAndClear)
{
    QWidget window;
    QWidget child(&window);
    ClearRightToLeftLayout(&window);  // never right to left: stays left to right
    EXPECT_EQ(window.layoutDirection(), Qt::LeftToRight);

    SetRightToLeftLayout(&window);
    EXPECT_EQ(window.layoutDirection(), Qt::RightToLeft);
    // Qt hands a window's direction on to children that have none set themselves, so the child
    // follows both changes.
    EXPECT_EQ(child.layoutDirection(), Qt::RightToLeft);
    SetRightToLeftLayout(&window);
    EXPECT_EQ(window.layoutDirection(), Qt::RightToLeft);

    ClearRightToLeftLayout(&window);
    EXPECT_EQ(window.layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(child.layoutDirection(), Qt::LeftToRight);
}

TEST(WindowStyle, BitsAreClearedAndSet)
{
    QWidget window;
    EXPECT_EQ(GetWindowStyle(&window), 0x00CF0000);
    // The second argument names bits to clear, the third bits to set: 0x00CF0000 without 0x30000
    // is 0x00CC0000, and with 0x1 it is 0x00CC0001.
    SetWindowStyle(&window, 0x30000, 0x1);
    EXPECT_EQ(GetWindowStyle(&window), 0x00CC0001);
    EXPECT_FALSE(window.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(window.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::CustomizeWindowHint));

    // The low bit set earlier must survive: 0x00CC0001 with 0x20000 added gives 0x00CE0001.
    SetWindowStyle(&window, 0, 0x20000);
    EXPECT_EQ(GetWindowStyle(&window), 0x00CE0001);
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(window.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));

    // Qt hides a window when its flags change, so only a window already shown can prove that
    // visibility is kept.
    window.show();
    SetWindowStyle(&window, 0, 0x10000);
    EXPECT_TRUE(window.isVisible());  // changing the boxes keeps a shown window shown
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));

    QWidget child(&window);
    EXPECT_EQ(GetWindowStyle(&child), 0x40000000);
    // Both box bits are stored in a child's style, yet must not turn the child into a window of
    // its own.
    SetWindowStyle(&child, 0, 0x30000);
    EXPECT_EQ(GetWindowStyle(&child), 0x40030000);
    EXPECT_FALSE(child.isWindow());
}

}  // namespace
