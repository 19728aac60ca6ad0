// The balloon tooltip window and its timings, on a hand-moved clock.
#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <gtest/gtest.h>

#include "foundation/widgets/balloon_tip.h"
#include "foundation/widgets/widgets_state.h"
#include "platform/ui/timer_source.h"

namespace {

// The owner is a real, shown widget because the tip is placed by mapping the owner's coordinates
// to the screen. All delays run on the hand-moved clock.
class BalloonTipTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetFoundationWidgetsState();
        previous_ = platform::SetTimerSource(&clock_);
        owner_.resize(240, 40);
        owner_.move(100, 100);
        owner_.show();
    }
    void TearDown() override
    {
        // The tip goes first, while the clock its timers were started on is still the current
        // source; only then is the earlier source put back.
        DestroyToolTip();
        platform::SetTimerSource(previous_);
    }

    // The shared state may hold no window, and then this gives null; tests that go on to use the
    // tip assert on it first.
    BalloonTip* Tip() const { return qobject_cast<BalloonTip*>(FoundationWidgets().ToolTipWindow.data()); }

    void Move(QPoint at)
    {
        // sendEvent delivers at once, without the event queue and without moving the real pointer,
        // so a test can check the tip on the next line.
        QMouseEvent event(QEvent::MouseMove, at, owner_.mapToGlobal(QPointF(at)), Qt::NoButton, Qt::NoButton,
                          Qt::NoModifier);
        QApplication::sendEvent(&owner_, &event);
    }

    platform::ManualTimerSource clock_;
    platform::TimerSource* previous_ = nullptr;
    QWidget owner_;
};

TEST_F(BalloonTipTest, ShowsAfterHalfASecondAndHidesFiveSecondsLater)
{
    ShowToolTip(&owner_, QStringLiteral("Add an action"), 0, 34, 0, 68, 34, 0);
    BalloonTip* tip = Tip();
    ASSERT_NE(tip, nullptr);
    EXPECT_FALSE(tip->isVisible());
    // One millisecond short of each limit and then the limit itself: 499 + 1 makes the delay of
    // 500, 4999 + 1 the showing time of 5000.
    clock_.Advance(499);
    EXPECT_FALSE(tip->isVisible());
    clock_.Advance(1);
    EXPECT_TRUE(tip->isVisible());
    clock_.Advance(4999);
    EXPECT_TRUE(tip->isVisible());
    clock_.Advance(1);
    EXPECT_FALSE(tip->isVisible());
    // Gone for good while the mouse stays on the button.
    Move(QPoint(40, 10));
    clock_.Advance(10000);
    EXPECT_FALSE(tip->isVisible());
}

