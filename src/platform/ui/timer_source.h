// Where the program's timers come from. The program runs on QTimer; tests
// install a ManualTimerSource and move its clock by hand, so no test sleeps
// and every tick arrives exactly when the test says.
#pragma once

#include <QtGlobal>

#include <functional>
#include <map>

namespace platform {

class TimerSource {
public:
    virtual ~TimerSource() = default;
    // Starts a timer that calls onTick every intervalMs milliseconds (once,
    // when singleShot). Returns its identifier, never 0.
    virtual int StartTimer(int intervalMs, bool singleShot, std::function<void()> onTick) = 0;
    // Stops the timer; an unknown or already stopped identifier is ignored.
    // A timer may stop itself, or others, from its own tick.
    virtual void StopTimer(int id) = 0;
    // Runs pending events until signalled() answers true or timeoutMs have
    // passed on this source's clock; true when it was signalled. Asked once
    // before any wait, so an event already signalled costs no time.
    virtual bool WaitFor(int timeoutMs, const std::function<bool()>& signalled) = 0;
};

// The source in use: QTimer on the event loop unless one was installed.
TimerSource& Timers();
// Installs a source (nullptr: back to QTimer). Returns the one it replaces
// (nullptr when that was the QTimer source). Timers already running stay
// with the source that started them.
TimerSource* SetTimerSource(TimerSource* source);

// A clock that moves only when told. Due timers fire in the order of their
// due time (ties in the order they were started), each at its own instant.
class ManualTimerSource : public TimerSource {
public:
    int StartTimer(int intervalMs, bool singleShot, std::function<void()> onTick) override;
    void StopTimer(int id) override;
    // Moves its own clock in steps of kWaitStepMs, firing the ticks that fall
    // due and running pending events at each step, so a test reaches a long
    // wait without sleeping.
    bool WaitFor(int timeoutMs, const std::function<bool()>& signalled) override;
    static constexpr int kWaitStepMs = 10;

    // Moves the clock forward by ms milliseconds, firing every tick that
    // falls due on the way, the last one at exactly now + ms.
    void Advance(qint64 ms);
    qint64 Now() const { return now_; }

    // How many timers run now, and how many were ever started.
    int RunningCount() const { return int(timers_.size()); }
    int StartCount() const { return starts_; }
    bool IsRunning(int id) const { return timers_.count(id) != 0; }
    // The period of a running timer, 0 when it does not run.
    int IntervalOf(int id) const;

private:
    struct Entry {
        qint64 due = 0;
        int interval = 0;
        bool singleShot = false;
        std::function<void()> onTick;
    };
    std::map<int, Entry> timers_;
    qint64 now_ = 0;
    int nextId_ = 1;
    int starts_ = 0;
};

}  // namespace platform
