// One running copy per user, across real processes.
#include "platform/runtime/single_instance.h"

#include "platform/tablestore/store_env.h"
#include "runtime_child_process.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>

namespace {

using platform::SingleInstance;
using runtimetest::RuntimeChild;
using runtimetest::ScopedEnvironment;

// Every test has configuration folders of its own, for itself and for the
// children it starts, so no test meets another's copy or the user's; the
// sockets its copies leave when killed go with its runtime folder.
class SingleInstanceTest : public ::testing::Test {
protected:
    QString Config(const char* name) const { return temp_.filePath(QString::fromLatin1(name)); }
    static QString ServerNameFor(const QString& config)
    {
        // The name follows the configuration folder of the calling process, so this process takes
        // on the copy's folder for the length of the call and gets its own back on return.
        ScopedEnvironment home("XDG_CONFIG_HOME", config);
        return SingleInstance::ServerName();
    }
    // Overrides the configuration folder only; the child inherits the runtime folder that the
    // fixture sets in this process.
    static QStringList EnvFor(const QString& config) { return {QStringLiteral("XDG_CONFIG_HOME=") + config}; }
    std::unique_ptr<RuntimeChild> StartCopy(const QString& config, int timeoutMs = runtimetest::kChildTimeoutMs)
    {
        return std::make_unique<RuntimeChild>(
            QStringList{QStringLiteral("instance"), QString::number(timeoutMs)}, EnvFor(config));
    }

    // Declared before the two variables, which take paths inside it. Destruction runs the other
    // way round, so the environment is restored before the folder is removed.
    QTemporaryDir temp_;
    ScopedEnvironment config_{"XDG_CONFIG_HOME", temp_.filePath(QStringLiteral("own"))};
    ScopedEnvironment runtime_{"XDG_RUNTIME_DIR", temp_.path()};
};

TEST_F(SingleInstanceTest, ALaterStartHandsOverToTheRunningCopyWhichIsActivated)
{
    auto first = StartCopy(Config("a"));
    // Read before another copy starts: "first" is printed once the claim is made, so the later
    // start cannot win the race.
    ASSERT_EQ(first->NextLine(), QStringLiteral("first"));

    // Two rounds, since the running copy has to go on listening after its first hand-over.
    for (int start = 0; start < 2; ++start) {
        RuntimeChild later({QStringLiteral("instance")}, EnvFor(Config("a")));
        EXPECT_EQ(later.NextLine(), QStringLiteral("handed-over"));
        int code = -1;
        EXPECT_TRUE(later.WaitNormalExit(&code));
        EXPECT_EQ(code, 0);
        EXPECT_EQ(first->NextLine(), QStringLiteral("activated")) << "start " << start;
    }
}

TEST_F(SingleInstanceTest, ACopyKilledOutrightDoesNotBlockTheNextStart)
{
    auto killed = StartCopy(Config("a"));
    ASSERT_EQ(killed->NextLine(), QStringLiteral("first"));
    killed->Kill();  // SIGKILL: its socket file stays behind

    // Checks the setting of the test: without the leftover socket the next start would have
    // nothing to overcome.
    ASSERT_TRUE(QFileInfo::exists(ServerNameFor(Config("a"))));

    auto next = StartCopy(Config("a"));
    EXPECT_EQ(next->NextLine(), QStringLiteral("first"));
    // The new copy listens in the old one's place.
    RuntimeChild later({QStringLiteral("instance")}, EnvFor(Config("a")));
    EXPECT_EQ(later.NextLine(), QStringLiteral("handed-over"));
    EXPECT_EQ(next->NextLine(), QStringLiteral("activated"));
}

TEST_F(SingleInstanceTest, CopiesWithDistinctConfigurationFoldersDoNotMeet)
{
    auto one = StartCopy(Config("a"));
    auto other = StartCopy(Config("b"));
    // Both were started before either was read, so they run side by side and each must still be
    // the first in its folder.
    EXPECT_EQ(one->NextLine(), QStringLiteral("first"));
    EXPECT_EQ(other->NextLine(), QStringLiteral("first"));

    // The lock files are the folders' own, the socket names differ.
    EXPECT_TRUE(QFile::exists(Config("a") + QStringLiteral("/Orvantec/Coinharbor.instance.lock")));
    EXPECT_TRUE(QFile::exists(Config("b") + QStringLiteral("/Orvantec/Coinharbor.instance.lock")));
    EXPECT_NE(ServerNameFor(Config("a")), ServerNameFor(Config("b")));
    EXPECT_TRUE(QFileInfo::exists(ServerNameFor(Config("a"))));
    EXPECT_TRUE(QFileInfo::exists(ServerNameFor(Config("b"))));
}

TEST_F(SingleInstanceTest, ThisProcessAsTheRunningCopyIsActivatedAndLetsGoWhenDestroyed)
{
    auto instance = std::make_unique<SingleInstance>();
    // This process uses the folder "own", set by the fixture; the copies below are given the same
    // one, so that they meet it.
    ASSERT_EQ(instance->ClaimOrHandOver(1000), SingleInstance::Claim::First);
    int activations = 0;
    QEventLoop loop;
    QObject::connect(instance.get(), &SingleInstance::ActivationRequested, [&] {
        ++activations;
        loop.quit();
    });
    // Ends the loop when no request arrives; the count then stays 0 and the check fails instead of
    // hanging.
    QTimer::singleShot(runtimetest::kChildTimeoutMs, &loop, &QEventLoop::quit);

    auto later = StartCopy(temp_.filePath(QStringLiteral("own")));
    // The request reaches this process through its event loop, so the loop runs before the wait
    // for the child's line, which blocks without running it.
    loop.exec();
    EXPECT_EQ(activations, 1);
    EXPECT_EQ(later->NextLine(), QStringLiteral("handed-over"));

    // Gives up the claim while the process lives on, so the next start finds the place free by the
    // destructor's work and not by a process ending.
    instance.reset();
    auto next = StartCopy(temp_.filePath(QStringLiteral("own")));
    EXPECT_EQ(next->NextLine(), QStringLiteral("first"));
}

TEST_F(SingleInstanceTest, ALockHolderThatDoesNotAnswerMakesTheClaimFail)
{
    // The lock held as a hung copy would hold it, with nobody listening.
    ASSERT_TRUE(QDir().mkpath(temp_.filePath(QStringLiteral("own/Orvantec"))));
    // Held until the end of the test: released earlier, it would let one of the claims below
    // succeed.
    std::unique_ptr<AFCoreDatabase::EnvLock> held;
    // Lock returns 0 on success. The file is the very one the claim uses, found through the same
    // configuration folder.
    ASSERT_EQ(AFCoreDatabase::CurrentStoreEnv().Lock(
                  QFile::encodeName(SingleInstance::LockFile()).toStdString(), held),
              0);

    SingleInstance instance;
    // The whole wait is expected to run out, hence the short 200 ms.
    EXPECT_EQ(instance.ClaimOrHandOver(200), SingleInstance::Claim::Failed);

    // The same 200 ms is passed on, or the child would get StartCopy's default of two minutes.
    auto child = StartCopy(temp_.filePath(QStringLiteral("own")), 200);
    EXPECT_EQ(child->NextLine(), QStringLiteral("failed"));
    int code = -1;
    EXPECT_TRUE(child->WaitNormalExit(&code));
    // 3 is the child's own exit code for a failed claim, distinct from the 0 of a hand-over.
    EXPECT_EQ(code, 3);
}

}  // namespace
