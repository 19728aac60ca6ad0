// Several handles on one file in one process share one table image.
#include "store_test_util.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <random>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>

namespace storetest {
namespace {

using StoreHandles = StoreTest;

TEST_F(StoreHandles, WritesThroughOneHandleAreSeenByTheOther)
{
    const db::Handle a = Create(kPair);
    const db::Handle b = Open(db::ModeReadWrite);
    ASSERT_NE(b, 0);
    EXPECT_NE(a, b);
    EXPECT_TRUE(db::IsEOF(b));
    Add(a, {1, "one"});
    EXPECT_EQ(db::RecordCount(b), 1);
    ASSERT_TRUE(db::MoveFirst(b));
    EXPECT_EQ(db::GetField(b, 1).toString(), "one");
    // Each handle has its own cursor and last error.
    Add(b, {2, "two"});
    EXPECT_EQ(db::CurrentRecordIndex(b), 1);
    ASSERT_TRUE(db::MoveFirst(a));
    EXPECT_FALSE(db::GoToRecordIndex(b, 9));
    EXPECT_EQ(db::LastError(b), db::ErrNoRecord);
    EXPECT_EQ(db::LastError(a), db::ErrNone);
    EXPECT_EQ(db::CurrentRecordIndex(a), 0);
    db::CloseDatabase(a);
    // The other handle goes on working; the writes reach the file.
    Add(b, {3, "three"});
    db::CloseDatabase(b);
    const db::Handle r = Open(db::ModeRead);
    EXPECT_EQ(Rows(r), (QStringList{"1|one", "2|two", "3|three"}));
}

TEST_F(StoreHandles, CursorsFollowTheirRecordsThroughOtherHandlesWrites)
{
    const db::Handle a = Create(kPair);
    ASSERT_TRUE(db::SortTable(a, "0"));
    for (int k : {10, 20, 30, 40}) {
        Add(a, {k, QString::number(k)});
    }
    const db::Handle b = Open(db::ModeReadWrite);
    ASSERT_TRUE(db::FindFirst(b, 0, 30));
    // An insertion ahead of b's record.
    Add(a, {5, "5"});
    EXPECT_EQ(db::GetField(b, 0).toInt(), 30);
    EXPECT_EQ(db::CurrentRecordIndex(b), 3);
    // A record moving past it.
    ASSERT_TRUE(db::FindFirst(a, 0, 5));
    ASSERT_TRUE(db::EditRecord(a));
    ASSERT_TRUE(db::SetField(a, 0, 35));
    ASSERT_TRUE(db::UpdateRecord(a));
    EXPECT_EQ(db::GetField(b, 0).toInt(), 30);
    EXPECT_EQ(db::CurrentRecordIndex(b), 2);
    // b's own record moved by a: b stays with it.
    ASSERT_TRUE(db::FindFirst(a, 0, 30));
    ASSERT_TRUE(db::EditRecord(a));
    ASSERT_TRUE(db::SetField(a, 0, 1));
    ASSERT_TRUE(db::UpdateRecord(a));
    EXPECT_EQ(db::GetField(b, 0).toInt(), 1);
    EXPECT_EQ(db::CurrentRecordIndex(b), 0);
    // A sort through a: b still stands on its record.
    ASSERT_TRUE(db::SortTable(a, "1"));
    EXPECT_EQ(db::GetField(b, 0).toInt(), 1);
}

// Over a table of many blocks, another handle's writes right around a
// cursor (splitting and merging the blocks under it) while the cursor steps
// and reads: it stays on its record, at that record's index.
TEST_F(StoreHandles, ACursorAmongManyBlocksFollowsItsRecordThroughNearbyWrites)
{
    struct Row {
        int key;
        qint32 id;
    };
    const db::Handle a = Create(kPair);
    ASSERT_TRUE(db::SortTable(a, "0"));
    std::vector<Row> model;
    for (int i = 0; i < 2000; ++i) {
        model.push_back({i * 10, Add(a, {i * 10, QString()})});
    }
    const db::Handle b = Open(db::ModeRead);
    std::mt19937 rng(41);
    size_t at = 1000;  // b's index in the model
    ASSERT_TRUE(db::GoToRecordIndex(b, int(at)));
    auto insertAt = [&](const Row& r) {
        // After the records with equal keys.
        const auto it = std::upper_bound(model.begin(), model.end(), r.key,
                                         [](int k, const Row& x) { return k < x.key; });
        const size_t p = size_t(it - model.begin());
        model.insert(it, r);
        return p;
    };
    for (int step = 0; step < 3000; ++step) {
        SCOPED_TRACE(step);
        // Mostly additions first (blocks split), mostly deletions later (they merge).
        const int dice = int(rng() % 100);
        const int addBelow = step < 1500 ? 60 : 20;
        const size_t near = std::min(model.size() - 1, at + rng() % 41 - std::min<size_t>(at, 20));
        const qint32 bId = model[at].id;
        if (dice < addBelow) {
            const int key = model[at].key + int(rng() % 61) - 30;
            ASSERT_TRUE(db::AddNew(a));
            ASSERT_TRUE(db::SetField(a, 0, key));
            ASSERT_TRUE(db::UpdateRecord(a));
            const size_t p = insertAt({key, db::CurrentRecordID(a)});
            at += p <= at ? 1 : 0;
        } else if (dice < 85 && model.size() > 2 && near != at) {
            ASSERT_TRUE(db::GoToRecordIndex(a, int(near)));
            ASSERT_TRUE(db::DeleteRecord(a));
            model.erase(model.begin() + std::ptrdiff_t(near));
            at -= near < at ? 1 : 0;
        } else if (dice < 92 && near != at) {
            // A record moving across b's.
            const int key = model[near].key + int(rng() % 81) - 40;
            ASSERT_TRUE(db::GoToRecordIndex(a, int(near)));
            ASSERT_TRUE(db::EditRecord(a));
            ASSERT_TRUE(db::SetField(a, 0, key));
            ASSERT_TRUE(db::UpdateRecord(a));
            const Row moved{model[near].key == key ? model[near].key : key, model[near].id};
            if (model[near].key != key) {
                model.erase(model.begin() + std::ptrdiff_t(near));
                insertAt(moved);
            }
            at = size_t(std::find_if(model.begin(), model.end(), [&](const Row& r) { return r.id == bId; }) -
                        model.begin());
        } else if (rng() % 2 == 0 && at + 1 < model.size()) {
            ASSERT_TRUE(db::MoveNext(b));
            ++at;
        } else if (at > 0) {
            ASSERT_TRUE(db::MovePrevious(b));
            --at;
        }
        ASSERT_EQ(db::CurrentRecordID(b), model[at].id);
        ASSERT_EQ(db::GetField(b, 0).toInt(), model[at].key);
        ASSERT_EQ(db::CurrentRecordIndex(b), int(at));
    }
    // The whole order, read back by stepping both ways.
    ASSERT_TRUE(db::MoveFirst(b));
    for (size_t i = 0; i < model.size(); ++i, db::MoveNext(b)) {
        ASSERT_EQ(db::CurrentRecordID(b), model[i].id) << i;
    }
    EXPECT_TRUE(db::IsEOF(b));
    for (size_t i = model.size(); i-- > 0;) {
        ASSERT_TRUE(db::MovePrevious(b));
        ASSERT_EQ(db::CurrentRecordID(b), model[i].id) << i;
    }
    EXPECT_FALSE(db::MovePrevious(b));
}

TEST_F(StoreHandles, DeletionUnderAnotherHandlesCursor)
{
    const db::Handle a = Create(kPair);
    for (int k : {1, 2, 3}) {
        Add(a, {k, QString::number(k)});
    }
    const db::Handle b = Open(db::ModeReadWrite);
    ASSERT_TRUE(db::GoToRecordIndex(b, 1));
    ASSERT_TRUE(db::EditRecord(b));
    ASSERT_TRUE(db::SetField(b, 1, "edited"));
    // a deletes the record b stands on and edits.
    ASSERT_TRUE(db::GoToRecordIndex(a, 1));
    ASSERT_TRUE(db::DeleteRecord(a));
    // b's edit cannot land any more; its cursor stands on what followed.
    EXPECT_FALSE(db::UpdateRecord(b));
    EXPECT_EQ(db::LastError(b), db::ErrNotFound);
    EXPECT_EQ(db::GetField(b, 0).toInt(), 3);
    // The last record goes too: b is past the end, safely.
    ASSERT_TRUE(db::MoveLast(a));
    ASSERT_TRUE(db::DeleteRecord(a));
    EXPECT_TRUE(db::IsEOF(b));
    EXPECT_FALSE(db::GetField(b, 0).isValid());
    EXPECT_EQ(db::LastError(b), db::ErrNoRecord);
    EXPECT_FALSE(db::DeleteRecord(b));
    EXPECT_TRUE(db::MovePrevious(b));
    EXPECT_EQ(db::GetField(b, 0).toInt(), 1);
    // Everything goes.
    ASSERT_TRUE(db::DeleteAllRecords(a));
    EXPECT_TRUE(db::IsEOF(b));
    EXPECT_TRUE(db::IsBOF(b));
    EXPECT_EQ(db::CurrentRecordID(b), 0);
    EXPECT_EQ(Rows(a), QStringList());
}

TEST_F(StoreHandles, AReadHandleFirstThenAWriteHandle)
{
    db::CloseDatabase(Create(kPair));
    const db::Handle r = Open(db::ModeRead);
    ASSERT_NE(r, 0);
    EXPECT_FALSE(db::AddNew(r));
    const db::Handle w = Open(db::ModeReadWrite);
    ASSERT_NE(w, 0);
    Add(w, {1, "x"});
    // The reader sees the write and stays a reader.
    EXPECT_EQ(db::RecordCount(r), 1);
    EXPECT_FALSE(db::AddNew(r));
    EXPECT_EQ(db::LastError(r), db::ErrReadOnly);
    db::CloseDatabase(w);
    // The last writer gone, the reader still reads; a new writer may come.
    EXPECT_EQ(Rows(r), QStringList{"1|x"});
    const db::Handle w2 = Open(db::ModeReadWrite);
    Add(w2, {2, "y"});
    EXPECT_EQ(db::RecordCount(r), 2);
    db::CloseDatabase(w2);
    db::CloseDatabase(r);
    const db::Handle again = Open(db::ModeRead);
    EXPECT_EQ(Rows(again), (QStringList{"1|x", "2|y"}));
}

TEST_F(StoreHandles, TheSameFileByAnotherSpellingOfItsPath)
{
    const db::Handle a = Create(kPair);
    Add(a, {1, "x"});
    const QString other = dir_.path() + "/./sub/../T";
    QDir(dir_.path()).mkdir("sub");
    const db::Handle b = db::OpenDatabase(other, db::ModeReadWrite);
    ASSERT_NE(b, 0) << db::LastOpenError();
    EXPECT_EQ(db::RecordCount(b), 1);
    Add(b, {2, "y"});
    EXPECT_EQ(db::RecordCount(a), 2);
}

// A file whose extension a device wrote in capitals opens under the table's
// name, takes writes and keeps its own name; the exact extension wins when
// both stand.
TEST_F(StoreHandles, AFileNamedInCapitalsOpensAndKeepsItsName)
{
    // Made elsewhere and copied in, as a device's file arrives.
    QDir(dir_.path()).mkdir("device");
    const db::Handle a = Create(kPair, QStringLiteral("device/T"));
    Add(a, {1, "x"});
    db::CloseDatabase(a);
    ASSERT_TRUE(db::CheckpointDatabases(dir_.path() + "/device"));
    ASSERT_TRUE(QFile::copy(PdbFile(QStringLiteral("device/T")), Path() + ".PDB"));
    const db::Handle b = Open(db::ModeReadWrite);
    ASSERT_NE(b, 0) << db::LastOpenError();
    Add(b, {2, "y"});
    db::CloseDatabase(b);
    ASSERT_TRUE(db::CheckpointDatabases(dir_.path()));
    EXPECT_TRUE(QFile::exists(Path() + ".PDB"));
    EXPECT_FALSE(QFile::exists(PdbFile()));
    EXPECT_FALSE(QFile::exists(JournalFile()));
    const db::Handle c = Open(db::ModeRead);
    EXPECT_EQ(Rows(c), (QStringList{"1|x", "2|y"}));
    db::CloseDatabase(c);
    const db::Handle exact = Create(kPair, QStringLiteral("U"));
    db::CloseDatabase(exact);
    ASSERT_TRUE(QFile::copy(Path() + ".PDB", Path(QStringLiteral("U")) + ".PDB"));
    const db::Handle u = Open(db::ModeRead, QStringLiteral("U"));
    EXPECT_EQ(db::RecordCount(u), 0);
    db::CloseDatabase(u);
}

TEST_F(StoreHandles, AClosedTableIsReadAgainWhenItsFileWasReplaced)
{
    const db::Handle a = Create(kPair);
    Add(a, {1, "a"});
    db::CloseDatabase(a);
    const db::Handle u = Create(kPair, "U");
    Add(u, {1, "b"});
    db::CloseDatabase(u);
    ASSERT_TRUE(db::CheckpointDatabases());
    // Open and close again: this process keeps the image of a closed table.
    db::CloseDatabase(Open(db::ModeRead));
    // Replace the file in place by one of the same size, and give it the old
    // time: only the content tells them apart.
    const QByteArray name = QFile::encodeName(PdbFile());
    struct stat before {};
    ASSERT_EQ(::stat(name.constData(), &before), 0);
    const QByteArray other = ReadBytes(PdbFile("U"));
    ASSERT_EQ(other.size(), qint64(before.st_size));
    QFile file(PdbFile());
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_EQ(file.write(other), other.size());
    file.close();
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, name.constData(), times, 0), 0);
    const db::Handle r = Open(db::ModeRead);
    EXPECT_EQ(Rows(r), QStringList{"1|b"});
    db::CloseDatabase(r);
    // A file that is gone is gone, even with its image kept.
    QFile::remove(PdbFile());
    EXPECT_EQ(Open(db::ModeRead), 0);
    EXPECT_EQ(db::LastOpenError(), db::ErrNoFile);
}

