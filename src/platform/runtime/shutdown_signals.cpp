#include "platform/runtime/shutdown_signals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <memory>

#include <fcntl.h>
#include <unistd.h>

namespace platform {
namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

struct ShutdownSignals {
    int readEnd = -1;
    std::unique_ptr<QSocketNotifier> notifier;
    std::function<void()> onSignal;
};

ShutdownSignals g_signals;
// What the handler may touch: the pipe's write end, or -1.
std::atomic<int> g_writeEnd{-1};

void OnSignal(int)
{
    const int savedErrno = errno;
    const int fd = g_writeEnd.load(std::memory_order_relaxed);
    if (fd >= 0) {
        const char byte = 1;
        // A full pipe already holds a wake-up: nothing is lost.
        [[maybe_unused]] const ssize_t n = ::write(fd, &byte, 1);
    }
    errno = savedErrno;
}

void DrainPipe()
{
    char bytes[64];
    while (::read(g_signals.readEnd, bytes, sizeof bytes) > 0) {
    }
}

void SetActions(void (*handler)(int))
{
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : kSignals) {
        ::sigaction(signal, &action, nullptr);
    }
}

}  // namespace

void InstallShutdownSignals(std::function<void()> onSignal)
{
    g_signals.onSignal = std::move(onSignal);
    if (g_signals.notifier) {
        return;  // the pipe and the handlers are in place already
    }
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
        qWarning("Coinharbor: no pipe for the shutdown signals (errno %d)", errno);
        return;
    }
    g_signals.readEnd = fds[0];
    g_writeEnd.store(fds[1]);
    g_signals.notifier = std::make_unique<QSocketNotifier>(fds[0], QSocketNotifier::Read);
    QObject::connect(g_signals.notifier.get(), &QSocketNotifier::activated, [] {
        DrainPipe();
        // A copy: the call may install another handler or uninstall.
        const std::function<void()> call = g_signals.onSignal;
        if (call) {
            call();
        }
    });
    SetActions(OnSignal);
}

void UninstallShutdownSignals()
{
    // The default actions first, so no handler writes to a closed pipe.
    SetActions(SIG_DFL);
    const int writeEnd = g_writeEnd.exchange(-1);
    g_signals.notifier.reset();
    if (writeEnd >= 0) {
        ::close(writeEnd);
        ::close(g_signals.readEnd);
    }
    g_signals.readEnd = -1;
    g_signals.onSignal = nullptr;
}

}  // namespace platform
