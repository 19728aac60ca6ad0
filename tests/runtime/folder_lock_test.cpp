// The hold on the data folder, against another process.
#include "platform/runtime/folder_lock.h"

#include "runtime_child_process.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace {

using platform::FolderHeldByAnotherProcess;
using platform::FolderLock;
using runtimetest::RuntimeChild;

// Gives each test two empty folders, a and b, so that a move between them can be tried and one can
// stay free while the other is held.
class FolderLockTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* name : {"a", "b"}) {
            ASSERT_TRUE(QDir(temp_.path()).mkdir(QString::fromLatin1(name)));
        }
    }
    QString Folder(const char* name) const { return temp_.filePath(QString::fromLatin1(name)); }
    // A child that tries to hold the folder; what it answered.
    static std::unique_ptr<RuntimeChild> OtherHolder(const QString& folder, QString* answer)
    {
        // Another process is needed because a hold of our own does not count as held by another.
        // Its answer, "held" or "refused", is read before returning, so the child has made its
        // attempt by the time the test goes on.
        auto child = std::make_unique<RuntimeChild>(QStringList{QStringLiteral("folder-lock"), folder});
        *answer = child->NextLine();
        return child;
    }

    QTemporaryDir temp_;
};

TEST_F(FolderLockTest, AFolderHeldByAnotherProcessIsRefusedUntilThatProcessDies)
{
    QString answer;
    auto other = OtherHolder(Folder("a"), &answer);
    // Asserted, since the refusals below mean nothing unless the child really has the folder.
    ASSERT_EQ(answer, QStringLiteral("held"));

    EXPECT_TRUE(FolderHeldByAnotherProcess(Folder("a")));
    EXPECT_FALSE(FolderHeldByAnotherProcess(Folder("b")));
    FolderLock lock;
    EXPECT_FALSE(lock.Acquire(Folder("a")));
    // A refused lock names no folder, so Folder tells whether anything is held.
    EXPECT_TRUE(lock.Folder().isEmpty());

    other->Kill();  // SIGKILL: the kernel lets go of its lock
    // Asked straight after the kill, without waiting, so the test relies on the hold being gone
    // once Kill returns.
    EXPECT_FALSE(FolderHeldByAnotherProcess(Folder("a")));
    ASSERT_TRUE(lock.Acquire(Folder("a")));
    EXPECT_EQ(lock.Folder(), Folder("a"));
    // Our own hold is not another process's; it keeps others out.
    EXPECT_FALSE(FolderHeldByAnotherProcess(Folder("a")));
    auto refused = OtherHolder(Folder("a"), &answer);
    EXPECT_EQ(answer, QStringLiteral("refused"));
}

TEST_F(FolderLockTest, MovingToAnotherFolderLetsGoOfTheOldOneOnlyOnceTheNewOneIsHeld)
{
    FolderLock lock;
    ASSERT_TRUE(lock.Acquire(Folder("a")));
    EXPECT_TRUE(lock.Acquire(Folder("a"))) << "the folder it holds already";

    // A move that fails keeps the old folder held.
    QString answer;
    auto otherOnB = OtherHolder(Folder("b"), &answer);
    ASSERT_EQ(answer, QStringLiteral("held"));
    // The new folder is tried while the old one is still held. Letting go first would leave the
    // lock with neither folder when b is refused.
    EXPECT_FALSE(lock.Acquire(Folder("b")));
    EXPECT_EQ(lock.Folder(), Folder("a"));
    // Folder only reports a name; that a is still locked is shown by a second process being turned
    // away.
    auto refusedA = OtherHolder(Folder("a"), &answer);
    EXPECT_EQ(answer, QStringLiteral("refused"));

    // A move that succeeds frees the old folder.
    otherOnB->Kill();
    ASSERT_TRUE(lock.Acquire(Folder("b")));
    EXPECT_EQ(lock.Folder(), Folder("b"));
    // The other side of the move: a new process now gets a, which was refused to one before.
    auto onA = OtherHolder(Folder("a"), &answer);
    EXPECT_EQ(answer, QStringLiteral("held"));
    EXPECT_TRUE(FolderHeldByAnotherProcess(Folder("a")));
    auto refusedB = OtherHolder(Folder("b"), &answer);
    EXPECT_EQ(answer, QStringLiteral("refused"));
}

TEST_F(FolderLockTest, ReleaseFreesTheFolderAndLeavesTheLockFile)
{
    {
        FolderLock lock;
        ASSERT_TRUE(lock.Acquire(Folder("a")));
        lock.Release();
        EXPECT_TRUE(lock.Folder().isEmpty());
        QString answer;
        auto other = OtherHolder(Folder("a"), &answer);
        EXPECT_EQ(answer, QStringLiteral("held"));
        // Ends the child's hold on a before the lock moves on to b.
        other->Kill();

        ASSERT_TRUE(lock.Acquire(Folder("b")));
    }  // the destructor releases too
    QString answer;
    auto other = OtherHolder(Folder("b"), &answer);
    EXPECT_EQ(answer, QStringLiteral("held"));
    // The file stays after the hold has ended, so its presence does not mean that the folder is in
    // use; only the lock on it counts.
    EXPECT_TRUE(QFile::exists(Folder("a") + QStringLiteral("/.coinharbor.lock")));
    EXPECT_TRUE(QFile::exists(Folder("b") + QStringLiteral("/.coinharbor.lock")));
}

TEST_F(FolderLockTest, AFolderThatIsMissingCannotBeHeldAndIsNotHeld)
{
    const QString missing = Folder("missing");
    FolderLock lock;
    // Acquire does not create the folder: it fails, and the probe below reports it as not held.
    EXPECT_FALSE(lock.Acquire(missing));
    EXPECT_TRUE(lock.Folder().isEmpty());
    EXPECT_FALSE(FolderHeldByAnotherProcess(missing));
    // Probing a folder never held leaves no lock file behind.
    EXPECT_FALSE(FolderHeldByAnotherProcess(Folder("a")));
    // Asking must not change the folder: the lock file is left only where a hold was taken.
    EXPECT_FALSE(QFile::exists(Folder("a") + QStringLiteral("/.coinharbor.lock")));
}

}  // namespace
