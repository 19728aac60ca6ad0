// A timer of the main window: an interval, an enabled flag and a handler,
// running on the program's timer source so tests drive it by hand.
#pragma once

#include <functional>

class FormTimer {
public:
    FormTimer(int intervalMs, bool enabled);
    ~FormTimer();
    FormTimer(const FormTimer&) = delete;
    FormTimer& operator=(const FormTimer&) = delete;

    // A timer made enabled starts running only once this is set.
    void SetHandler(std::function<void()> handler);
    int Interval() const { return interval_; }
    void SetInterval(int milliseconds);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool on);
    bool Running() const { return id_ != 0; }

private:
    void Restart();

    int interval_;
    bool enabled_;
    int id_ = 0;
    std::function<void()> handler_;
};
