// The system's requests to end the program, in this process and in a child
// that is sent the signal.
#include "platform/runtime/shutdown_signals.h"

#include "runtime_child_process.h"

#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>

#include <csignal>

namespace {

using runtimetest::RuntimeChild;

// Runs the event loop until calls reaches want (bounded).
void RunLoopUntil(const int& calls, int want)
{
    // Takes calls by reference because the shutdown handler changes the caller's counter while the
    // loop runs. When the time runs out it returns without a failure of its own; the caller's
    // check of the counter reports it.
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (calls >= want) {
            loop.quit();
        }
    });
    // An interval of 0 fires whenever the loop has handled its waiting events, so the counter is
    // looked at between them.
    poll.start(0);
    QTimer::singleShot(runtimetest::kChildTimeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
}

TEST(ShutdownSignals, TheCallComesFromTheEventLoopAfterTheCurrentWork)
{
    int calls = 0;
    platform::InstallShutdownSignals([&] { ++calls; });
    // raise returns after the signal handler has run in this thread, so a count still at 0 proves
    // that the call was put off to the event loop.
    std::raise(SIGTERM);
    EXPECT_EQ(calls, 0) << "called inside the signal handler";
    RunLoopUntil(calls, 1);
    EXPECT_EQ(calls, 1);
    // Uninstalled before calls goes out of scope, since the handler holds a reference to it.
    platform::UninstallShutdownSignals();
}

TEST(ShutdownSignals, InstallingAgainReplacesTheHandlerAndSignalsTogetherMakeOneCall)
{
    int replaced = 0;
    int calls = 0;
    platform::InstallShutdownSignals([&] { ++replaced; });
    platform::InstallShutdownSignals([&] { ++calls; });
    std::raise(SIGINT);
    std::raise(SIGHUP);
    // Both signals came before the loop ran, so they wait together and make one call.
    RunLoopUntil(calls, 1);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(replaced, 0);

    // Merging ends with the call: a signal raised afterwards makes a second one.
    std::raise(SIGHUP);
    RunLoopUntil(calls, 2);
    EXPECT_EQ(calls, 2);
    platform::UninstallShutdownSignals();
}

TEST(ShutdownSignals, AChildSentTheSignalRunsTheHandlerAndEndsNormally)
{
    struct Case {
        const char* mode;
        int signal;
    };
    const Case cases[] = {
        {"signals", SIGTERM},
        {"signals", SIGINT},
        {"signals", SIGHUP},
        {"signals-replaced", SIGTERM},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << " " << strsignal(c.signal));
        RuntimeChild child({QString::fromLatin1(c.mode)});
        // Waiting for "ready" matters: a signal sent before the handler is installed would end the
        // child by the default action.
        ASSERT_EQ(child.NextLine(), QStringLiteral("ready"));
        child.Signal(c.signal);
        EXPECT_EQ(child.NextLine(), QStringLiteral("shutdown"));
        int code = -1;
        EXPECT_TRUE(child.WaitNormalExit(&code));
        EXPECT_EQ(code, 0);
    }
}

TEST(ShutdownSignals, UninstallingRestoresTheDefaultAction)
{
    RuntimeChild child({QStringLiteral("signals-uninstalled")});
    ASSERT_EQ(child.NextLine(), QStringLiteral("ready"));
    child.Signal(SIGTERM);
    EXPECT_TRUE(child.WaitCrashExit()) << "the signal should have ended it";
    // Output printed before the death would still be readable here, so an empty line means that
    // nothing was printed.
    EXPECT_EQ(child.NextLine(), QString()) << "the handler ran after uninstalling";
}

}  // namespace
