// The file system says no: a refused commit leaves the table as it was, in
// memory and on disk; a crash at any call leaves a file that opens with
// every commit that was reported done.
#include "store_test_util.h"

#include "fault_env.h"

#include <QDir>

#include <functional>

namespace storetest {
namespace {

class StoreFault : public StoreTest {
protected:
    void TearDown() override
    {
        db::SetStoreEnv(nullptr);
        StoreTest::TearDown();
    }
    // Reopens from disk after forgetting everything in memory.
    QStringList DiskSnapshot()
    {
        db::AbandonAllTablesForTest();
        db::SetStoreEnv(nullptr);
        const db::Handle r = Open(db::ModeRead);
        EXPECT_NE(r, 0) << db::LastOpenError();
        const QStringList s = r ? Snapshot(r) : QStringList{"<does not open>"};
        db::CloseDatabase(r);
        return s;
    }
    FaultEnv env_;
};

TEST_F(StoreFault, ARefusedJournalWriteChangesNothing)
{
    db::SetStoreEnv(&env_);
    const db::Handle h = Create(kPair);
    ASSERT_TRUE(db::SortTable(h, "0"));
    Add(h, {1, "a"});
    Add(h, {2, "b"});
    Add(h, {3, "c"});
    const QStringList before = Snapshot(h);

    // Each kind of commit, refused once.
    struct Step {
        const char* what;
        std::function<bool()> commit;
    };
    const Step steps[] = {
        {"add",
         [h] {
             db::AddNew(h);
             db::SetField(h, 0, 0);
             return db::UpdateRecord(h);
         }},
        {"edit that moves",
         [h] {
             db::FindFirst(h, 0, 1);
             db::EditRecord(h);
             db::SetField(h, 0, 9);
             return db::UpdateRecord(h);
         }},
        {"delete",
         [h] {
             db::FindFirst(h, 0, 2);
             return db::DeleteRecord(h);
         }},
        {"delete all", [h] { return db::DeleteAllRecords(h); }},
        {"sort", [h] { return db::SortTable(h, "1"); }},
        {"flag", [h] { return db::SetTableFlag(h, true); }},
        {"attributes",
         [h] {
             db::MoveFirst(h);
             return db::SetRecordAttributes(h, 0x80);
         }},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        env_.failNextWrite = ENOSPC;
        EXPECT_FALSE(s.commit());
        EXPECT_EQ(db::LastError(h), db::ErrIO);
        db::CancelUpdate(h);
        EXPECT_EQ(Snapshot(h), before);
        EXPECT_EQ(db::SortKeys(h), "0");
        EXPECT_FALSE(db::TableFlag(h));
    }
    // A refused add keeps its pending record; a second try lands it.
    db::AddNew(h);
    db::SetField(h, 0, 4);
    env_.failNextWrite = EIO;
    ASSERT_FALSE(db::UpdateRecord(h));
    ASSERT_TRUE(db::UpdateRecord(h));
    EXPECT_EQ(db::GetField(h, 0).toInt(), 4);
    const QStringList after = Snapshot(h);
    EXPECT_EQ(DiskSnapshot(), after);
}

TEST_F(StoreFault, ATornWriteOnAFullDiskIsCutOffOrOverwritten)
{
    db::SetStoreEnv(&env_);
    const db::Handle h = Create(kPair);
    Add(h, {1, "a"});
    // Part of the entry reaches the file, then the disk is full; the cut works.
    db::AddNew(h);
    db::SetField(h, 1, "lost");
    env_.failNextWrite = ENOSPC;
    env_.partialBytes = 10;
    EXPECT_FALSE(db::UpdateRecord(h));
    db::CancelUpdate(h);
    // Now even the cut fails: the next entry is written over the torn bytes.
    env_.failNextWrite = ENOSPC;
    env_.failNextTruncate = EIO;
    db::AddNew(h);
    db::SetField(h, 1, "a long text that is lost as well");
    EXPECT_FALSE(db::UpdateRecord(h));
    db::CancelUpdate(h);
    Add(h, {2, "b"});
    EXPECT_EQ(DiskSnapshot().size(), 2);
    const db::Handle r = Open(db::ModeRead);
    EXPECT_EQ(Rows(r), (QStringList{"1|a", "2|b"}));
}

TEST_F(StoreFault, AFailedFoldKeepsTheJournal)
{
    const db::Handle h = Create(kPair);
    Add(h, {1, "a"});
    Add(h, {2, "b"});
    const QByteArray file = ReadBytes(PdbFile());
    db::SetStoreEnv(&env_);
    for (int kind = 0; kind < 3; ++kind) {
        SCOPED_TRACE(kind);
        if (kind == 0) {
            env_.failNextRename = EIO;
        } else if (kind == 1) {
            env_.failNextSync = EIO;
        } else {
            env_.failNextWrite = ENOSPC;
        }
        EXPECT_FALSE(db::CheckpointDatabases());
        EXPECT_EQ(ReadBytes(PdbFile()), file);
        EXPECT_TRUE(QFile::exists(JournalFile()));
        EXPECT_FALSE(QFile::exists(PdbFile() + ".tmp"));
    }
    // The table carries on, and a failed fold on close loses nothing either.
    Add(h, {3, "c"});
    env_.failNextRename = EIO;
    db::CloseDatabase(h);
    EXPECT_TRUE(QFile::exists(JournalFile()));
    db::SetStoreEnv(nullptr);
    const db::Handle r = Open(db::ModeRead);
    EXPECT_EQ(Rows(r), (QStringList{"1|a", "2|b", "3|c"}));
    // A checkpoint writes the journal left behind into the file.
    EXPECT_TRUE(db::CheckpointDatabases());
    EXPECT_FALSE(QFile::exists(JournalFile()));
    EXPECT_FALSE(db::AddNew(r));  // the reading handle stays a reader
    db::CloseDatabase(r);
    QDir(dir_.path()).mkdir("copy");
    ASSERT_TRUE(QFile::copy(PdbFile(), dir_.filePath("copy/T.pdb")));
    const db::Handle c = db::OpenDatabase(dir_.filePath("copy/T"), db::ModeRead);
    EXPECT_EQ(Rows(c), (QStringList{"1|a", "2|b", "3|c"}));
}

TEST_F(StoreFault, CreationThatFailsLeavesNoFile)
{
    db::SetStoreEnv(&env_);
    env_.failNextWrite = ENOSPC;
    EXPECT_EQ(db::CreateDatabase(Path(), db::TypeDATA, db::CreatorSave), 0);
    EXPECT_EQ(db::LastOpenError(), db::ErrIO);
    EXPECT_FALSE(QFile::exists(PdbFile()));
    EXPECT_FALSE(QFile::exists(PdbFile() + ".tmp"));

    const db::Handle h = db::CreateDatabase(Path(), db::TypeDATA, db::CreatorSave);
    ASSERT_NE(h, 0);
    env_.failNextWrite = ENOSPC;
    EXPECT_FALSE(db::CreateTable(h, "T", kPair));
    EXPECT_EQ(db::LastError(h), db::ErrIO);
    EXPECT_EQ(db::SchemaString(h), QString());
    EXPECT_FALSE(db::AddNew(h));
    ASSERT_TRUE(db::CreateTable(h, "T", kPair));
    Add(h, {1, "a"});
    EXPECT_EQ(DiskSnapshot().size(), 1);
}

// Runs a mixed workload with the machine stopping after n file-system calls;
// returns false when the workload finished before the stop.
bool WorkloadUntilCrash(const QString& path, FaultEnv& env, long long n, QStringList& memory)
{
    db::SetFoldThreshold(700);  // folds happen in the middle of it
    const db::Handle h = db::OpenDatabase(path, db::ModeReadWrite);
    EXPECT_NE(h, 0);
    env.calls = 0;
    env.crashAfter = n;
    db::SetStoreEnv(&env);
    for (int i = 0; i < 40; ++i) {
        db::AddNew(h);
        db::SetField(h, 0, (i * 37) % 23);
        db::SetField(h, 1, QString("v%1").arg(i));
        db::UpdateRecord(h);
        if (i % 4 == 1 && db::FindFirst(h, 0, (i * 11) % 23)) {
            db::EditRecord(h);
            db::SetField(h, 0, i % 5);
            db::UpdateRecord(h);
        }
        if (i % 6 == 2 && db::MoveFirst(h)) {
            db::DeleteRecord(h);
        }
        if (i == 20) {
            db::SortTable(h, "Name");
            db::SetTableFlag(h, true);
        }
        if (i == 30) {
            db::MoveLast(h);
            db::SetRecordAttributes(h, 0x80);
            db::SortTable(h, "Key,Name");
        }
        if (i == 35) {
            db::DeleteAllRecords(h);
        }
    }
    memory = Snapshot(h);
    memory << "flag " + QString::number(db::TableFlag(h)) << "keys " + db::SortKeys(h);
    db::CloseDatabase(h);  // folds, or dies trying
    const bool finished = env.calls <= n;
    db::SetStoreEnv(nullptr);
    return !finished;
}

TEST_F(StoreFault, ACrashAtAnyFileSystemCallLosesNoFinishedCommit)
{
    const QString seed = dir_.filePath("seed.pdb");
    {
        const db::Handle h = Create(kPair);
        ASSERT_TRUE(db::SortTable(h, "0"));
        Add(h, {5, "five"});
        Add(h, {6, "six"});
        db::CloseDatabase(h);
        ASSERT_TRUE(db::CheckpointDatabases());
        ASSERT_TRUE(QFile::copy(PdbFile(), seed));
    }
    int crashes = 0;
    for (long long n = 0;; ++n) {
        SCOPED_TRACE(n);
        QFile::remove(PdbFile());
        QFile::remove(JournalFile());
        ASSERT_TRUE(QFile::copy(seed, PdbFile()));
        FaultEnv env;
        QStringList memory;
        const bool crashed = WorkloadUntilCrash(Path(), env, n, memory);
        // The store's memory after the failures is the state of the last
        // commit that succeeded; the disk must hold exactly that.
        const db::Handle r = Open(db::ModeRead);
        ASSERT_NE(r, 0) << db::LastOpenError();
        QStringList disk = Snapshot(r);
        disk << "flag " + QString::number(db::TableFlag(r)) << "keys " + db::SortKeys(r);
        db::CloseDatabase(r);
        ASSERT_EQ(disk, memory);
        db::AbandonAllTablesForTest();
        if (!crashed) {
            break;
        }
        ++crashes;
    }
    EXPECT_GT(crashes, 50);
}

TEST_F(StoreFault, ACrashWhileCreatingLeavesNoFileOrOneThatOpens)
{
    for (long long n = 0;; ++n) {
        SCOPED_TRACE(n);
        bool gone = false;
        db::DeleteDatabase(Path(), gone);
        ASSERT_TRUE(gone);
        FaultEnv env;
        env.crashAfter = n;
        db::SetStoreEnv(&env);
        const db::Handle h = db::CreateDatabase(Path(), db::TypeDATA, db::CreatorSave);
        const bool table = h != 0 && db::CreateTable(h, "T", kPair);
        const bool added = table && db::AddNew(h) && db::UpdateRecord(h);
        db::CloseDatabase(h);
        db::SetStoreEnv(nullptr);
        db::AbandonAllTablesForTest();
        if (QFile::exists(PdbFile())) {
            const db::Handle r = Open(db::ModeRead);
            ASSERT_NE(r, 0) << db::LastOpenError();
            if (table) {
                EXPECT_EQ(db::SchemaString(r), kPair);
            }
            if (added) {
                EXPECT_EQ(db::RecordCount(r), 1);
            }
            db::CloseDatabase(r);
        } else {
            EXPECT_EQ(h, 0);
        }
        if (env.calls <= n) {
            EXPECT_TRUE(added);
            break;
        }
    }
}

}  // namespace
}  // namespace storetest
