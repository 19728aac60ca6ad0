// Commit groups: many commits reach the journal as one entry, which a crash
// keeps whole or drops whole; a refused group leaves its table as before.
#include "store_test_util.h"

#include "fault_env.h"
#include "platform/tablestore/content_generation.h"
#include "platform/tablestore/group_abandon.h"
#include "platform/tablestore/journal.h"

#include <QDir>
#include <QFileInfo>
#include <QtEndian>

#include <csignal>
#include <functional>
#include <vector>

namespace storetest {
namespace {

class StoreCommitGroup : public StoreTest {
protected:
    void TearDown() override
    {
        db::SetStoreEnv(nullptr);
        StoreTest::TearDown();
    }
    // The table as its files alone hold it: copied away and opened there.
    QStringList FilesSnapshot(const QString& name = QStringLiteral("T"))
    {
        const QString copy = dir_.filePath("copy");
        QDir(copy).removeRecursively();
        QDir(dir_.path()).mkdir("copy");
        EXPECT_TRUE(QFile::copy(PdbFile(name), copy + "/" + name + ".pdb"));
        if (QFile::exists(JournalFile(name))) {
            EXPECT_TRUE(QFile::copy(JournalFile(name), copy + "/" + name + ".pdb.jnl"));
        }
        const db::Handle r = db::OpenDatabase(copy + "/" + name, db::ModeRead);
        EXPECT_NE(r, 0) << db::LastOpenError();
        const QStringList s = r ? Snapshot(r) : QStringList{"<does not open>"};
        db::CloseDatabase(r);
        return s;
    }
    qint64 JournalSize(const QString& name = QStringLiteral("T")) const
    {
        return QFileInfo(JournalFile(name)).size();
    }
    FaultEnv env_;
};

TEST_F(StoreCommitGroup, AGroupIsOneWriteAndEveryHandleSeesItAtOnce)
{
    db::SetStoreEnv(&env_);
    const db::Handle h = Create(kPair);
    ASSERT_TRUE(db::SortTable(h, "Key"));
    Add(h, {5, "five"});
    const db::Handle other = Open(db::ModeRead);
    const QStringList before = Snapshot(h);
    const qint64 journalBefore = JournalSize();
    env_.writes = 0;

    db::BeginCommitGroup();
    for (int i = 0; i < 200; ++i) {
        Add(h, {i, QString("n%1").arg(i)});
    }
    ASSERT_TRUE(db::FindFirst(h, 0, 7));
    ASSERT_TRUE(db::DeleteRecord(h));
    ASSERT_TRUE(db::FindFirst(h, 0, 9));
    ASSERT_TRUE(db::EditRecord(h));
    ASSERT_TRUE(db::SetField(h, 1, "nine"));
    ASSERT_TRUE(db::UpdateRecord(h));
    ASSERT_TRUE(db::SetTableFlag(h, true));
    // Nested groups change nothing: only the outermost end writes.
    db::BeginCommitGroup();
    Add(h, {500, "inner"});
    EXPECT_TRUE(db::EndCommitGroup());

    EXPECT_EQ(env_.writes, 0);
    EXPECT_EQ(JournalSize(), journalBefore);
    EXPECT_EQ(FilesSnapshot(), before);
    EXPECT_EQ(db::RecordCount(other), 201);
    ASSERT_TRUE(db::FindFirst(other, 0, 9));
    EXPECT_EQ(db::GetField(other, 1).toString(), "nine");
    const QStringList during = Snapshot(h);

    EXPECT_TRUE(db::EndCommitGroup());
    EXPECT_EQ(env_.writes, 1);
    EXPECT_GT(JournalSize(), journalBefore);
    EXPECT_EQ(FilesSnapshot(), during);
    // Replayed by a process that never saw it in memory.
    db::AbandonAllTablesForTest();
    db::SetStoreEnv(nullptr);
    const db::Handle r = Open(db::ModeRead);
    EXPECT_EQ(Snapshot(r), during);
    EXPECT_TRUE(db::TableFlag(r));
}

// Whether a linked group's marker is still there decides whether the group
// counted; a folder that cannot say fails the open, rather than dropping a
// group that counted long ago and every commit after it.
TEST_F(StoreCommitGroup, AMarkerThatCannotBeLookedUpFailsTheOpenAndLosesNoCommit)
{
    const db::Handle a = Create(kPair, "A");
    const db::Handle b = Create(kPair, "B");
    Add(a, {1, "before"});
    db::BeginCommitGroup();
    Add(a, {2, "group"});
    Add(b, {2, "group"});
    ASSERT_TRUE(db::EndCommitGroup());
    Add(a, {3, "after"});
    const QStringList whole = Snapshot(a);
    ASSERT_EQ(whole.size(), 3);
    db::AbandonAllTablesForTest();

    db::SetStoreEnv(&env_);
    env_.failStatPath = ".chgroup";
    for (const int mode : {db::ModeRead, db::ModeReadWrite}) {
        SCOPED_TRACE(mode);
        const db::Handle h = db::OpenDatabase(Path("A"), mode);
        EXPECT_EQ(h, 0) << Snapshot(h).join('|').toStdString();
        EXPECT_EQ(db::LastOpenError(), db::ErrIO);
        db::CloseDatabase(h);
        db::AbandonAllTablesForTest();
    }
    env_.failStatPath.clear();
    db::SetStoreEnv(nullptr);
    const db::Handle r = Open(db::ModeRead, "A");
    EXPECT_EQ(Snapshot(r), whole);
}

TEST_F(StoreCommitGroup, ARefusedGroupLeavesEveryTableAsBefore)
{
    db::SetStoreEnv(&env_);
    const db::Handle a = Create(kPair, "A");
    const db::Handle b = Create(kPair, "B");
    ASSERT_TRUE(db::SortTable(a, "Key"));
    for (int i = 0; i < 10; ++i) {
        Add(a, {i * 10, QString("a%1").arg(i)});
    }
    Add(b, {1, "b"});
    const QStringList aBefore = Snapshot(a);
    const db::Handle aReader = Open(db::ModeRead, "A");
    ASSERT_TRUE(db::FindFirst(aReader, 0, 50));  // stands on a record the group moves
    const qint32 readerOn = db::CurrentRecordID(aReader);

    struct Refusal {
        const char* what;
        long long partialBytes;
        int failTruncate;
    };
    // Refused outright; torn and cut off; torn and not even cut off.
    for (const Refusal& refusal : {Refusal{"refused", -1, 0}, Refusal{"torn", 30, 0},
                                   Refusal{"torn, uncut", 30, EIO}}) {
        SCOPED_TRACE(refusal.what);
        const QStringList bBefore = Snapshot(b);
        db::BeginCommitGroup();
        for (int i = 0; i < 20; ++i) {
            Add(a, {i * 10 + 5, "new"});  // A joins the group first, so its write is refused
        }
        ASSERT_TRUE(db::FindFirst(a, 0, 50));
        ASSERT_TRUE(db::EditRecord(a));
        ASSERT_TRUE(db::SetField(a, 0, 999));
        ASSERT_TRUE(db::UpdateRecord(a));
        Add(b, {2, "kept"});
        env_.failNextWrite = ENOSPC;
        env_.failWritePath = "A.pdb.jnl";
        env_.partialBytes = refusal.partialBytes;
        env_.failNextTruncate = refusal.failTruncate;
        EXPECT_FALSE(db::EndCommitGroup());
        env_.partialBytes = -1;
        env_.failNextTruncate = 0;

        EXPECT_EQ(Snapshot(a), aBefore);
        EXPECT_EQ(FilesSnapshot("A"), aBefore);
        EXPECT_EQ(db::CurrentRecordID(aReader), readerOn);
        EXPECT_EQ(db::GetField(aReader, 0).toInt(), 50);
        EXPECT_EQ(Snapshot(b), bBefore);
        EXPECT_EQ(FilesSnapshot("B"), bBefore);
    }
    // The table carries on, in and out of groups.
    Add(a, {1, "after"});
    db::BeginCommitGroup();
    Add(a, {2, "grouped"});
    EXPECT_TRUE(db::EndCommitGroup());
    EXPECT_EQ(db::RecordCount(a), 12);
    EXPECT_EQ(FilesSnapshot("A"), Snapshot(a));
    db::SetStoreEnv(nullptr);
    const QStringList aNow = Snapshot(a);
    db::AbandonAllTablesForTest();
    EXPECT_EQ(Snapshot(Open(db::ModeRead, "A")), aNow);
}

// A write refused within a group (a handle opened for reading, one that is
// closed) or the group abandoned on purpose, at any depth: nothing of it
// reaches memory or a file, a table left within it is released, one made
// within it never appears, and the tables carry on.
TEST_F(StoreCommitGroup, ASpoiledOrAbandonedGroupLeavesEveryTableAsBefore)
{
    const db::Handle a = Create(kPair, "A");
    Add(a, {1, "a"});
    const db::Handle b = Create(kPair, "B");
    Add(b, {1, "b"});
    db::CloseDatabase(b);
    const QStringList aBefore = Snapshot(a);
    const QStringList bBefore = FilesSnapshot("B");
    const db::Handle reader = Open(db::ModeRead, "A");

    struct Case {
        const char* what;
        std::function<void()> spoil;  // what goes wrong within the group
        bool abandoned;               // AbandonCommitGroup ends it
    };
    db::Handle closed = Open(db::ModeReadWrite, "A");
    db::CloseDatabase(closed);
    const Case cases[] = {
        {"a write through a reading handle", [&] { EXPECT_FALSE(db::AddNew(reader)); }, false},
        {"a write through a closed handle", [&] { EXPECT_FALSE(db::DeleteAllRecords(closed)); }, false},
        {"abandoned", [] {}, true},
        {"abandoned within a nested group",
         [] {
             db::BeginCommitGroup();
             db::AbandonCommitGroup();
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        db::BeginCommitGroup();
        Add(a, {2, "in the group"});
        const db::Handle bw = Open(db::ModeReadWrite, "B");
        Add(bw, {2, "in the group"});
        db::CloseDatabase(bw);  // B's last writer leaves within the group
        const db::Handle made = Create(kPair, "C");
        Add(made, {1, "c"});
        db::BeginCommitGroup();
        c.spoil();
        EXPECT_TRUE(db::EndCommitGroup()) << "an inner end writes nothing either way";
        if (c.abandoned) {
            db::AbandonCommitGroup();
        } else {
            EXPECT_FALSE(db::EndCommitGroup());
        }
        EXPECT_FALSE(db::LastCommitGroupCounted());
        EXPECT_EQ(Snapshot(a), aBefore);
        EXPECT_EQ(FilesSnapshot("A"), aBefore);
        EXPECT_EQ(db::RecordCount(reader), 1);
        EXPECT_EQ(FilesSnapshot("B"), bBefore);
        EXPECT_FALSE(QFile::exists(PdbFile("C")));
        EXPECT_FALSE(db::AddNew(made) && db::UpdateRecord(made)) << "a table the group made takes nothing more";
        db::CloseDatabase(made);
        EXPECT_FALSE(QFile::exists(PdbFile("C")));
        // B was released: it opens for writing and takes a commit.
        const db::Handle again = Open(db::ModeReadWrite, "B");
        ASSERT_NE(again, 0);
        EXPECT_EQ(Snapshot(again), bBefore);
        db::CloseDatabase(again);
    }
    // The next group is written whole.
    db::BeginCommitGroup();
    Add(a, {3, "next"});
    EXPECT_TRUE(db::EndCommitGroup());
    EXPECT_EQ(FilesSnapshot("A"), Snapshot(a));
    EXPECT_EQ(db::RecordCount(a), 2);
}

// A group that does not count leaves no table it made behind, also one
// whose last writer left within it and so was already written; a table it
// removed and made anew stays as it was made (the old file is gone either
// way). Handles still open on a removed table take nothing more.
TEST_F(StoreCommitGroup, TablesMadeInAGroupThatDoesNotCountAreRemoved)
{
    db::SetStoreEnv(&env_);
    const db::Handle a = Create(kPair, "A");
    Add(a, {1, "a"});
    const db::Handle b = Create(kPair, "B");
    Add(b, {1, "b"});
    db::CloseDatabase(Create(kPair, "D"));
    const QStringList aBefore = Snapshot(a);

    struct Case {
        const char* what;
        std::function<bool()> end;  // ends the group; whether it counted
    };
    const Case cases[] = {
        {"abandoned",
         [] {
             db::AbandonCommitGroup();
             return db::LastCommitGroupCounted();
         }},
        {"abandoned within a nested group",
         [] {
             db::BeginCommitGroup();
             db::AbandonCommitGroup();
             EXPECT_FALSE(db::EndCommitGroup());
             return db::LastCommitGroupCounted();
         }},
        {"its end refused by the disk",
         [this] {
             env_.failWritePath = "A.pdb.jnl";
             env_.failNextWrite = ENOSPC;
             EXPECT_FALSE(db::EndCommitGroup());
             env_.failWritePath.clear();
             return db::LastCommitGroupCounted();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const quint64 generation = db::ContentGeneration();
        db::BeginCommitGroup();
        Add(a, {2, "in the group"});
        Add(b, {2, "in the group"});
        const db::Handle written = Create(kPair, "U");
        Add(written, {1, "u"});
        db::CloseDatabase(written);
        ASSERT_TRUE(QFile::exists(PdbFile("U"))) << "written when its last writer left";
        const db::Handle open = Create(kPair, "V");
        Add(open, {1, "v"});
        const db::Handle reader = Open(db::ModeRead, "U");
        ASSERT_NE(reader, 0);
        bool removed = false;
        db::DeleteDatabase(Path("D"), removed);
        ASSERT_TRUE(removed);
        const db::Handle remade = Create(kPair, "D");
        Add(remade, {7, "remade"});
        db::CloseDatabase(remade);

        EXPECT_FALSE(c.end());
        EXPECT_GT(db::ContentGeneration(), generation);
        EXPECT_EQ(Snapshot(a), aBefore);
        EXPECT_EQ(FilesSnapshot("A"), aBefore);
        for (const char* name : {"U", "V"}) {
            EXPECT_FALSE(QFile::exists(PdbFile(name))) << name;
            EXPECT_FALSE(QFile::exists(JournalFile(name))) << name;
        }
        EXPECT_FALSE(db::AddNew(open) && db::UpdateRecord(open));
        EXPECT_FALSE(db::AddNew(reader));
        db::CloseDatabase(open);
        db::CloseDatabase(reader);
        EXPECT_EQ(Open(db::ModeRead, "U"), 0);
        EXPECT_EQ(db::LastOpenError(), db::ErrNoFile);
        EXPECT_TRUE(QFile::exists(PdbFile("D"))) << "made again after its removal: kept";
        // The names are free again, for this process and the next group.
        db::BeginCommitGroup();
        const db::Handle again = Create(kPair, "U");
        ASSERT_NE(again, 0);
        Add(again, {3, "kept"});
        db::CloseDatabase(again);
        EXPECT_TRUE(db::EndCommitGroup());
        EXPECT_EQ(FilesSnapshot("U").size(), 1);
        bool gone = false;
        db::DeleteDatabase(Path("U"), gone);
        ASSERT_TRUE(gone);
    }
}

// A table made in the group that cannot be written at its end takes the
// whole group with it: the tables it changed keep their files as before,
// the tables it made (also one written already) are gone, and the group is
// reported as not counted.
TEST_F(StoreCommitGroup, ATableMadeInAGroupThatCannotBeWrittenDropsTheWholeGroup)
{
    db::SetStoreEnv(&env_);
    const db::Handle a = Create(kPair, "A");
    Add(a, {1, "a"});
    const db::Handle b = Create(kPair, "B");
    Add(b, {1, "b"});
    const QStringList aBefore = FilesSnapshot("A");
    const QStringList bBefore = FilesSnapshot("B");
    db::BeginCommitGroup();
    Add(a, {2, "in the group"});
    Add(b, {2, "in the group"});
    const db::Handle first = Create(kPair, "V");
    Add(first, {1, "v"});
    const db::Handle second = Create(kPair, "W");
    Add(second, {1, "w"});
    env_.failWritePath = "W.pdb.tmp";
    env_.failNextWrite = ENOSPC;
    EXPECT_FALSE(db::EndCommitGroup());
    env_.failWritePath.clear();
    EXPECT_FALSE(db::LastCommitGroupCounted());
    EXPECT_EQ(FilesSnapshot("A"), aBefore);
    EXPECT_EQ(FilesSnapshot("B"), bBefore);
    EXPECT_EQ(Snapshot(a), aBefore);
    EXPECT_FALSE(QFile::exists(PdbFile("V")));
    EXPECT_FALSE(QFile::exists(PdbFile("W")));
    for (const db::Handle h : {a, b, first, second}) {
        db::CloseDatabase(h);
    }
}

TEST_F(StoreCommitGroup, ClosingOrCheckpointingInsideAGroupWaitsForItsEnd)
{
    const db::Handle h = Create(kPair);
    Add(h, {1, "a"});
    db::BeginCommitGroup();
    Add(h, {2, "b"});
    db::CloseDatabase(h);  // the last writer: its part still waits for the end
    EXPECT_EQ(FilesSnapshot().size(), 1);
    // The lock stays until then: no other process can slip in between.
    const QStringList env{"CH_STORE_PATH=" + Path(), "XDG_RUNTIME_DIR=" + dir_.path()};
    EXPECT_EQ(WaitChild(SpawnChild("lock", env)), 100 - db::ErrLocked);

    const db::Handle w = Open();
    Add(w, {3, "c"});
    EXPECT_FALSE(db::CheckpointDatabases());
    EXPECT_EQ(FilesSnapshot().size(), 1);
    Add(w, {4, "d"});
    EXPECT_TRUE(db::EndCommitGroup());
    EXPECT_EQ(FilesSnapshot(), Snapshot(w));
    EXPECT_EQ(db::RecordCount(w), 4);
    EXPECT_TRUE(db::CheckpointDatabases());
    db::CloseDatabase(w);
    EXPECT_EQ(WaitChild(SpawnChild("lock", env)), 0);
}

TEST_F(StoreCommitGroup, FilesMadeAndRemovedInAGroupShareOneFolderSync)
{
    db::SetStoreEnv(&env_);
    for (const char* name : {"A", "B", "C"}) {
        db::CloseDatabase(Create(kPair, name));
    }
    env_.folderSyncs = 0;
    db::BeginCommitGroup();
    for (const char* name : {"A", "B", "C"}) {
        bool deleted = false;
        db::DeleteDatabase(Path(name), deleted);
        EXPECT_TRUE(deleted);
        EXPECT_FALSE(QFile::exists(PdbFile(name)));
    }
    const db::Handle d = db::CreateDatabase(Path("D"), db::TypeDATA, db::CreatorSave);
    ASSERT_NE(d, 0);
    EXPECT_EQ(env_.folderSyncs, 0);
    EXPECT_TRUE(db::EndCommitGroup());
    // The group's marker made, the names durable before it goes, and gone.
    EXPECT_EQ(env_.folderSyncs, 3);
    // Outside a group each one syncs at once.
    bool deleted = false;
    db::CloseDatabase(d);
    env_.folderSyncs = 0;
    db::DeleteDatabase(Path("D"), deleted);
    EXPECT_TRUE(deleted);
    EXPECT_EQ(env_.folderSyncs, 1);
}

// What a stop left of ChangeAndMakeInAGroup in folder, as a process with
// nothing in memory finds it: the whole group, or none of it and no table
// P, whose name is free for a new table.
void ExpectWholeGroupOrNone(const QString& folder, bool openForWriting, bool& counted)
{
    db::AbandonAllTablesForTest();
    const db::Handle a = db::OpenDatabase(folder + "/A", db::ModeRead);
    ASSERT_NE(a, 0) << db::LastOpenError();
    const QStringList aRows = Rows(a);
    db::CloseDatabase(a);
    counted = aRows == kGroupAAfter;
    ASSERT_TRUE(counted || aRows == kGroupABefore) << aRows.join(", ").toStdString();
    const db::Handle p = db::OpenDatabase(folder + "/P", openForWriting ? db::ModeReadWrite : db::ModeRead);
    if (counted) {
        ASSERT_NE(p, 0) << db::LastOpenError();
        EXPECT_EQ(Rows(p), kGroupPAfter);
        db::CloseDatabase(p);
    } else {
        EXPECT_EQ(p, 0);
        EXPECT_EQ(db::LastOpenError(), db::ErrNoFile);
        const db::Handle again = db::CreateDatabase(folder + "/P", db::TypeDATA, db::CreatorSave);
        EXPECT_NE(again, 0) << db::LastOpenError();
        db::CloseDatabase(again);
    }
    db::AbandonAllTablesForTest();
}

// A folder "name" in the test's folder holding table A as the group finds it.
QString GroupSeed(const QString& root, const QString& name)
{
    const QString folder = root + "/" + name;
    QDir(folder).removeRecursively();
    QDir(root).mkdir(name);
    return folder;
}

class StoreCommitGroupStops : public StoreCommitGroup {
protected:
    void SetUp() override
    {
        StoreCommitGroup::SetUp();
        const QString seed = GroupSeed(dir_.path(), "seed");
        const db::Handle a = db::CreateDatabase(seed + "/A", db::TypeDATA, db::CreatorSave);
        ASSERT_TRUE(db::CreateTable(a, "A", kPair));
        Add(a, {1, "a"});
        db::CloseDatabase(a);
        ASSERT_TRUE(db::CheckpointDatabases());
        db::AbandonAllTablesForTest();
    }
    // A fresh copy of the seed for one run.
    QString Run()
    {
        const QString run = GroupSeed(dir_.path(), "run");
        EXPECT_TRUE(QFile::copy(dir_.filePath("seed/A.pdb"), run + "/A.pdb"));
        return run;
    }
};

TEST_F(StoreCommitGroupStops, AStopAtAnyCallOfAGroupThatMakesATableLeavesAllOfItOrNone)
{
    int stops = 0;
    int countedStops = 0;
    for (long long n = 0;; ++n) {
        SCOPED_TRACE(n);
        ASSERT_LT(n, 1000);
        const QString run = Run();
        FaultEnv env;
        env.crashAfter = n;
        db::SetStoreEnv(&env);
        const bool ended = ChangeAndMakeInAGroup(run);
        const bool stopped = env.calls > n;
        db::SetStoreEnv(nullptr);
        bool counted = false;
        ExpectWholeGroupOrNone(run, n % 2 == 1, counted);
        if (!stopped) {
            EXPECT_TRUE(ended);
            EXPECT_TRUE(counted);
            break;
        }
        ++stops;
        countedStops += counted ? 1 : 0;
    }
    EXPECT_GT(stops, 20);
    EXPECT_GT(countedStops, 0) << "a stop after the marker went keeps the group";
}

// A group over A and B that writes its parts as pieces as it goes, stopped
// at every call (every call from there fails, as at a crash), and then
// its marker removed by hand before the folder is opened again: the
// folder's sweep sets back a table whose part counted while another's
// never ended (its journal kept whole in the set-aside folder), so A and
// B read both as before or both as after.
TEST_F(StoreCommitGroupStops, AGroupCutShortWhoseMarkerWasRemovedReadsAsBeforeInEveryTable)
{
    const auto rows = [](const QString& path) {
        const db::Handle h = db::OpenDatabase(path, db::ModeRead);
        const QStringList out = h != 0 ? Rows(h) : QStringList{"<does not open>"};
        db::CloseDatabase(h);
        return out;
    };
    int torn = 0;
    for (long long n = 0;; ++n) {
        SCOPED_TRACE(n);
        ASSERT_LT(n, 1000);
        const QString run = Run();
        EXPECT_TRUE(QFile::copy(run + "/A.pdb", run + "/B.pdb"));
        FaultEnv env;
        env.crashAfter = n;
        db::SetStoreEnv(&env);
        db::SetGroupHeldLimit(1);
        db::BeginCommitGroup();
        const db::Handle a = db::OpenDatabase(run + "/A", db::ModeReadWrite);
        const db::Handle b = db::OpenDatabase(run + "/B", db::ModeReadWrite);
        // Refused once the stop came: nothing is asserted of the writes.
        const auto put = [](db::Handle h, int key) {
            return db::AddNew(h) && db::SetField(h, 0, key) && db::SetField(h, 1, "in") && db::UpdateRecord(h);
        };
        for (int key = 2; key <= 3; ++key) {
            put(a, key);
            put(b, key);
        }
        db::CloseDatabase(a);
        db::CloseDatabase(b);
        const bool ended = db::EndCommitGroup();
        const bool stopped = env.calls > n;
        db::SetGroupHeldLimit(0);
        db::SetStoreEnv(nullptr);
        db::AbandonAllTablesForTest();
        for (const QString& marker : QDir(run).entryList({"pending-*"}, QDir::Files)) {
            QFile::remove(run + "/" + marker);
        }
        const QStringList setAside = db::RemoveDeadGroupLeftovers(run);
        db::AbandonAllTablesForTest();
        const QStringList aRows = rows(run + "/A");
        EXPECT_TRUE(aRows == kGroupABefore || aRows == kGroupAAfter) << aRows.join(", ").toStdString();
        EXPECT_EQ(rows(run + "/B"), aRows);
        for (const QString& name : setAside) {
            EXPECT_TRUE(QFile::exists(run + "/set-aside/" + name)) << name.toStdString();
        }
        torn += setAside.isEmpty() ? 0 : 1;
        if (!stopped) {
            EXPECT_TRUE(ended);
            EXPECT_EQ(aRows, kGroupAAfter);
            break;
        }
    }
    EXPECT_GT(torn, 0) << "a stop fell between the ends of the two parts";
}

// The folder opened again after a kill within ChangeAndMakeInAGroup: the
// sweep takes away the file of P the group wrote before it counted and P's
// lock file, and keeps A and its lock file; a group that counted keeps P.
// left and lockLeft count the kills that left P's file, and its lock file.
void ExpectSweptOfWhatNeverCounted(const QString& run, int& left, int& lockLeft)
{
    const auto names = [&run](const QString& pattern) {
        return QDir(run).entryList({pattern}, QDir::Files | QDir::Hidden, QDir::Name);
    };
    db::AbandonAllTablesForTest();
    const bool pWritten = QFile::exists(run + "/P.pdb");
    const bool pLocked = QFile::exists(run + "/P.pdb.lock");
    const bool aLocked = QFile::exists(run + "/A.pdb.lock");
    const db::Handle probe = db::OpenDatabase(run + "/P", db::ModeRead);
    const bool counted = probe != 0;
    db::CloseDatabase(probe);
    db::AbandonAllTablesForTest();
    // Read before the sweep, as a start's look at the folder reads it: a
    // table kept only in memory here holds nothing of the dead group.
    db::CloseDatabase(db::OpenDatabase(run + "/A", db::ModeRead));

    db::RemoveDeadGroupLeftovers(run);
    EXPECT_EQ(QFile::exists(run + "/A.pdb.lock"), aLocked) << "the lock file of a table that is there stays";
    // The dead group is settled: its marker and the marker's lock go (A's
    // part cut off its journal first, which ExpectWholeGroupOrNone holds).
    EXPECT_TRUE(names("pending-*").isEmpty()) << names("pending-*").join(", ").toStdString();
    if (counted) {
        EXPECT_EQ(names("P.*"), (QStringList{"P.pdb", "P.pdb.lock"}));
    } else {
        EXPECT_TRUE(names("P.*").isEmpty()) << names("P.*").join(", ").toStdString();
        left += pWritten ? 1 : 0;
        lockLeft += pLocked ? 1 : 0;
    }
}

// Every other kill is followed by the sweep of a folder opened again
// (RemoveDeadGroupLeftovers); the others leave P to the writer that finds
// it (ExpectWholeGroupOrNone opens it for writing then).
TEST_F(StoreCommitGroupStops, AKillNineAtAnyCallOfAGroupThatMakesATableLeavesAllOfItOrNone)
{
    int kills = 0;
    int left = 0;
    int lockLeft = 0;
    for (long long n = 1;; ++n) {
        SCOPED_TRACE(n);
        ASSERT_LT(n, 1000);
        const QString run = Run();
        const int status = WaitChild(SpawnChild(
            "group-kill", {"CH_STORE_PATH=" + run, "CH_STORE_KILL_AT=" + QString::number(n),
                           "XDG_RUNTIME_DIR=" + dir_.path()}));
        if (n % 2 == 1) {
            ExpectSweptOfWhatNeverCounted(run, left, lockLeft);
        }
        bool counted = false;
        ExpectWholeGroupOrNone(run, n % 2 == 0, counted);
        if (status == 0) {
            EXPECT_TRUE(counted);
            break;
        }
        ASSERT_EQ(status, 128 + SIGKILL);
        ++kills;
    }
    EXPECT_GT(kills, 20);
    EXPECT_GT(left, 0) << "some kill left the written file of a group that never counted";
    EXPECT_GT(lockLeft, left) << "and some only the table's lock file";
}

// The sweep leaves the files of a group still going on in this process,
// and of tables held open here.
TEST_F(StoreCommitGroup, TheSweepLeavesAGroupGoingOnAndTheTablesHeldHere)
{
    db::BeginCommitGroup();
    const db::Handle m = Create(kPair, "M");
    Add(m, {1, "m"});
    db::CloseDatabase(m);  // written, naming the group's marker
    const db::Handle n = Create(kPair, "N");  // not yet written
    ASSERT_TRUE(QFile::exists(PdbFile("M")));
    db::RemoveDeadGroupLeftovers(dir_.path());
    EXPECT_TRUE(QFile::exists(PdbFile("M")));
    EXPECT_TRUE(QFile::exists(PdbFile("M") + ".lock"));
    EXPECT_TRUE(QFile::exists(PdbFile("N") + ".lock"));
    Add(n, {2, "n"});
    db::CloseDatabase(n);
    ASSERT_TRUE(db::EndCommitGroup());
    db::AbandonAllTablesForTest();
    for (const QString& name : {QStringLiteral("M"), QStringLiteral("N")}) {
        const db::Handle h = db::OpenDatabase(Path(name), db::ModeRead);
        ASSERT_NE(h, 0) << name.toStdString() << " " << db::LastOpenError();
        EXPECT_EQ(Rows(h).size(), 1);
        db::CloseDatabase(h);
    }
}

// Tables made in a group and closed before its end are written then, so a
// rebuild need not hold them all; until the group counts they are no
// tables to another process, yet this one opens them again as usual.
TEST_F(StoreCommitGroup, ATableMadeInAGroupIsOnlyThereWhenTheGroupCounts)
{
    constexpr int kTables = 70;  // more than the images kept in memory
    const auto markers = [this] { return QDir(dir_.path()).entryList({"pending-*.chgroup"}, QDir::Files); };
    for (const bool abandon : {false, true}) {
        SCOPED_TRACE(abandon);
        db::BeginCommitGroup();
        for (int i = 0; i < kTables; ++i) {
            const db::Handle h = Create(kPair, QString("M%1").arg(i));
            Add(h, {i, "m"});
            db::CloseDatabase(h);
        }
        ASSERT_TRUE(QFile::exists(PdbFile("M0")));
        const db::Handle r = Open(db::ModeRead, "M0");
        ASSERT_NE(r, 0) << db::LastOpenError();
        EXPECT_EQ(Rows(r), QStringList{"0|m"});
        const db::Handle w = Open(db::ModeReadWrite, "M0");
        ASSERT_NE(w, 0) << db::LastOpenError();
        Add(w, {100, "again"});
        db::CloseDatabase(w);
        EXPECT_EQ(Rows(r), (QStringList{"0|m", "100|again"}));
        db::CloseDatabase(r);
        const QStringList childEnv{"CH_STORE_PATH=" + Path("M1"), "XDG_RUNTIME_DIR=" + dir_.path()};
        EXPECT_EQ(WaitChild(SpawnChild("read", childEnv)), 100 - db::ErrNoFile);
        // A writer elsewhere finds no table either, and leaves the file to
        // the group that is still going on.
        EXPECT_EQ(WaitChild(SpawnChild("lock", childEnv)), 100 - db::ErrNoFile);
        EXPECT_TRUE(QFile::exists(PdbFile("M1")));
        EXPECT_EQ(markers().size(), 1);

        if (abandon) {
            db::AbandonCommitGroup();
            for (int i = 0; i < kTables; ++i) {
                EXPECT_FALSE(QFile::exists(PdbFile(QString("M%1").arg(i)))) << i;
                // Nor their lock files: nothing of the group is left.
                EXPECT_FALSE(QFile::exists(PdbFile(QString("M%1").arg(i)) + ".lock")) << i;
            }
            EXPECT_EQ(Open(db::ModeRead, "M0"), 0);
            EXPECT_EQ(db::LastOpenError(), db::ErrNoFile);
        } else {
            EXPECT_TRUE(db::EndCommitGroup());
            EXPECT_EQ(WaitChild(SpawnChild("read", childEnv)), 10 + 1);
            db::AbandonAllTablesForTest();
            const db::Handle again = Open(db::ModeRead, "M0");
            ASSERT_NE(again, 0) << db::LastOpenError();
            EXPECT_EQ(Rows(again), (QStringList{"0|m", "100|again"}));
            db::CloseDatabase(again);
            for (int i = 0; i < kTables; ++i) {
                bool deleted = false;
                db::DeleteDatabase(Path(QString("M%1").arg(i)), deleted);
                EXPECT_TRUE(deleted) << i;
            }
        }
        EXPECT_TRUE(markers().isEmpty());
        EXPECT_TRUE(QDir(dir_.path()).entryList({"pending-*"}, QDir::Files).isEmpty());
    }
}

TEST_F(StoreCommitGroup, ATableCreatedInAGroupIsWrittenOnceAtItsEnd)
{
    db::SetStoreEnv(&env_);
    db::BeginCommitGroup();
    const db::Handle h = Create(kPair);
    ASSERT_TRUE(db::SortTable(h, "Key"));
    Add(h, {2, "b"});
    Add(h, {1, "a"});
    EXPECT_FALSE(QFile::exists(PdbFile()));
    EXPECT_EQ(env_.fileSyncs, 0);
    EXPECT_TRUE(db::EndCommitGroup());
    EXPECT_EQ(env_.fileSyncs, 1);
    EXPECT_FALSE(QFile::exists(JournalFile()));
    EXPECT_EQ(FilesSnapshot(), Snapshot(h));
    EXPECT_EQ(Rows(h), (QStringList{"1|a", "2|b"}));
    // The table goes on as any other.
    Add(h, {3, "c"});
    db::CloseDatabase(h);
    EXPECT_EQ(FilesSnapshot().size(), 3);

    // Its last writer leaving writes it before the group ends.
    db::BeginCommitGroup();
    const db::Handle u = Create(kPair, "U");
    Add(u, {1, "u"});
    db::CloseDatabase(u);
    EXPECT_EQ(FilesSnapshot("U").size(), 1);
    EXPECT_TRUE(db::EndCommitGroup());

    // A first write the disk refuses leaves no file behind, and the table
    // takes no further commits.
    db::BeginCommitGroup();
    const db::Handle v = Create(kPair, "V");
    Add(v, {1, "v"});
    env_.failNextSync = EIO;
    EXPECT_FALSE(db::EndCommitGroup());
    EXPECT_FALSE(QFile::exists(PdbFile("V")));
    EXPECT_FALSE(QFile::exists(PdbFile("V") + ".tmp"));
    EXPECT_FALSE(db::AddNew(v) && db::UpdateRecord(v));
    db::CloseDatabase(v);
    EXPECT_FALSE(QFile::exists(PdbFile("V")));
    EXPECT_EQ(Open(db::ModeRead, "V"), 0);
    EXPECT_EQ(db::LastOpenError(), db::ErrNoFile);
}

// Group after group, with the machine stopping after n file-system calls.
// snapshots receives the table after each group that ended well.
bool GroupsUntilCrash(const QString& path, FaultEnv& env, long long n, QList<QStringList>& snapshots,
                      QStringList& attempted)
{
    db::SetFoldThreshold(2000);  // folds happen between groups
    const db::Handle h = db::OpenDatabase(path, db::ModeReadWrite);
    EXPECT_NE(h, 0);
    snapshots = {Snapshot(h)};
    env.calls = 0;
    env.crashAfter = n;
    db::SetStoreEnv(&env);
    for (int g = 0; g < 8; ++g) {
        db::BeginCommitGroup();
        for (int i = 0; i < 6; ++i) {
            db::AddNew(h);
            db::SetField(h, 0, (g * 7 + i * 5) % 17);
            db::SetField(h, 1, QString("g%1i%2").arg(g).arg(i));
            db::UpdateRecord(h);
        }
        if (db::FindFirst(h, 0, g % 17)) {
            db::DeleteRecord(h);
        }
        if (g == 4) {
            db::SortTable(h, "Name");
        }
        attempted = Snapshot(h);
        if (!db::EndCommitGroup()) {
            break;
        }
        snapshots << Snapshot(h);
    }
    db::CloseDatabase(h);
    const bool finished = env.calls <= n;
    db::SetStoreEnv(nullptr);
    return !finished;
}

TEST_F(StoreCommitGroup, ACrashKeepsEachGroupWholeOrNotAtAll)
{
    const QString seed = dir_.filePath("seed.pdb");
    {
        const db::Handle h = Create(kPair);
        ASSERT_TRUE(db::SortTable(h, "0"));
        Add(h, {3, "three"});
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
        QList<QStringList> ended;
        QStringList attempted;
        const bool crashed = GroupsUntilCrash(Path(), env, n, ended, attempted);
        db::AbandonAllTablesForTest();
        const db::Handle r = Open(db::ModeRead);
        ASSERT_NE(r, 0) << db::LastOpenError();
        const QStringList disk = Snapshot(r);
        db::CloseDatabase(r);
        db::AbandonAllTablesForTest();
        // Every group reported done is there, and the one that was being
        // written is there whole or not at all.
        EXPECT_TRUE(disk == ended.last() || disk == attempted) << disk.join(", ").toStdString();
        if (!crashed) {
            EXPECT_EQ(disk, ended.last());
            EXPECT_EQ(ended.size(), 9);
            break;
        }
        ++crashes;
    }
    EXPECT_GT(crashes, 15);
}

std::string Entry(db::JournalOp op, const std::string& payload)
{
    return JournalEntryBytes(int(op), payload);
}

std::string U32(quint32 v)
{
    return LittleEndian32(v);
}

TEST_F(StoreCommitGroup, AGroupThatDoesNotApplyIsDroppedWhole)
{
    db::CloseDatabase(Create(kPair));
    ASSERT_TRUE(db::CheckpointDatabases());  // the table itself into the file
    const qint32 first = Add(Open(), {1, "a"});
    db::AbandonAllTablesForTest();
    // The journal holds one put; its payload (id, attributes, record) is
    // the model for the crafted ones.
    const QByteArray journal = ReadBytes(JournalFile());
    std::string put(journal.constData() + db::kJournalHeaderSize + db::kJournalEntryHeaderSize + 1,
                    size_t(journal.size()) - db::kJournalHeaderSize - db::kJournalEntryHeaderSize - 1);
    ASSERT_EQ(qFromLittleEndian<quint32>(put.data()), quint32(first));
    const std::string secondPut = U32(quint32(first + 1)) + put.substr(4);

    struct Case {
        const char* what;
        std::string inner;
        int records;
    };
    const Case cases[] = {
        {"applies", Entry(db::JournalOp::Put, secondPut) + Entry(db::JournalOp::Delete, U32(quint32(first))), 1},
        {"a delete of no record",
         Entry(db::JournalOp::Put, secondPut) + Entry(db::JournalOp::Delete, U32(999)), 1},
        {"a group inside", Entry(db::JournalOp::Put, secondPut) + Entry(db::JournalOp::Group, ""), 1},
        {"a second table",
         Entry(db::JournalOp::Put, secondPut) +
             Entry(db::JournalOp::CreateTable, U32(1) + std::string("T\0K\0 \0l\0o\0n\0g\0", 14)),
         1},
        {"a torn inner entry", Entry(db::JournalOp::Put, secondPut) + std::string("\x05\0\0", 3), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string crafted(journal.constData(), size_t(journal.size()));
        crafted += Entry(db::JournalOp::Group, c.inner);
        WriteBytes(JournalFile(), QByteArray::fromStdString(crafted));
        const db::Handle r = Open(db::ModeRead);
        ASSERT_NE(r, 0) << db::LastOpenError();
        ASSERT_EQ(db::RecordCount(r), c.records);
        const bool applied = std::string(c.what) == "applies";
        EXPECT_EQ(db::CurrentRecordID(r), applied ? first + 1 : first);
        db::CloseDatabase(r);
        db::AbandonAllTablesForTest();
    }
}

TEST_F(StoreCommitGroup, NothingOfAnUnfinishedGroupReachesAFile)
{
    // A crash leaves a journal past the fold threshold behind; the next
    // process's group must not fold the table before the group ends.
    db::SetFoldThreshold(600);
    const db::Handle h = Create(kPair);
    for (int i = 0; i < 20; ++i) {
        Add(h, {i, QString("before%1").arg(i)});
    }
    db::SetFoldThreshold(1 << 20);
    for (int i = 20; i < 40; ++i) {
        Add(h, {i, QString("left in the journal %1").arg(i)});
    }
    const QStringList before = Snapshot(h);
    db::AbandonAllTablesForTest();
    db::SetFoldThreshold(600);
    const db::Handle w = Open();
    db::BeginCommitGroup();
    Add(w, {100, "first of the group"});
    Add(w, {101, "second of the group"});
    EXPECT_EQ(FilesSnapshot(), before);
    db::AbandonAllTablesForTest();  // the process dies inside the group
    EXPECT_EQ(Snapshot(Open(db::ModeRead)), before);
}

TEST_F(StoreCommitGroup, ATableClosedAndOpenedAgainInAGroupIsWrittenOnce)
{
    // A save that opens a table under handles of its own writes it once, at
    // the group's end, whether or not another handle keeps it open.
    db::SetStoreEnv(&env_);
    db::CloseDatabase(Create(kPair, "Bank"));
    const db::Handle card = Create(kPair, "Card");
    for (const bool heldElsewhere : {false, true}) {
        SCOPED_TRACE(heldElsewhere);
        const db::Handle keeper = heldElsewhere ? Open(db::ModeReadWrite, "Bank") : 0;
        const qint64 bankBefore = JournalSize("Bank");
        env_.writes = 0;
        db::BeginCommitGroup();
        Add(card, {1, "charge"});
        for (int i = 0; i < 3; ++i) {
            const db::Handle bank = Open(db::ModeReadWrite, "Bank");
            Add(bank, {i, "billing"});
            db::CloseDatabase(bank);
        }
        EXPECT_EQ(JournalSize("Bank"), bankBefore);
        EXPECT_EQ(env_.writes, 0);
        EXPECT_TRUE(db::EndCommitGroup());
        // The marker, and per table its part as a piece and the entry that
        // ends it (a torn end shows by a run that never ended).
        EXPECT_EQ(env_.writes, 5);
        EXPECT_GT(JournalSize("Bank"), bankBefore);
        db::CloseDatabase(keeper);
    }
}

TEST_F(StoreCommitGroup, AGroupThatCouldNotBeMadeDurableIsNotReportedDone)
{
    db::SetStoreEnv(&env_);
    for (const char* name : {"Card", "Bank"}) {
        const db::Handle h = Create(kPair, name);
        Add(h, {1, name});
        db::CloseDatabase(h);  // the save ends: its journal is named durably
    }
    // The group's only folder syncs are then the marker's, made and removed.
    const db::Handle card = Open(db::ModeReadWrite, "Card");
    const db::Handle bank = Open(db::ModeReadWrite, "Bank");
    env_.folderSyncs = 0;
    env_.failFolderSyncNumber = 2;
    db::BeginCommitGroup();
    Add(card, {2, "charge"});
    Add(bank, {2, "billing"});
    EXPECT_FALSE(db::EndCommitGroup());
    EXPECT_EQ(env_.folderSyncs, 2);
    // It counts, here and for the files: only its durability is in doubt.
    EXPECT_TRUE(db::LastCommitGroupCounted());
    EXPECT_EQ(db::RecordCount(card), 2);
    EXPECT_EQ(FilesSnapshot("Card"), Snapshot(card));
    EXPECT_EQ(FilesSnapshot("Bank"), Snapshot(bank));
    // A group whose syncs all go through is done.
    env_.failFolderSyncNumber = 0;
    db::BeginCommitGroup();
    Add(card, {3, "charge"});
    Add(bank, {3, "billing"});
    EXPECT_TRUE(db::EndCommitGroup());
}

// A group of many commits over two tables, with a few hundred bytes of them
// allowed in memory: the rest reach the journals as they go, as pieces.
class StoreLargeGroup : public StoreCommitGroup {
protected:
    static constexpr int kRows = 120;
    static constexpr uint64_t kHeldLimit = 1024;

    void SetUp() override
    {
        StoreCommitGroup::SetUp();
        const QString seed = GroupSeed(dir_.path(), "seed");
        for (const char* name : {"A", "B"}) {
            const db::Handle h = db::CreateDatabase(seed + "/" + name, db::TypeDATA, db::CreatorSave);
            ASSERT_TRUE(db::CreateTable(h, name, kPair));
            Add(h, {0, "before"});
            db::CloseDatabase(h);
        }
        ASSERT_TRUE(db::CheckpointDatabases());
        db::AbandonAllTablesForTest();
        db::SetGroupHeldLimit(kHeldLimit);
    }
    // A fresh copy of the seed.
    QString Run()
    {
        const QString run = GroupSeed(dir_.path(), "run");
        for (const char* name : {"A", "B"}) {
            EXPECT_TRUE(QFile::copy(dir_.filePath(QString("seed/%1.pdb").arg(name)), run + "/" + name + ".pdb"));
        }
        return run;
    }
    // kRows records into each table in one group; false when a call failed.
    // inside, when given, looks at the tables before the group ends.
    static bool Group(const QString& folder, const std::function<void(db::Handle, db::Handle)>& inside = {})
    {
        const db::Handle a = db::OpenDatabase(folder + "/A", db::ModeReadWrite);
        const db::Handle b = db::OpenDatabase(folder + "/B", db::ModeReadWrite);
        db::BeginCommitGroup();
        bool ok = a != 0 && b != 0;
        for (int i = 1; ok && i <= kRows; ++i) {
            ok = AddPairTo(a, i) && AddPairTo(b, i);
        }
        if (inside) {
            inside(a, b);
        }
        const bool ended = db::EndCommitGroup();
        db::CloseDatabase(a);
        db::CloseDatabase(b);
        return ended && ok;
    }
    static bool AddPairTo(db::Handle h, int key)
    {
        return db::AddNew(h) && db::SetField(h, 0, key) &&
               db::SetField(h, 1, QString("row %1 of a group larger than it may hold").arg(key)) &&
               db::UpdateRecord(h);
    }
    // The rows of both tables as a process with nothing in memory finds them.
    static std::pair<int, int> CountsOnDisk(const QString& folder)
    {
        db::AbandonAllTablesForTest();
        std::pair<int, int> counts{-1, -1};
        const db::Handle a = db::OpenDatabase(folder + "/A", db::ModeRead);
        const db::Handle b = db::OpenDatabase(folder + "/B", db::ModeRead);
        counts = {a ? db::RecordCount(a) : -1, b ? db::RecordCount(b) : -1};
        db::CloseDatabase(a);
        db::CloseDatabase(b);
        db::AbandonAllTablesForTest();
        return counts;
    }
    static constexpr std::pair<int, int> kBefore{1, 1};
    static constexpr std::pair<int, int> kAfter{1 + kRows, 1 + kRows};
};

TEST_F(StoreLargeGroup, ItsPartsGoToTheJournalsAsItGoesAndCountOnlyWhole)
{
    const QString run = Run();
    qint64 journalsInside = 0;
    std::pair<int, int> countsInside;
    db::TakeGroupHeldPeakForTest();
    ASSERT_TRUE(Group(run, [&](db::Handle a, db::Handle b) {
        journalsInside = QFileInfo(run + "/A.pdb.jnl").size() + QFileInfo(run + "/B.pdb.jnl").size();
        countsInside = {db::RecordCount(a), db::RecordCount(b)};
    }));
    // Held: at most the limit and one commit; the rest was on disk already.
    const uint64_t peak = db::TakeGroupHeldPeakForTest();
    EXPECT_GT(peak, kHeldLimit / 2);
    EXPECT_LE(peak, kHeldLimit);
    EXPECT_GT(journalsInside, qint64(kRows) * 2 * 60);
    EXPECT_EQ(countsInside, kAfter) << "the group sees its own writes";
    EXPECT_EQ(CountsOnDisk(run), kAfter);

    // A process that dies inside such a group leaves both tables as before,
    // though most of the group reached their journals.
    const QString killed = Run();
    Group(killed, [&](db::Handle, db::Handle) { EXPECT_EQ(CountsOnDisk(killed), kBefore); });
    EXPECT_EQ(CountsOnDisk(killed), kBefore);
    // And the next writer cuts the pieces off: the group never counts.
    const db::Handle w = db::OpenDatabase(killed + "/A", db::ModeReadWrite);
    ASSERT_NE(w, 0);
    EXPECT_LT(QFileInfo(killed + "/A.pdb.jnl").size(), 100);
    db::CloseDatabase(w);
    for (const QString& marker : QDir(killed).entryList({"*.chgroup"})) {
        QFile::remove(killed + "/" + marker);
    }
    EXPECT_EQ(CountsOnDisk(killed), kBefore);
}

TEST_F(StoreLargeGroup, ARunOfPiecesWithoutItsEndCountsNothing)
{
    const QString run = Run();
    ASSERT_TRUE(Group(run));
    db::AbandonAllTablesForTest();
    // The journal as a damaged disk might leave it: the entry that ends A's
    // part gone, though the marker went too.
    const QByteArray journal = ReadBytes(run + "/A.pdb.jnl");
    qint64 last = db::kJournalHeaderSize;
    int entries = 0;
    for (qint64 at = last; at + qint64(db::kJournalEntryHeaderSize) <= journal.size(); ++entries) {
        last = at;
        at += qint64(db::kJournalEntryHeaderSize) + qFromLittleEndian<quint32>(journal.constData() + at);
    }
    ASSERT_GT(entries, 3) << "the part went as pieces";
    ASSERT_EQ(quint8(journal[last + db::kJournalEntryHeaderSize]), quint8(db::JournalOp::LinkedGroup));
    WriteBytes(run + "/A.pdb.jnl", journal.left(last));
    EXPECT_EQ(CountsOnDisk(run).first, 1);
}

// A fault at any call (a full disk, a refused call) or a stop of the machine
// there: the group is in both tables or in neither, reported as it went, and
// memory holds what the files hold.
TEST_F(StoreLargeGroup, AFaultOrStopAnywhereLeavesAllOfItOrNone)
{
    int faults = 0;
    int refused = 0;
    for (const bool stop : {false, true}) {
        for (long long n = 1;; ++n) {
            SCOPED_TRACE(testing::Message() << (stop ? "stop at " : "fault at ") << n);
            ASSERT_LT(n, 2000);
            const QString run = Run();
            FaultEnv env;
            (stop ? env.crashAfter : env.failCallNumber) = stop ? n - 1 : n;
            db::SetStoreEnv(&env);
            std::pair<int, int> inMemory;
            db::TakeGroupHeldPeakForTest();
            const bool ended = Group(run);
            EXPECT_LE(db::TakeGroupHeldPeakForTest(), kHeldLimit);
            const bool hit = env.calls >= n;
            if (!stop) {
                const db::Handle a = db::OpenDatabase(run + "/A", db::ModeRead);
                const db::Handle b = db::OpenDatabase(run + "/B", db::ModeRead);
                inMemory = {db::RecordCount(a), db::RecordCount(b)};
                db::CloseDatabase(a);
                db::CloseDatabase(b);
            }
            db::SetStoreEnv(nullptr);
            if (!stop) {
                // A commit after it, in this process, is kept whatever the group left.
                const db::Handle a = db::OpenDatabase(run + "/A", db::ModeReadWrite);
                EXPECT_TRUE(a != 0 && AddPairTo(a, kRows + 1));
                db::CloseDatabase(a);
            }
            std::pair<int, int> disk = CountsOnDisk(run);
            if (!stop) {
                --disk.first;
            }
            ASSERT_TRUE(disk == kBefore || disk == kAfter) << disk.first << ", " << disk.second;
            if (ended) {
                EXPECT_EQ(disk, kAfter);
            }
            if (!stop) {
                EXPECT_EQ(inMemory, disk);
                // A refused group is gone; one whose end only could not be
                // made durable counts.
                EXPECT_TRUE(ended || disk == kBefore || db::LastCommitGroupCounted());
                refused += ended ? 0 : 1;
            }
            if (!hit) {
                EXPECT_TRUE(ended);
                break;
            }
            ++faults;
        }
    }
    EXPECT_GT(faults, 60);
    EXPECT_GT(refused, 20);
}

}  // namespace
}  // namespace storetest