// Resident kilobytes of this process's mappings of a file (/proc/self/smaps);
// -1 when it is not mapped.
int MappedKilobytes(const QString& file)
{
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    if (!smaps.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return -1;
    }
    const QByteArray path = QFile::encodeName(QFileInfo(file).canonicalFilePath());
    bool inFile = false;
    int kilobytes = -1;
    for (QByteArray line = smaps.readLine(); !line.isEmpty(); line = smaps.readLine()) {
        const QList<QByteArray> words = line.simplified().split(' ');
        if (!words.first().endsWith(':')) {  // the first line of a mapping: its range, ..., its file
            inFile = words.last() == path;
        } else if (inFile && words.first() == "Rss:") {
            kilobytes = std::max(kilobytes, 0) + words.value(1).toInt();
        }
    }
    return kilobytes;
}

// The table closed last keeps the pages of its mapped file for its next
// use; they go back as soon as another table is opened.
TEST_F(StoreHandles, AClosedTableKeepsItsPagesOnlyUntilAnotherTableIsOpened)
{
    const db::Handle h = Create(kPair);
    db::BeginCommitGroup();
    for (int i = 0; i < 20000; ++i) {
        Add(h, {i, QString("record number %1").arg(i)});
    }
    ASSERT_TRUE(db::EndCommitGroup());
    db::CloseDatabase(h);
    db::CloseDatabase(Create(kPair, "U"));
    ASSERT_TRUE(db::CheckpointDatabases());
    db::AbandonAllTablesForTest();

    const db::Handle r = Open(db::ModeRead);
    const QStringList rows = Rows(r);
    ASSERT_EQ(rows.size(), 20000);
    db::CloseDatabase(r);
    EXPECT_GT(MappedKilobytes(PdbFile()), 256);
    const db::Handle again = Open(db::ModeRead);
    EXPECT_EQ(Rows(again), rows);
    db::CloseDatabase(again);
    EXPECT_GT(MappedKilobytes(PdbFile()), 256);

    const db::Handle u = Open(db::ModeRead, "U");
    EXPECT_EQ(MappedKilobytes(PdbFile()), 0);
    db::CloseDatabase(u);
    // Read from the file again when next used.
    const db::Handle third = Open(db::ModeRead);
    EXPECT_EQ(Rows(third), rows);
    db::CloseDatabase(third);
}

