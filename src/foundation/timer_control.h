// TimerX, the program's own timer control (the internet-sync scheduler's
// AFTimerSync is one). Only one TimerX runs at a time: starting one makes it
// the active instance, and every tick raises Timer on the active instance.
//
// Enabled and Interval follow their own rules: an enabled timer runs only
// while its interval is above 0; setting Interval while it runs restarts it
// with the new period (0 stops it, Enabled stays True); an enabled timer that
// does not run is started only by the next Enabled = True.
#pragma once

#include <QtGlobal>

#include <functional>

class PropertyBag;

class TimerX {
public:
    TimerX();
    ~TimerX();
    TimerX(const TimerX&) = delete;
    TimerX& operator=(const TimerX&) = delete;

    qint32 Interval() const { return interval_; }
    void SetInterval(qint32 milliseconds);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool on);

    // The handler of the Timer event. A handler that throws does not end the
    // program: the error is dropped and the timer keeps running.
    void SetTimerHandler(std::function<void()> handler) { handler_ = std::move(handler); }

    // The system timer's identifier, 0 while none runs.
    int TimerId() const { return timerId_; }

    // A loaded instance reads "Enable" and "Interval"; loading never starts
    // the timer.
    void ReadProperties(const PropertyBag& bag);
    void WriteProperties(PropertyBag& bag) const;

    // The tick: raises Timer on the active instance.
    static void TimerProc();

private:
    void Start(int milliseconds);
    void Stop();
    void RaiseTimer();

    qint32 interval_ = 0;
    bool enabled_ = false;
    int timerId_ = 0;
    std::function<void()> handler_;
};
