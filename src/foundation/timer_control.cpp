/*
 * Keeps at most one system timer among the TimerX instances: Start stops whichever other instance
 * is active and then records itself in FoundationUi().ActiveTimer. The callback is static and
 * carries no instance, so a tick travels from TimerProc through that shared pointer to RaiseTimer
 * and the handler. The pointer and timerId_ therefore have to change together.
 */
#include "foundation/timer_control.h"

#include <exception>

#include "foundation/property_bag.h"
#include "foundation/ui_state.h"
#include "platform/ui/timer_source.h"

TimerX::TimerX() = default;

TimerX::~TimerX()
{
    // Clears ActiveTimer if it points here, so that a later tick cannot reach a destroyed object.
    Stop();
}

void TimerX::Start(int milliseconds)
{
    // One TimerX runs at a time: another one's timer stops (that instance
    // stays enabled but idle, as after Interval = 0).
    TimerX* active = FoundationUi().ActiveTimer;
    if (active != nullptr && active != this) {
        active->Stop();
    }
    timerId_ = platform::Timers().StartTimer(milliseconds, false, &TimerX::TimerProc);
    FoundationUi().ActiveTimer = this;
}

void TimerX::Stop()
{
    if (timerId_ == 0) {
        return;
    }
    platform::Timers().StopTimer(timerId_);
    timerId_ = 0;
    if (FoundationUi().ActiveTimer == this) {
        FoundationUi().ActiveTimer = nullptr;
    }
}

void TimerX::SetEnabled(bool on)
{
    if (on) {
        // Enabling a timer that already runs leaves its current period undisturbed.
        if (timerId_ == 0 && interval_ > 0) {
            Start(interval_);
        }
    } else {
        Stop();
    }
    enabled_ = on;
}

void TimerX::SetInterval(qint32 milliseconds)
{
    interval_ = milliseconds > 0 ? milliseconds : 0;
    // An idle timer only stores the value. Changing 2000 to 500 while running drops the old period
    // and begins a full new one.
    if (enabled_ && timerId_ != 0) {
        platform::Timers().StopTimer(timerId_);
        timerId_ = 0;
        if (interval_ > 0) {
            timerId_ = platform::Timers().StartTimer(interval_, false, &TimerX::TimerProc);
            FoundationUi().ActiveTimer = this;
        } else if (FoundationUi().ActiveTimer == this) {
            FoundationUi().ActiveTimer = nullptr;
        }
    }
}

void TimerX::ReadProperties(const PropertyBag& bag)
{
    // The field is set directly because SetEnabled could start the timer.
    enabled_ = bag.ReadProperty(QStringLiteral("Enable"), false).toBool();
    const qint32 interval = bag.ReadProperty(QStringLiteral("Interval"), 0).toInt();
    interval_ = interval > 0 ? interval : 0;
}

void TimerX::WriteProperties(PropertyBag& bag) const
{
    bag.WriteProperty(QStringLiteral("Enable"), enabled_, false);
    bag.WriteProperty(QStringLiteral("Interval"), interval_, 0);
}

void TimerX::RaiseTimer()
{
    // A copy: the handler may replace itself or end this timer.
    const std::function<void()> handler = handler_;
    if (!handler) {
        return;
    }
    try {
        handler();
    } catch (const std::exception&) {
        // A failing handler never ends the program; the next tick comes.
    }
}

void TimerX::TimerProc()
{
    TimerX* active = FoundationUi().ActiveTimer;
    if (active != nullptr) {
        active->RaiseTimer();
    }
}
