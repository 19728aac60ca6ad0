// A work refused for want of space is told apart from other failures, so
// that the program can say the disk is full.
#include "store_test_util.h"

#include "fault_env.h"
#include "platform/tablestore/disk_full.h"

#include <functional>

namespace storetest {
namespace {

class StoreDiskFull : public StoreTest {
protected:
    void TearDown() override
    {
        db::SetStoreEnv(nullptr);
        StoreTest::TearDown();
    }
    // A group over two tables, so that it goes through its marker.
    bool TwoTableGroup(db::Handle a, db::Handle b, int key)
    {
        db::BeginCommitGroup();
        Add(a, {key, "a"});
        Add(b, {key, "b"});
        return db::EndCommitGroup();
    }
    bool OneCommit(db::Handle h, int key)
    {
        return db::AddNew(h) && db::SetField(h, 0, key) && db::SetField(h, 1, "c") && db::UpdateRecord(h);
    }
    FaultEnv env_;
};

// Wherever the space runs out in a group (the marker, named before any
// part, is where a full disk refuses it first), the group fails and says
// why; a refusal of another kind does not claim a full disk.
TEST_F(StoreDiskFull, AGroupRefusedForWantOfSpaceSaysSo)
{
    db::SetStoreEnv(&env_);
    const db::Handle a = Create(kPair, "A");
    const db::Handle b = Create(kPair, "B");
    const struct {
        const char* what;
        const char* path;  // the file whose write fails; none: a sync fails
        int error;
        bool full;
    } cases[] = {
        {"marker written", ".chgroup", ENOSPC, true},
        {"first part's journal", "A.pdb.jnl", ENOSPC, true},
        {"second part's journal", "B.pdb.jnl", ENOSPC, true},
        {"over the quota", "B.pdb.jnl", EDQUOT, true},
        {"marker's folder synced", nullptr, ENOSPC, true},
        {"an I/O error", "A.pdb.jnl", EIO, false},
        {"an I/O error in a sync", nullptr, EIO, false},
    };
    int key = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A group that lands after the last case's refusal starts afresh.
        ASSERT_TRUE(TwoTableGroup(a, b, ++key));
        EXPECT_FALSE(db::WorkMetFullDisk());
        const QStringList aBefore = Snapshot(a);
        if (c.path != nullptr) {
            env_.failWritePath = c.path;
            env_.failNextWrite = c.error;
        } else {
            env_.failNextSync = c.error;
        }
        EXPECT_FALSE(TwoTableGroup(a, b, ++key));
        EXPECT_EQ(env_.failNextWrite + env_.failNextSync, 0) << "the fault was not reached";
        env_.failWritePath.clear();
        EXPECT_EQ(db::WorkMetFullDisk(), c.full);
        EXPECT_EQ(Snapshot(a), aBefore);
    }
}

// The answer is about the work last done: a failed commit outside a group
// says so until the next commit or group, which starts afresh.
TEST_F(StoreDiskFull, TheNextWorkStartsAfresh)
{
    db::SetStoreEnv(&env_);
    const db::Handle a = Create(kPair, "A");
    const db::Handle b = Create(kPair, "B");
    ASSERT_TRUE(OneCommit(a, 1));
    EXPECT_FALSE(db::WorkMetFullDisk());

    int key = 1;
    for (const bool nextIsGroup : {false, true}) {
        SCOPED_TRACE(nextIsGroup ? "a group next" : "a commit next");
        env_.failNextWrite = ENOSPC;
        EXPECT_FALSE(OneCommit(b, ++key));
        db::CancelUpdate(b);
        EXPECT_TRUE(db::WorkMetFullDisk());
        // Reading is no work: the answer stays.
        EXPECT_EQ(db::RecordCount(b), nextIsGroup ? 1 : 0);
        EXPECT_TRUE(db::WorkMetFullDisk());
        EXPECT_TRUE(nextIsGroup ? TwoTableGroup(a, b, ++key) : OneCommit(b, ++key));
        EXPECT_FALSE(db::WorkMetFullDisk());
    }
}

// A checkpoint is a work of its own: one that finds room forgets the full
// disk met before it, so that a later failure of another cause is not told
// as a full disk; one refused for want of space says so.
TEST_F(StoreDiskFull, ACheckpointIsAWorkOfItsOwn)
{
    db::SetStoreEnv(&env_);
    const db::Handle a = Create(kPair, "A");
    const struct {
        const char* what;
        std::function<bool()> checkpoint;
    } ways[] = {
        {"every table", [] { return db::CheckpointDatabases(); }},
        {"one table", [this] { return db::CheckpointDatabase(Path("A")); }},
    };
    int key = 0;
    for (const auto& way : ways) {
        SCOPED_TRACE(way.what);
        ASSERT_TRUE(OneCommit(a, ++key));  // a journal for the fold to fold
        env_.failNextWrite = ENOSPC;
        EXPECT_FALSE(OneCommit(a, ++key));
        db::CancelUpdate(a);
        ASSERT_TRUE(db::WorkMetFullDisk());

        const long long writes = env_.writes;
        EXPECT_TRUE(way.checkpoint());
        EXPECT_GT(env_.writes, writes) << "nothing was folded";
        EXPECT_FALSE(db::WorkMetFullDisk());
        // A failure of another cause, no work between.
        EXPECT_EQ(db::OpenDatabase(Path("Missing"), db::ModeRead), db::Handle(0));
        EXPECT_FALSE(db::WorkMetFullDisk());

        ASSERT_TRUE(OneCommit(a, ++key));
        env_.failNextWrite = ENOSPC;
        EXPECT_FALSE(way.checkpoint());
        EXPECT_EQ(env_.failNextWrite, 0) << "the fault was not reached";
        EXPECT_TRUE(db::WorkMetFullDisk());
        env_.failNextWrite = EIO;
        EXPECT_FALSE(way.checkpoint());
        EXPECT_FALSE(db::WorkMetFullDisk());
        ASSERT_TRUE(way.checkpoint());
    }
}

}  // namespace
}  // namespace storetest