TEST_F(StoreHandles, FilesAreRefusedWhileOpenHere)
{
    const db::Handle a = Create(kPair);
    bool success = true;
    db::DeleteDatabase(Path(), success);
    EXPECT_FALSE(success);
    EXPECT_EQ(db::LastOpenError(), db::ErrInUse);
    EXPECT_EQ(db::CreateDatabase(Path(), db::TypeDATA, db::CreatorSave), 0);
    EXPECT_EQ(db::LastOpenError(), db::ErrExists);
    db::CloseDatabase(a);
    EXPECT_EQ(db::CreateDatabase(Path(), db::TypeDATA, db::CreatorSave), 0);
    EXPECT_EQ(db::LastOpenError(), db::ErrExists);
    db::DeleteDatabase(Path(), success);
    EXPECT_TRUE(success);
    EXPECT_FALSE(QFile::exists(PdbFile()));
    EXPECT_EQ(db::OpenDatabase(Path(), db::ModeRead), 0);
    EXPECT_EQ(db::LastOpenError(), db::ErrNoFile);
    // A file that is not there counts as deleted.
    db::DeleteDatabase(Path(), success);
    EXPECT_TRUE(success);
    // Other kinds of file are not made.
    EXPECT_EQ(db::CreateDatabase(Path(), db::FourCC("appl"), db::CreatorSave), 0);
    EXPECT_EQ(db::LastOpenError(), db::ErrBadSchema);
    EXPECT_FALSE(QFile::exists(PdbFile()));
}

