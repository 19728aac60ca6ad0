// TimerX's Enabled and Interval rules, on a clock the test moves by hand.
#include <QCoreApplication>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "foundation/property_bag.h"
#include "foundation/timer_control.h"
#include "foundation/ui_state.h"
#include "platform/ui/timer_source.h"

namespace {

// Puts a hand-moved clock in place of the program's timer source for one test. The handler logs
// the clock's time at each tick, so a test can compare exact lists of milliseconds and never has
// to sleep.
class TimerXTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetFoundationUiState();
        // The replaced source is kept because TearDown must put it back; otherwise later tests
        // would be left with a pointer to a clock that ended with this fixture.
        previous_ = platform::SetTimerSource(&clock_);
        timer_.SetTimerHandler([this] { ticks_.push_back(clock_.Now()); });
    }
    void TearDown() override { platform::SetTimerSource(previous_); }

    platform::ManualTimerSource clock_;
    platform::TimerSource* previous_ = nullptr;
    TimerX timer_;
    std::vector<qint64> ticks_;
};

TEST_F(TimerXTest, NewTimerIsOffWithoutPeriod)
{
    EXPECT_FALSE(timer_.Enabled());
    EXPECT_EQ(timer_.Interval(), 0);
    EXPECT_EQ(timer_.TimerId(), 0);
    clock_.Advance(10000);
    EXPECT_TRUE(ticks_.empty());
}

TEST_F(TimerXTest, NegativeIntervalReadsZero)
{
    // A negative period is stored as 0, which is the value for no period at all.
    timer_.SetInterval(-5);
    EXPECT_EQ(timer_.Interval(), 0);
}

TEST_F(TimerXTest, EnabledWithoutIntervalNeverTicksUntilEnabledAgain)
{
    timer_.SetEnabled(true);
    EXPECT_TRUE(timer_.Enabled());
    // Enabled is a mere flag while the period is 0: it reads True, but nothing has been started in
    // the timer source.
    EXPECT_EQ(clock_.StartCount(), 0);
    clock_.Advance(5000);
    EXPECT_TRUE(ticks_.empty());

    timer_.SetInterval(1000);  // an idle timer is not started by a period
    clock_.Advance(5000);
    EXPECT_TRUE(ticks_.empty());
    EXPECT_EQ(timer_.TimerId(), 0);

    // Enabling an idle timer again starts it, even though Enabled was True already. The clock
    // stands at 10000 after two advances of 5000, so the period of 1000 gives ticks at 11000 and
    // 12000, and 13000 lies beyond the 2500 advanced.
    timer_.SetEnabled(true);
    clock_.Advance(2500);
    EXPECT_EQ(ticks_, (std::vector<qint64>{11000, 12000}));
}

TEST_F(TimerXTest, NewIntervalWhileRunningRestartsWithIt)
{
    timer_.SetInterval(1000);
    timer_.SetEnabled(true);
    clock_.Advance(1500);  // tick at 1000
    // The new period counts from the moment it is set, not from the last tick: set at 1500, it
    // gives 1750 and 2000.
    timer_.SetInterval(250);
    EXPECT_EQ(timer_.Interval(), 250);
    clock_.Advance(600);  // 1750, 2000
    EXPECT_EQ(ticks_, (std::vector<qint64>{1000, 1750, 2000}));

    // Switching off and on starts a full new period. The clock is at 2100, so the ticks fall at
    // 2350 and 2600; the last is due exactly where the advance ends and still fires.
    timer_.SetEnabled(false);
    timer_.SetEnabled(true);
    EXPECT_EQ(timer_.Interval(), 250);
    clock_.Advance(500);
    EXPECT_EQ(ticks_, (std::vector<qint64>{1000, 1750, 2000, 2350, 2600}));
}