TEST_F(BalloonTipTest, CarriesTheToolAndTheLook)
{
    ShowToolTip(&owner_, QStringLiteral("Reports"), 0, 34, 0, 68, 34, 0);
    BalloonTip* tip = Tip();
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->parentWidget(), &owner_);
    EXPECT_TRUE(tip->isWindow());
    EXPECT_TRUE(tip->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(tip->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(tip->ToolOwner(), &owner_);
    // The numbers 34, 0, 68, 34 in the call are left, top, right and bottom edges, so the width is
    // 68 - 34 = 34 and the height 34 - 0 = 34.
    EXPECT_EQ(tip->ToolRect(), QRect(34, 0, 34, 34));
    EXPECT_EQ(tip->Text(), QStringLiteral("Reports"));
    EXPECT_EQ(tip->MaxTipWidth(), 80);
    // The colour value has blue in its high byte: CB blue, FC green, F7 red. The grabbed image
    // below has red there, hence 0xF7FCCB.
    EXPECT_EQ(tip->TipBkColor(), 0xCBFCF7);
    EXPECT_EQ(tip->TipTextColor(), 0);

    clock_.Advance(500);
    ASSERT_TRUE(tip->isVisible());
    // Centred under the rectangle: the stem touches (51, 34) of the owner.
    EXPECT_EQ(tip->pos() + BalloonTip::StemOffset(), owner_.mapToGlobal(QPoint(51, 34)));
    const QImage look = tip->grab().toImage();
    EXPECT_EQ(look.pixel(3, look.height() / 2) & 0xFFFFFF, 0xF7FCCBu);  // RGB(247, 252, 203)
    EXPECT_TRUE(tip->BalloonShape().contains(BalloonTip::StemOffset()));
    EXPECT_FALSE(tip->BalloonShape().contains(QPoint(0, 0)));
}

TEST_F(BalloonTipTest, LongTextWrapsAtEightyPixels)
{
    ShowToolTip(&owner_, QStringLiteral("one two three four five six seven"), 0, 0, 0, 34, 34, 0);
    clock_.Advance(500);
    BalloonTip* tip = Tip();
    ASSERT_TRUE(tip->isVisible());
    // The text may take 80 pixels, with a margin of 8 on each side: 96 at most.
    EXPECT_LE(tip->width(), 80 + 2 * 8);
    EXPECT_GT(tip->height(), 3 * QFontMetrics(tip->font()).height());
}

TEST_F(BalloonTipTest, AbsolutePlacementSitsUnderThePointer)
{
    // The last argument, 1, places the tip by the pointer and not by the rectangle: the pointer
    // rests at (150, 12) and the stem touches (150, 32), 20 pixels below. Centred, it would touch
    // (153, 34).
    ShowToolTip(&owner_, QStringLiteral("Views"), 0, 136, 0, 170, 34, 1);
    Move(QPoint(150, 12));
    clock_.Advance(500);
    BalloonTip* tip = Tip();
    ASSERT_TRUE(tip->isVisible());
    EXPECT_EQ(tip->pos() + BalloonTip::StemOffset(), owner_.mapToGlobal(QPoint(150, 32)));
}

TEST_F(BalloonTipTest, MovingWaitsAgainAndLeavingHides)
{
    ShowToolTip(&owner_, QStringLiteral("Tip"), 0, 0, 0, 34, 34, 0);
    clock_.Advance(400);
    Move(QPoint(10, 10));  // not at rest yet
    clock_.Advance(400);
    EXPECT_FALSE(Tip()->isVisible());
    // The move at 400 restarted the delay, so 800 ms after the call the tip is still hidden; these
    // 100 complete the 500 since the move.
    clock_.Advance(100);
    EXPECT_TRUE(Tip()->isVisible());

    Move(QPoint(100, 10));  // off the button
    // Leaving hides at once, with no clock movement in between.
    EXPECT_FALSE(Tip()->isVisible());
    clock_.Advance(1000);
    EXPECT_FALSE(Tip()->isVisible());

    // Back on it: shown again after the delay; a click hides it.
    Move(QPoint(5, 5));
    clock_.Advance(500);
    EXPECT_TRUE(Tip()->isVisible());
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), owner_.mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&owner_, &press);
    EXPECT_FALSE(Tip()->isVisible());
}

TEST_F(BalloonTipTest, OneWindowUntilDestroyed)
{
    ShowToolTip(&owner_, QStringLiteral("First"), 0, 0, 0, 34, 34, 0);
    // A QPointer turns null when its object is deleted, so it tells a reused window from a new one
    // and later shows that the window is really gone.
    const QPointer<BalloonTip> first = Tip();
    ShowToolTip(&owner_, QStringLiteral("Second"), 0, 34, 0, 68, 34, 0);
    EXPECT_EQ(Tip(), first.data());
    EXPECT_EQ(first->Text(), QStringLiteral("Second"));
    EXPECT_EQ(first->ToolRect(), QRect(34, 0, 34, 34));

    DestroyToolTip();
    // The window must be deleted within the call; a deletion left to the event loop would still
    // show here.
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(FoundationWidgets().ToolTipWindow, nullptr);
    clock_.Advance(1000);  // its timers went with it
    DestroyToolTip();      // nothing to destroy: nothing happens

    ShowToolTip(&owner_, QStringLiteral("Third"), 0, 0, 0, 34, 34, 0);
    ASSERT_NE(Tip(), nullptr);
    EXPECT_EQ(Tip()->Text(), QStringLiteral("Third"));
    clock_.Advance(500);
    EXPECT_TRUE(Tip()->isVisible());
}

TEST_F(BalloonTipTest, TheWindowEndsWithItsOwner)
{
    // The owner is on the heap so that the test can end it first. Qt deletes the tip as its child,
    // and the shared pointer must turn null with it.
    auto* owner = new QWidget;
    owner->resize(50, 50);
    ShowToolTip(owner, QStringLiteral("Bye"), 0, 0, 0, 34, 34, 0);
    const QPointer<BalloonTip> tip = Tip();
    ASSERT_FALSE(tip.isNull());
    delete owner;
    EXPECT_TRUE(tip.isNull());
    EXPECT_EQ(FoundationWidgets().ToolTipWindow, nullptr);
    // The show delay was still pending when the owner went; running past it must not reach the
    // deleted tip.
    clock_.Advance(1000);
}

}  // namespace