// A table moved elsewhere takes its journal (commits not yet folded) and
// reads there whole; nothing of it is left behind, its lock file neither.
// A move is refused as a deletion is, and for a name already taken.
TEST_F(StoreHandles, AMovedTableReadsWholeWhereItWentAndLeavesNoFileBehind)
{
    const db::Handle a = Create(kPair);
    Add(a, {1, "one"});
    Add(a, {2, "two"});
    ASSERT_TRUE(QFile::exists(JournalFile()));
    ASSERT_TRUE(QFile::exists(PdbFile() + ".lock"));
    const QString aside = Path("aside") + "/T";
    ASSERT_TRUE(QDir().mkpath(Path("aside")));
    bool moved = true;
    db::MoveDatabase(Path(), aside, moved);
    EXPECT_FALSE(moved);
    EXPECT_EQ(db::LastOpenError(), db::ErrInUse);
    db::CloseDatabase(a);
    ASSERT_TRUE(QFile(aside + ".pdb.jnl").open(QIODevice::WriteOnly));  // a name taken
    db::MoveDatabase(Path(), aside, moved);
    EXPECT_FALSE(moved);
    EXPECT_EQ(db::LastOpenError(), db::ErrExists);
    ASSERT_TRUE(QFile::remove(aside + ".pdb.jnl"));
    db::MoveDatabase(Path("none"), aside, moved);
    EXPECT_FALSE(moved);
    EXPECT_EQ(db::LastOpenError(), db::ErrNoFile);

    db::MoveDatabase(Path(), aside, moved);
    EXPECT_TRUE(moved);
    EXPECT_EQ(QDir(QFileInfo(Path()).path()).entryList({"T.*"}, QDir::Files), QStringList());
    EXPECT_TRUE(QFile::exists(aside + ".pdb.jnl")) << "moved with its journal";
    EXPECT_EQ(db::OpenDatabase(Path(), db::ModeRead), 0);
    EXPECT_EQ(db::LastOpenError(), db::ErrNoFile);
    db::AbandonAllTablesForTest();
    const db::Handle r = db::OpenDatabase(aside, db::ModeRead);
    ASSERT_NE(r, 0) << db::LastOpenError();
    EXPECT_EQ(Rows(r), (QStringList{"1|one", "2|two"}));
    db::CloseDatabase(r);
}

// An open for writing of a table that is not there leaves no lock file
// (one stood after every start beside no table).
TEST_F(StoreHandles, AnOpenForWritingOfAMissingTableLeavesNoFile)
{
    EXPECT_EQ(db::OpenDatabase(Path(), db::ModeReadWrite), 0);
    EXPECT_EQ(db::LastOpenError(), db::ErrNoFile);
    EXPECT_EQ(QDir(QFileInfo(Path()).path()).entryList({"T.*"}, QDir::Files), QStringList());
    // A table that is there keeps its lock file.
    db::CloseDatabase(Create(kPair));
    EXPECT_TRUE(QFile::exists(PdbFile() + ".lock"));
}

}  // namespace
}  // namespace storetest