TEST_F(TimerXTest, IntervalZeroStopsButStaysEnabled)
{
    timer_.SetInterval(100);
    timer_.SetEnabled(true);
    clock_.Advance(100);
    // Running and Enabled part here: the source's timer is stopped, the id goes back to 0 and the
    // shared ActiveTimer is cleared, yet Enabled still reads True.
    timer_.SetInterval(0);
    EXPECT_TRUE(timer_.Enabled());
    EXPECT_EQ(timer_.Interval(), 0);
    EXPECT_EQ(timer_.TimerId(), 0);
    EXPECT_EQ(clock_.RunningCount(), 0);
    EXPECT_EQ(FoundationUi().ActiveTimer, nullptr);
    clock_.Advance(1000);
    EXPECT_EQ(ticks_.size(), 1u);
}

TEST_F(TimerXTest, EnablingTwiceStartsOneTimer)
{
    timer_.SetInterval(100);
    timer_.SetEnabled(true);
    const int id = timer_.TimerId();
    // On a timer that already runs this is no restart: the id stays the same and the source counts
    // one start, so the tick times do not shift.
    timer_.SetEnabled(true);
    EXPECT_EQ(clock_.StartCount(), 1);
    EXPECT_EQ(timer_.TimerId(), id);
    clock_.Advance(300);
    EXPECT_EQ(ticks_.size(), 3u);
}

TEST_F(TimerXTest, DisablingStopsTheTicks)
{
    timer_.SetInterval(100);
    timer_.SetEnabled(true);
    // Ticks at 100 and 200; the period that would end at 300 is cut off by the stop.
    clock_.Advance(250);
    timer_.SetEnabled(false);
    EXPECT_FALSE(timer_.Enabled());
    EXPECT_EQ(timer_.TimerId(), 0);
    EXPECT_EQ(clock_.RunningCount(), 0);
    clock_.Advance(1000);
    EXPECT_EQ(ticks_.size(), 2u);
}

// The scheduler's own pattern: stop by Interval = 0 while it works, then
// re-arm with Enabled False, the next period, Enabled True.
TEST_F(TimerXTest, HandlerCanRearmItselfWithTheNextPeriod)
{
    // The tick is logged first because the choice of the next period counts the ticks. The period
    // is set while the timer is off, so it is stored without starting anything, and the last line
    // alone starts the timer.
    timer_.SetTimerHandler([this] {
        ticks_.push_back(clock_.Now());
        timer_.SetInterval(0);
        timer_.SetEnabled(false);
        timer_.SetInterval(ticks_.size() == 1 ? 60000 : 1000);
        timer_.SetEnabled(true);
    });
    timer_.SetInterval(1000);
    timer_.SetEnabled(true);
    // The first tick at 1000 finds one entry and takes 60000, so the second comes at 61000; that
    // one takes 1000 and the third comes at 62000. The third re-arms as well, which leaves one
    // timer running.
    clock_.Advance(62000);
    EXPECT_EQ(ticks_, (std::vector<qint64>{1000, 61000, 62000}));
    EXPECT_EQ(clock_.RunningCount(), 1);
}

TEST_F(TimerXTest, FailingHandlerDoesNotStopTheTimer)
{
    int calls = 0;
    timer_.SetTimerHandler([&calls] {
        ++calls;
        // The exception must end inside the timer: neither may it reach the caller of Advance, nor
        // may it cost the ticks still due at 200 and 300.
        throw std::runtime_error("handler failed");
    });
    timer_.SetInterval(100);
    timer_.SetEnabled(true);
    EXPECT_NO_THROW(clock_.Advance(300));
    EXPECT_EQ(calls, 3);
}

TEST_F(TimerXTest, OnlyOneTimerRunsAtATime)
{
    TimerX other;
    int otherTicks = 0;
    other.SetTimerHandler([&otherTicks] { ++otherTicks; });
    timer_.SetInterval(1000);
    timer_.SetEnabled(true);
    other.SetInterval(300);
    // Starting the second timer takes over the single ActiveTimer slot and stops the first in the
    // source. The first keeps its Enabled flag but loses its id.
    other.SetEnabled(true);

    EXPECT_EQ(FoundationUi().ActiveTimer, &other);
    EXPECT_EQ(timer_.TimerId(), 0);  // idle, still enabled
    EXPECT_TRUE(timer_.Enabled());
    EXPECT_EQ(clock_.RunningCount(), 1);
    clock_.Advance(1000);
    EXPECT_EQ(otherTicks, 3);
    EXPECT_TRUE(ticks_.empty());

    // Switching the idle one off does not touch the running one.
    timer_.SetEnabled(false);
    // The running timer ticked at 300, 600 and 900; the clock goes from 1000 to 1300 and passes
    // 1200, the fourth tick.
    clock_.Advance(300);
    EXPECT_EQ(otherTicks, 4);
}

