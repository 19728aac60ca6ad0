// A second process: the write lock, and kill -9 at random moments.
#include "store_test_util.h"

#include "platform/tablestore/store_env.h"

#include <QDir>
#include <QRandomGenerator>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <cerrno>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

namespace storetest {
namespace {

using StoreProcess = StoreTest;

constexpr int kExitLocked = 100 - db::ErrLocked;

TEST_F(StoreProcess, AnotherProcessCannotWriteATableHeldForWriting)
{
    const db::Handle h = Create(kPair);
    Add(h, {1, "a"});
    const QStringList env{"CH_STORE_PATH=" + Path(), "XDG_RUNTIME_DIR=" + dir_.path()};
    EXPECT_EQ(WaitChild(SpawnChild("lock", env)), kExitLocked);
    // Reading is allowed, and sees the committed record (from the journal).
    EXPECT_EQ(WaitChild(SpawnChild("read", env)), 10 + 1);
    // A reader here does not hold the lock; the journal the writer left
    // behind is read by another process.
    db::CloseDatabase(h);
    EXPECT_TRUE(QFile::exists(JournalFile()));
    EXPECT_EQ(WaitChild(SpawnChild("read", env)), 10 + 1);
    const db::Handle r = Open(db::ModeRead);
    EXPECT_EQ(WaitChild(SpawnChild("lock", env)), 0);
    // Once the other process is done, this one may write again; and while
    // this one writes, the other may not.
    const db::Handle w = Open(db::ModeReadWrite);
    ASSERT_NE(w, 0);
    EXPECT_EQ(WaitChild(SpawnChild("lock", env)), kExitLocked);
    db::CloseDatabase(w);
    db::CloseDatabase(r);
    EXPECT_EQ(WaitChild(SpawnChild("lock", env)), 0);
}

// A locker that opened the lock file just before its holder removed it and
// let go wins a lock on a file nobody else sees: it must take the lock
// again on the file that has the name, so that the next locker is kept out.
TEST_F(StoreProcess, ALockWonOnALockFileThatLostItsNameIsTakenAgain)
{
    class SteppingIn : public db::PosixStoreEnv {
    public:
        std::function<void()> once;

    protected:
        void LockFileOpened(const std::string&) override
        {
            if (once) {
                std::exchange(once, nullptr)();
            }
        }
    };
    const std::string path = (Path() + ".pdb.lock").toStdString();
    db::PosixStoreEnv plain;
    std::unique_ptr<db::EnvLock> holder;
    ASSERT_EQ(plain.Lock(path, holder), 0);
    SteppingIn env;
    // The holder removes its lock file and lets go between the locker's
    // open and its flock.
    env.once = [&] {
        ASSERT_EQ(::unlink(path.c_str()), 0);
        holder.reset();
    };
    std::unique_ptr<db::EnvLock> won;
    ASSERT_EQ(env.Lock(path, won), 0);
    EXPECT_TRUE(QFile::exists(QString::fromStdString(path)));
    std::unique_ptr<db::EnvLock> third;
    EXPECT_EQ(plain.Lock(path, third), EWOULDBLOCK) << "the winner holds the file the name gives";
    won.reset();
    EXPECT_EQ(plain.Lock(path, third), 0);
}

// A handle opened for writing stays a writer, and the table stays held,
// when another handle on the table closed and opened again inside a group.
TEST_F(StoreProcess, AHandleOpenedAgainInsideAGroupStaysAWriterHoldingTheLock)
{
    const QStringList env{"CH_STORE_PATH=" + Path(), "XDG_RUNTIME_DIR=" + dir_.path()};
    // The error of adding a record (0 when it is in).
    const auto put = [](db::Handle h, qint32 key) {
        const bool ok = db::AddNew(h) && db::SetField(h, 0, key) && db::UpdateRecord(h);
        return ok ? db::ErrNone : db::LastError(h);
    };
    db::Handle h = Create(kPair);
    ASSERT_EQ(put(h, 1), db::ErrNone);
    db::CloseDatabase(h);

    h = Open(db::ModeReadWrite);
    ASSERT_NE(h, 0);
    db::BeginCommitGroup();
    ASSERT_EQ(put(h, 2), db::ErrNone);
    db::CloseDatabase(h);
    h = Open(db::ModeReadWrite);
    ASSERT_NE(h, 0);
    ASSERT_EQ(put(h, 3), db::ErrNone);
    ASSERT_TRUE(db::EndCommitGroup());

    EXPECT_EQ(put(h, 4), db::ErrNone) << "the handle was opened for writing";
    EXPECT_EQ(WaitChild(SpawnChild("lock", env)), kExitLocked) << "the table is held while the handle is open";
    EXPECT_EQ(WaitChild(SpawnChild("read", env)), 10 + 4);
    db::CloseDatabase(h);
    EXPECT_EQ(WaitChild(SpawnChild("lock", env)), 0) << "the last writer gone, so is the lock";
}

TEST_F(StoreProcess, DeletingATableAnotherProcessWritesIsRefused)
{
    // A child holds the table for writing (it commits in a loop).
    const db::Handle h = Create(kPair);
    db::CloseDatabase(h);
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const QStringList env{"CH_STORE_PATH=" + Path(), "CH_STORE_SEED=1", "XDG_RUNTIME_DIR=" + dir_.path()};
    const pid_t pid = SpawnChild("crash", env, fds[1]);
    ::close(fds[1]);
    // Wait for the first finished commit: the child holds the table now.
    char buf[256];
    QByteArray seen;
    while (!seen.contains("\nD\n") && !seen.startsWith("D\n")) {
        const ssize_t n = ::read(fds[0], buf, sizeof buf);
        ASSERT_GT(n, 0);
        seen.append(buf, int(n));
    }
    bool success = true;
    db::DeleteDatabase(Path(), success);
    EXPECT_FALSE(success);
    EXPECT_EQ(db::LastOpenError(), db::ErrLocked);
    EXPECT_TRUE(QFile::exists(PdbFile()));
    ::kill(pid, SIGKILL);
    WaitChild(pid);
    ::close(fds[0]);
    // The lock died with the process.
    db::DeleteDatabase(Path(), success);
    EXPECT_TRUE(success);
    EXPECT_FALSE(QFile::exists(PdbFile()));
    EXPECT_FALSE(QFile::exists(JournalFile()));
}

// Runs the committing child until it reported `commits` finished commits,
// then kills it. Returns the number of "D" lines seen.
int RunChildFor(const QString& path, const QString& runtimeDir, int commits)
{
    int fds[2];
    if (::pipe(fds) != 0) {
        return -1;
    }
    const QStringList env{"CH_STORE_PATH=" + path, "CH_STORE_SEED=7", "XDG_RUNTIME_DIR=" + runtimeDir};
    const pid_t pid = SpawnChild("crash", env, fds[1]);
    ::close(fds[1]);
    int done = 0;
    QByteArray buffer;
    char chunk[4096];
    while (done < commits) {
        const ssize_t n = ::read(fds[0], chunk, sizeof chunk);
        if (n <= 0) {
            break;
        }
        buffer.append(chunk, int(n));
        int nl;
        while ((nl = buffer.indexOf('\n')) >= 0) {
            done += buffer.left(nl) == "D";
            buffer.remove(0, nl + 1);
        }
    }
    ::kill(pid, SIGKILL);
    WaitChild(pid);
    ::close(fds[0]);
    return done;
}

TEST_F(StoreProcess, AReaderBecomingAWriterPicksUpAnotherProcessesCommits)
{
    {
        const db::Handle h = Create(QStringLiteral("Key long,Val string,Num double"));
        ASSERT_TRUE(db::SortTable(h, "2"));
        db::CloseDatabase(h);
    }
    const db::Handle reader = Open(db::ModeRead);
    ASSERT_NE(reader, 0);
    EXPECT_EQ(db::RecordCount(reader), 0);
    // What is on disk, read through a copy (a fresh image). The child may
    // have gone on past the commits asked for, even to an empty table, so
    // the readers are held to the disk rather than to a count.
    const auto onDisk = [this](const QString& folder) {
        QDir(dir_.path()).mkdir(folder);
        EXPECT_TRUE(QFile::copy(PdbFile(), dir_.filePath(folder + "/T.pdb")));
        QFile::copy(JournalFile(), dir_.filePath(folder + "/T.pdb.jnl"));
        const db::Handle copy = db::OpenDatabase(dir_.filePath(folder + "/T"), db::ModeRead);
        EXPECT_NE(copy, 0);
        const QStringList rows = Snapshot(copy);
        db::CloseDatabase(copy);
        return rows;
    };
    ASSERT_GE(RunChildFor(Path(), dir_.path(), 30), 30);
    const QStringList first = onDisk(QStringLiteral("copy1"));
    // The image read before the other process wrote is stale. A new reader
    // sees what was committed before it opened (and so does the old handle,
    // which shares its image).
    const db::Handle reader2 = Open(db::ModeRead);
    ASSERT_NE(reader2, 0) << db::LastOpenError();
    EXPECT_EQ(Snapshot(reader2), first);
    EXPECT_EQ(Snapshot(reader), first);
    ASSERT_GE(RunChildFor(Path(), dir_.path(), 20), 20);
    const QStringList second = onDisk(QStringLiteral("copy2"));
    // A writer here must not build on a stale image either.
    const db::Handle writer = Open(db::ModeReadWrite);
    ASSERT_NE(writer, 0) << db::LastOpenError();
    const int count2 = db::RecordCount(writer);
    EXPECT_EQ(Snapshot(writer), second);
    EXPECT_EQ(db::RecordCount(reader), count2);
    Add(writer, {100000, "mine", 5.0});
    db::CloseDatabase(writer);
    db::CloseDatabase(reader);
    db::CloseDatabase(reader2);
    const db::Handle check = Open(db::ModeRead);
    EXPECT_EQ(db::RecordCount(check), count2 + 1);
    EXPECT_TRUE(db::FindFirst(check, 0, 100000));
}

struct Row {
    QString val;
    int num = 0;
    bool operator==(const Row&) const = default;
};
using Model = std::map<int, Row>;

// Applies one reported operation ("A key val num", "U key val num",
// "X key", "Z") to the model.
bool Apply(Model& model, const QByteArray& op)
{
    const QList<QByteArray> w = op.split(' ');
    if (w.value(0) == "A" && w.size() == 4) {
        model[w[1].toInt()] = Row{QString::fromUtf8(w[2]), w[3].toInt()};
        return true;
    }
    if (w.value(0) == "U" && w.size() == 4 && model.count(w[1].toInt())) {
        model[w[1].toInt()] = Row{QString::fromUtf8(w[2]), w[3].toInt()};
        return true;
    }
    if (w.value(0) == "X" && w.size() == 2 && model.count(w[1].toInt())) {
        model.erase(w[1].toInt());
        return true;
    }
    if (w.value(0) == "Z" && w.size() == 1) {
        model.clear();
        return true;
    }
    return false;
}

// The table as a model; checks its order on the way.
Model Read(db::Handle h)
{
    Model m;
    int last = -1;
    for (bool ok = db::MoveFirst(h); ok; ok = db::MoveNext(h)) {
        const int key = db::GetField(h, 0).toInt();
        const Row row{db::GetField(h, 1).toString(), int(db::GetField(h, 2).toDouble())};
        EXPECT_GE(row.num, last) << "out of order";
        last = row.num;
        EXPECT_EQ(m.count(key), 0u) << "key twice: " << key;
        m[key] = row;
    }
    return m;
}

TEST_F(StoreProcess, KillNineAtRandomMomentsLosesNoReportedCommit)
{
    {
        const db::Handle h = Create(QStringLiteral("Key long,Val string,Num double"));
        ASSERT_TRUE(db::SortTable(h, "2"));
        db::CloseDatabase(h);
    }
    QRandomGenerator rng(4242);
    Model model;
    // A fixed number of rounds, whatever the machine's speed, so every run
    // makes the same kills.
    constexpr int kRounds = 40;
    int pendingSeen = 0;
    int foldRounds = 0;
    for (int rounds = 0; rounds < kRounds; ++rounds) {
        SCOPED_TRACE(rounds);
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        QStringList env{"CH_STORE_PATH=" + Path(), "CH_STORE_SEED=" + QString::number(1000 + rounds),
                        "XDG_RUNTIME_DIR=" + dir_.path()};
        // Some rounds fold all the time, so kills land inside folds; others
        // close and reopen every few commits, leaving the journal behind
        // across many saves.
        if (rounds % 3 == 1) {
            env << "CH_STORE_FOLD=1500" << "CH_STORE_REOPEN=" + QString::number(5 + rounds % 7);
            ++foldRounds;
        } else if (rounds % 3 == 2) {
            env << "CH_STORE_REOPEN=" + QString::number(2 + rounds % 5);
        }
        const pid_t pid = SpawnChild("crash", env, fds[1]);
        ASSERT_GT(pid, 0);
        ::close(fds[1]);
        const int killAfter = int(rng.bounded(300));  // finished commits before the kill
        int done = 0;
        bool killed = false;
        QByteArray pending;
        QByteArray buffer;
        QList<QByteArray> lines;
        if (killAfter == 0) {
            ::usleep(rng.bounded(20000));
            ::kill(pid, SIGKILL);
            killed = true;
        }
        for (;;) {
            pollfd p{fds[0], POLLIN, 0};
            // Far above the longest pause between two commits on a loaded
            // machine.
            const int ready = ::poll(&p, 1, 120000);
            ASSERT_GT(ready, 0) << "the child went silent";
            char chunk[4096];
            const ssize_t n = ::read(fds[0], chunk, sizeof chunk);
            if (n <= 0) {
                break;  // the child is gone
            }
            buffer.append(chunk, int(n));
            int nl;
            while ((nl = buffer.indexOf('\n')) >= 0) {
                lines << buffer.left(nl);
                buffer.remove(0, nl + 1);
                if (lines.last() == "D" && ++done == killAfter && !killed) {
                    // A little later, somewhere inside the next commits.
                    ::usleep(rng.bounded(3000));
                    ::kill(pid, SIGKILL);
                    killed = true;
                }
            }
        }
        ::close(fds[0]);
        const int status = WaitChild(pid);
        ASSERT_EQ(status, 128 + SIGKILL) << "the child ended on its own";

        for (const QByteArray& line : lines) {
            if (line.startsWith("B ")) {
                ASSERT_TRUE(pending.isEmpty());
                pending = line.mid(2);
            } else if (line == "D") {
                ASSERT_TRUE(Apply(model, pending)) << pending.constData();
                pending.clear();
            }
        }
        // Alternate readers and writers for the check (a writer folds).
        const db::Handle h = Open(rounds % 3 == 0 ? db::ModeReadWrite : db::ModeRead);
        ASSERT_NE(h, 0) << "does not open: " << db::LastOpenError();
        const Model disk = Read(h);
        db::CloseDatabase(h);
        if (disk == model) {
            continue;
        }
        // The commit under way when the kill came may have finished unreported.
        ASSERT_FALSE(pending.isEmpty()) << "a reported commit is missing";
        Model ahead = model;
        ASSERT_TRUE(Apply(ahead, pending));
        ASSERT_TRUE(disk == ahead) << "the table is neither before nor after " << pending.constData();
        model = ahead;
        ++pendingSeen;
    }
    EXPECT_GT(foldRounds, 0);
    RecordProperty("unreported_commits_found", pendingSeen);
}

}  // namespace
}  // namespace storetest
