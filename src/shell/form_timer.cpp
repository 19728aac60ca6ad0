/*
 * Runs a handler at an interval through the platform's timer source. Setters store their value and
 * call Restart, which replaces the running timer; id_ is 0 while none runs.
 */
#include "shell/form_timer.h"

#include "platform/ui/timer_source.h"

FormTimer::FormTimer(int intervalMs, bool enabled) : interval_(intervalMs), enabled_(enabled) {}

FormTimer::~FormTimer()
{
    // The callback captures this, so the timer must not outlive the object.
    if (id_ != 0) {
        platform::Timers().StopTimer(id_);
    }
}

void FormTimer::SetHandler(std::function<void()> handler)
{
    handler_ = std::move(handler);
    Restart();
}

void FormTimer::SetInterval(int milliseconds)
{
    interval_ = milliseconds;
    Restart();
}

void FormTimer::SetEnabled(bool on)
{
    // Setting the same state again does not restart the interval.
    if (enabled_ == on) {
        return;
    }
    enabled_ = on;
    Restart();
}

void FormTimer::Restart()
{
    if (id_ != 0) {
        platform::Timers().StopTimer(id_);
        id_ = 0;
    }
    if (!enabled_ || interval_ <= 0 || !handler_) {
        return;
    }
    id_ = platform::Timers().StartTimer(interval_, false, [this] {
        // The handler may switch this timer off or on again.
        if (handler_) {
            handler_();
        }
    });
}