TEST_F(TimerXTest, EndingARunningTimerStopsIt)
{
    auto doomed = std::make_unique<TimerX>();
    doomed->SetInterval(100);
    doomed->SetEnabled(true);
    EXPECT_EQ(FoundationUi().ActiveTimer, doomed.get());
    // The destructor has to stop the source's timer and clear ActiveTimer, or a later tick and the
    // shared pointer would both reach an object that is gone.
    doomed.reset();
    EXPECT_EQ(clock_.RunningCount(), 0);
    EXPECT_EQ(FoundationUi().ActiveTimer, nullptr);
    clock_.Advance(1000);  // nothing left to tick
}

TEST_F(TimerXTest, LoadingNeverStartsAndSavingWritesBothKeys)
{
    PropertyBag description;
    // The stored key is "Enable", without the "d" of the property.
    description.SetProperty(QStringLiteral("Enable"), true);
    description.SetProperty(QStringLiteral("Interval"), 500);
    TimerX loaded;
    loaded.ReadProperties(description);
    EXPECT_TRUE(loaded.Enabled());
    EXPECT_EQ(loaded.Interval(), 500);
    EXPECT_EQ(loaded.TimerId(), 0);
    EXPECT_EQ(clock_.StartCount(), 0);
    // Reading sets the flag and the period without a start, so the loaded timer is enabled but
    // idle. It takes this explicit call to start it, with the period of 500 that was read.
    loaded.SetEnabled(true);
    EXPECT_NE(loaded.TimerId(), 0);
    EXPECT_EQ(clock_.IntervalOf(loaded.TimerId()), 500);

    PropertyBag saved;
    loaded.WriteProperties(saved);
    EXPECT_EQ(saved.Names(), (QStringList{"Enable", "Interval"}));
    EXPECT_EQ(saved.ReadProperty(QStringLiteral("Interval"), 0).toInt(), 500);
    PropertyBag defaults;
    TimerX fresh;
    // Values equal to the defaults are left out, so a timer nobody touched writes an empty bag.
    fresh.WriteProperties(defaults);
    EXPECT_TRUE(defaults.IsEmpty());

    PropertyBag negative;
    negative.SetProperty(QStringLiteral("Interval"), -20);
    // A negative period from a bag is cut to 0 just as by SetInterval, and a bag without "Enable"
    // leaves this timer off.
    fresh.ReadProperties(negative);
    EXPECT_EQ(fresh.Interval(), 0);
    EXPECT_FALSE(fresh.Enabled());
}

TEST(ManualTimerSource, FiresDueTimersInOrderAndHonoursStopsFromTicks)
{
    platform::ManualTimerSource clock;
    std::vector<std::string> log;
    int slow = 0;
    const int fast = clock.StartTimer(30, false, [&] { log.push_back("fast " + std::to_string(clock.Now())); });
    slow = clock.StartTimer(50, false, [&] {
        log.push_back("slow " + std::to_string(clock.Now()));
        clock.StopTimer(fast);
    });
    clock.StartTimer(60, true, [&] { log.push_back("once " + std::to_string(clock.Now())); });
    // The fast timer would be due again at 60, but the slow one stops it at 50. The single shot
    // fires once at 60, the slow timer again at 100, and its next turn at 150 lies past the end.
    clock.Advance(130);
    EXPECT_EQ(log, (std::vector<std::string>{"fast 30", "slow 50", "once 60", "slow 100"}));
    EXPECT_EQ(clock.Now(), 130);
    EXPECT_TRUE(clock.IsRunning(slow));
    EXPECT_FALSE(clock.IsRunning(fast));
}

