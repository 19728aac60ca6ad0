#include "platform/ui/timer_source.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>

#include <memory>
#include <utility>

namespace platform {
namespace {

// Each timer is a QTimer of its own; a tick that stops its own timer must not
// delete the QTimer under its feet, so stopped timers go through deleteLater.
class QtTimerSource : public TimerSource {
public:
    int StartTimer(int intervalMs, bool singleShot, std::function<void()> onTick) override
    {
        const int id = nextId_++;
        if (nextId_ <= 0) {
            nextId_ = 1;
        }
        auto* timer = new QTimer;
        timer->setTimerType(Qt::PreciseTimer);
        timer->setSingleShot(singleShot);
        timer->setInterval(intervalMs < 0 ? 0 : intervalMs);
        QObject::connect(timer, &QTimer::timeout, timer, [this, id, singleShot, onTick = std::move(onTick)]() {
            if (singleShot) {
                StopTimer(id);
            }
            onTick();
        });
        timers_[id] = timer;
        timer->start();
        return id;
    }

    void StopTimer(int id) override
    {
        const auto it = timers_.find(id);
        if (it == timers_.end()) {
            return;
        }
        it->second->stop();
        it->second->deleteLater();
        timers_.erase(it);
    }

    bool WaitFor(int timeoutMs, const std::function<bool()>& signalled) override
    {
        QElapsedTimer clock;
        clock.start();
        for (;;) {
            if (signalled()) {
                return true;
            }
            const qint64 left = qint64(timeoutMs) - clock.elapsed();
            if (left <= 0 || QCoreApplication::instance() == nullptr) {
                return false;
            }
            // A short turn of the loop, so the awaited event is seen soon
            // after it comes whatever wakes the loop.
            QEventLoop loop;
            QTimer::singleShot(int(std::min<qint64>(left, kPollMs)), Qt::PreciseTimer, &loop, &QEventLoop::quit);
            loop.exec();
        }
    }

private:
    static constexpr int kPollMs = 10;
    std::map<int, QTimer*> timers_;
    int nextId_ = 1;
};

struct TimerSourceHooks {
    QtTimerSource qtSource;
    TimerSource* installed = nullptr;
};

TimerSourceHooks& Hooks()
{
    static TimerSourceHooks hooks;
    return hooks;
}

}  // namespace

TimerSource& Timers()
{
    TimerSourceHooks& hooks = Hooks();
    return hooks.installed != nullptr ? *hooks.installed : hooks.qtSource;
}

TimerSource* SetTimerSource(TimerSource* source)
{
    return std::exchange(Hooks().installed, source);
}

int ManualTimerSource::StartTimer(int intervalMs, bool singleShot, std::function<void()> onTick)
{
    // A zero period would fire forever within one instant; the event loop
    // would run it once per pass, the next millisecond is the nearest here.
    const int interval = intervalMs < 1 ? 1 : intervalMs;
    const int id = nextId_++;
    timers_[id] = Entry{now_ + interval, interval, singleShot, std::move(onTick)};
    ++starts_;
    return id;
}

void ManualTimerSource::StopTimer(int id)
{
    timers_.erase(id);
}

bool ManualTimerSource::WaitFor(int timeoutMs, const std::function<bool()>& signalled)
{
    qint64 waited = 0;
    for (;;) {
        if (QCoreApplication::instance() != nullptr) {
            QCoreApplication::processEvents();
        }
        if (signalled()) {
            return true;
        }
        if (waited >= timeoutMs) {
            return false;
        }
        const qint64 step = std::min<qint64>(kWaitStepMs, qint64(timeoutMs) - waited);
        Advance(step);
        waited += step;
    }
}

int ManualTimerSource::IntervalOf(int id) const
{
    const auto it = timers_.find(id);
    return it == timers_.end() ? 0 : it->second.interval;
}

void ManualTimerSource::Advance(qint64 ms)
{
    const qint64 target = now_ + (ms < 0 ? 0 : ms);
    for (;;) {
        // The earliest due timer; identifiers grow, so equal times keep the
        // order in which the timers were started.
        auto next = timers_.end();
        for (auto it = timers_.begin(); it != timers_.end(); ++it) {
            if (it->second.due <= target && (next == timers_.end() || it->second.due < next->second.due)) {
                next = it;
            }
        }
        if (next == timers_.end()) {
            break;
        }
        now_ = next->second.due;
        // The callback may stop or start timers, this one included.
        std::function<void()> onTick = next->second.onTick;
        if (next->second.singleShot) {
            timers_.erase(next);
        } else {
            next->second.due += next->second.interval;
        }
        onTick();
    }
    now_ = target;
}

}  // namespace platform