// A wait on the manual clock moves it in small steps, firing the timers that
// fall due, so a test reaches a long wait without sleeping.
TEST(ManualTimerSource, WaitEndsWhenSignalledOrWhenItsTimeIsUp)
{
    struct Case {
        const char* name;
        int signalAtMs;  // -1: never; 0: before the wait
        int timeoutMs;
        bool signalled;
        qint64 clockAfter;
    };
    // The condition is looked at between steps of 10 ms: a signal at 2505 is noticed at 2510. The
    // last step is shortened to fit, so a timeout of 3005 ends at 3005 and not at 3010.
    const Case cases[] = {
        {"already signalled", 0, 10000, true, 0},
        {"signalled by a timer", 2500, 10000, true, 2500},
        {"between two steps", 2505, 10000, true, 2510},
        {"never", -1, 10000, false, 10000},
        {"after the time is up", 10005, 10000, false, 10000},
        {"odd timeout", -1, 3005, false, 3005},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::ManualTimerSource clock;
        bool signalled = c.signalAtMs == 0;
        if (c.signalAtMs > 0) {
            clock.StartTimer(c.signalAtMs, true, [&signalled] { signalled = true; });
        }
        EXPECT_EQ(clock.WaitFor(c.timeoutMs, [&signalled] { return signalled; }), c.signalled);
        EXPECT_EQ(clock.Now(), c.clockAfter);
    }
}

TEST(ManualTimerSource, WaitRunsPendingEvents)
{
    platform::ManualTimerSource clock;
    bool posted = false;
    QObject context;
    QMetaObject::invokeMethod(&context, [&posted] { posted = true; }, Qt::QueuedConnection);
    // The queued call runs when events are processed. The wait does that before its first step, so
    // the clock has not moved.
    EXPECT_TRUE(clock.WaitFor(1000, [&posted] { return posted; }));
    EXPECT_EQ(clock.Now(), 0);
}

// The event loop's own wait: an event posted before it arrives within it.
TEST(QtTimerSource, WaitRunsTheEventLoopUntilSignalled)
{
    // Null selects the program's own source; getting null back shows that no earlier test left a
    // clock of its own in place.
    ASSERT_EQ(platform::SetTimerSource(nullptr), nullptr);
    bool posted = false;
    QObject context;
    QMetaObject::invokeMethod(&context, [&posted] { posted = true; }, Qt::QueuedConnection);
    EXPECT_TRUE(platform::Timers().WaitFor(60000, [&posted] { return posted; }));
    // With no time to wait the condition is still asked once, so a signal already given counts.
    EXPECT_TRUE(platform::Timers().WaitFor(0, [] { return true; }));
}

// The program's own source, on the event loop: zero-period timers are due at
// once, so a few passes of the loop fire them without waiting.
TEST(QtTimerSource, SingleShotFiresOnceAndATickMayStopItsOwnTimer)
{
    ASSERT_EQ(platform::SetTimerSource(nullptr), nullptr);
    platform::TimerSource& source = platform::Timers();
    int once = 0;
    int repeating = 0;
    int id = 0;
    source.StartTimer(0, true, [&once] { ++once; });
    // The callback reads id by reference. It first runs from the event loop, when StartTimer has
    // returned and id is set.
    id = source.StartTimer(0, false, [&] {
        if (++repeating == 3) {
            source.StopTimer(id);
        }
    });
    // The limit on passes keeps a source that never fires from hanging the test.
    for (int pass = 0; pass < 200 && repeating < 3; ++pass) {
        QCoreApplication::processEvents();
    }
    // Further passes after the third tick give a timer that failed to stop the chance to show
    // itself in the counts.
    for (int pass = 0; pass < 20; ++pass) {
        QCoreApplication::processEvents();
    }
    // processEvents may leave deleteLater objects standing when no event loop runs, so their
    // deletion is asked for by type.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(once, 1);
    EXPECT_EQ(repeating, 3);
    source.StopTimer(id);  // already stopped: ignored
}

}  // namespace
