// What reaches the disk: the file layout, the journal, folding, replay.
#include "store_test_util.h"

#include "platform/tablestore/crc32c.h"
#include "platform/tablestore/pdb_file.h"
#include "platform/tablestore/store_env.h"

#include <QDir>
#include <QFileInfo>
#include <QtEndian>

#include <functional>
#include <random>

namespace storetest {
namespace {

using StoreDurability = StoreTest;

quint32 Be32(const QByteArray& b, int at)
{
    return qFromBigEndian<quint32>(b.constData() + at);
}
quint16 Be16(const QByteArray& b, int at)
{
    return qFromBigEndian<quint16>(b.constData() + at);
}

TEST_F(StoreDurability, TheFileIsAContainerWithTheDocumentedLayout)
{
    const db::Handle h = Create(kPair);
    ASSERT_TRUE(db::SortTable(h, "Key"));
    const qint32 id1 = Add(h, {7, "ab"});
    const qint32 id2 = Add(h, {3, ""});
    db::CloseDatabase(h);
    ASSERT_TRUE(db::CheckpointDatabases());
    const QByteArray b = ReadBytes(PdbFile());
    ASSERT_GE(b.size(), 78);
    EXPECT_EQ(b[0], 'T');  // the name, NUL-terminated
    EXPECT_EQ(b[1], '\0');
    EXPECT_EQ(Be32(b, 60), 0x44415441u);  // "DATA"
    EXPECT_EQ(Be32(b, 64), 0x53617665u);  // "Save"
    EXPECT_EQ(Be16(b, 76), 2);            // records
    EXPECT_EQ(Be32(b, 68), quint32(id2 + 1));  // unique-id seed: the next identifier
    // Record list: offset, attributes, 3-byte id, in sort order (3 before 7).
    const quint32 off0 = Be32(b, 78);
    const quint32 off1 = Be32(b, 86);
    EXPECT_EQ(quint32(uchar(b[83])) << 16 | quint32(uchar(b[84])) << 8 | uchar(b[85]), quint32(id2));
    EXPECT_EQ(quint32(uchar(b[91])) << 16 | quint32(uchar(b[92])) << 8 | uchar(b[93]), quint32(id1));
    // App-info right behind the list and its two-byte gap.
    const quint32 appInfo = Be32(b, 52);
    EXPECT_EQ(appInfo, 78u + 2 * 8 + 2);
    EXPECT_EQ(b.mid(int(appInfo), 4), QByteArray("CHTS"));
    // The records: Key (4 bytes LE), text length (4 bytes LE), then UTF-16LE.
    EXPECT_EQ(off1 - off0, 8u);  // {3, ""}
    EXPECT_EQ(quint32(b.size()) - off1, 8u + 4u);  // {7, "ab"}
    EXPECT_EQ(b.mid(int(off1), 12), QByteArray("\x07\0\0\0\x02\0\0\0a\0b\0", 12));
    // No journal beside a checkpointed file.
    EXPECT_FALSE(QFile::exists(JournalFile()));
}

TEST_F(StoreDurability, CommitsStayInTheJournalUntilACheckpoint)
{
    const db::Handle h = Create(kPair);
    const QByteArray empty = ReadBytes(PdbFile());
    Add(h, {1, "one"});
    // Committed: in the journal; the file itself is untouched, also once
    // the table is closed (a save does not rewrite the table).
    EXPECT_TRUE(QFile::exists(JournalFile()));
    EXPECT_EQ(ReadBytes(PdbFile()), empty);
    db::CloseDatabase(h);
    EXPECT_TRUE(QFile::exists(JournalFile()));
    EXPECT_EQ(ReadBytes(PdbFile()), empty);
    db::AbandonAllTablesForTest();  // read from the files, not from memory
    const db::Handle r = Open(db::ModeRead);
    EXPECT_EQ(Rows(r), QStringList{"1|one"});
    db::CloseDatabase(r);
    db::AbandonAllTablesForTest();
    // A checkpoint of a folder puts it into the file, also of a table this
    // process does not hold.
    EXPECT_TRUE(db::CheckpointDatabases());
    EXPECT_TRUE(QFile::exists(JournalFile()));
    EXPECT_TRUE(db::CheckpointDatabases(dir_.path()));
    EXPECT_FALSE(QFile::exists(JournalFile()));
    EXPECT_NE(ReadBytes(PdbFile()), empty);
    db::AbandonAllTablesForTest();
    const db::Handle r2 = Open(db::ModeRead);
    EXPECT_EQ(Rows(r2), QStringList{"1|one"});
    db::CloseDatabase(r2);
    // A table whose folder went away leaves nothing to write.
    QDir(dir_.path()).mkdir("gone");
    const db::Handle g = db::CreateDatabase(dir_.filePath("gone/G"), db::TypeDATA, db::CreatorSave);
    ASSERT_TRUE(db::CreateTable(g, "G", kPair));
    Add(g, {1, "g"});
    db::CloseDatabase(g);
    ASSERT_TRUE(QDir(dir_.filePath("gone")).removeRecursively());
    EXPECT_TRUE(db::CheckpointDatabases());
}

TEST_F(StoreDurability, AKilledProcessLosesNothing)
{
    const db::Handle h = Create(kAllTypes);
    ASSERT_TRUE(db::SortTable(h, "4"));
    QList<qint32> ids;
    for (int i = 0; i < 50; ++i) {
        ids << Add(h, {i, i, i, i * 0.5f, double(50 - i), 40000.0 + i, QString("t%1").arg(i), i % 2 == 0});
    }
    ASSERT_TRUE(db::GoToRecordID(h, ids[10]));
    ASSERT_TRUE(db::DeleteRecord(h));
    ASSERT_TRUE(db::GoToRecordID(h, ids[11]));
    ASSERT_TRUE(db::SetRecordAttributes(h, 0x40));
    ASSERT_TRUE(db::SetTableFlag(h, true));
    ASSERT_TRUE(db::SortTable(h, "6"));
    const QStringList before = Snapshot(h);
    // Nothing orderly happens: no fold, no close.
    db::AbandonAllTablesForTest();
    ASSERT_TRUE(QFile::exists(JournalFile()));
    const db::Handle r = Open(db::ModeRead);
    ASSERT_NE(r, 0) << db::LastOpenError();
    EXPECT_EQ(Snapshot(r), before);
    EXPECT_TRUE(db::TableFlag(r));
    EXPECT_EQ(db::SortKeys(r), "6");
    db::CloseDatabase(r);
    // A writer picks up from the journal; a checkpoint folds it.
    const db::Handle w = Open();
    const qint32 next = Add(w, {99, 0, 0, 0, 0, 0, "z", false});
    EXPECT_GT(next, ids.last());
    db::CloseDatabase(w);
    EXPECT_TRUE(db::CheckpointDatabases());
    EXPECT_FALSE(QFile::exists(JournalFile()));
    const db::Handle r2 = Open(db::ModeRead);
    EXPECT_EQ(db::RecordCount(r2), 50);
}

TEST_F(StoreDurability, ATornOrDamagedJournalTailIsDropped)
{
    db::CloseDatabase(Create(kPair));
    ASSERT_TRUE(db::CheckpointDatabases());  // the table itself into the file
    const db::Handle h = Open();
    for (int i = 0; i < 5; ++i) {
        Add(h, {i, QString("r%1").arg(i)});
    }
    db::AbandonAllTablesForTest();
    const QByteArray journal = ReadBytes(JournalFile());
    const QByteArray file = ReadBytes(PdbFile());
    // Each entry of this table is the same size: 20-byte header, then 5 entries.
    ASSERT_EQ((journal.size() - 20) % 5, 0);
    const int entry = (journal.size() - 20) / 5;

    struct Case {
        const char* what;
        QByteArray journal;
        int expectRows;
    };
    QByteArray flipped = journal;
    flipped[20 + 3 * entry + 12] = char(flipped[20 + 3 * entry + 12] ^ 0x10);
    QByteArray badLength = journal;
    qToLittleEndian<quint32>(0x7FFFFFFF, badLength.data() + 20 + 4 * entry);
    QByteArray badHeader = journal;
    badHeader[9] = char(badHeader[9] ^ 1);  // generation
    const Case cases[] = {
        {"torn in the middle of the last entry", journal.left(journal.size() - 3), 4},
        {"torn inside an entry header", journal.left(20 + 2 * entry + 5), 2},
        {"garbage appended", journal + QByteArray(37, '\x5a'), 5},
        {"a damaged entry ends the replay", flipped, 3},
        {"a damaged length", badLength, 4},
        {"only the header", journal.left(20), 0},
        {"a header of another fold", badHeader, 0},
        {"half a header", journal.left(10), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes(PdbFile(), file);
        WriteBytes(JournalFile(), c.journal);
        const db::Handle r = Open(db::ModeRead);
        ASSERT_NE(r, 0);
        EXPECT_EQ(db::RecordCount(r), c.expectRows);
        db::CloseDatabase(r);
        // A writer cuts the bad tail off, so later commits are not lost behind it.
        const db::Handle w = Open();
        ASSERT_NE(w, 0);
        Add(w, {100, "after"});
        db::AbandonAllTablesForTest();
        const db::Handle r2 = Open(db::ModeRead);
        EXPECT_EQ(db::RecordCount(r2), c.expectRows + 1);
        EXPECT_TRUE(db::FindFirst(r2, 0, 100));
        db::AbandonAllTablesForTest();
    }
}

TEST_F(StoreDurability, AStaleJournalIsNeverReplayedTwice)
{
    const db::Handle h = Create(kPair);
    Add(h, {1, "a"});
    db::AbandonAllTablesForTest();
    const QByteArray oldJournal = ReadBytes(JournalFile());
    // A writer folds the journal; then the old journal comes back, as when a
    // crash fell between the rename of the new file and the journal's removal.
    const db::Handle w = Open();
    ASSERT_TRUE(db::FindFirst(w, 0, 1));
    ASSERT_TRUE(db::DeleteRecord(w));
    Add(w, {2, "b"});
    db::CloseDatabase(w);
    ASSERT_TRUE(db::CheckpointDatabases());
    ASSERT_FALSE(QFile::exists(JournalFile()));
    WriteBytes(JournalFile(), oldJournal);
    const db::Handle r = Open(db::ModeRead);
    EXPECT_EQ(Rows(r), QStringList{"2|b"});
    db::CloseDatabase(r);
    // A writer removes it.
    const db::Handle w2 = Open();
    EXPECT_FALSE(QFile::exists(JournalFile()));
    db::CloseDatabase(w2);
}

TEST_F(StoreDurability, LargeJournalsAreFoldedWhileOpen)
{
    db::SetFoldThreshold(4096);
    const db::Handle h = Create(kPair);
    const QByteArray empty = ReadBytes(PdbFile());
    for (int i = 0; i < 400; ++i) {
        Add(h, {i, QString(20, QChar('a' + i % 26))});
        // Never much more than the threshold, or the file's size when larger.
        ASSERT_LT(QFileInfo(JournalFile()).size(), std::max<qint64>(4096, QFileInfo(PdbFile()).size()) + 200);
    }
    EXPECT_NE(ReadBytes(PdbFile()), empty);
    db::AbandonAllTablesForTest();
    const db::Handle r = Open(db::ModeRead);
    EXPECT_EQ(db::RecordCount(r), 400);
    // No stray files beside the table.
    QStringList names = QDir(dir_.path()).entryList(QDir::Files);
    names.removeAll("T.pdb.jnl");
    EXPECT_EQ(names, (QStringList{"T.pdb", "T.pdb.lock"}));
}

TEST_F(StoreDurability, CheckpointPutsEveryCommitIntoTheFileItself)
{
    const db::Handle h = Create(kPair);
    Add(h, {1, "a"});
    Add(h, {2, "b"});
    ASSERT_TRUE(db::CheckpointDatabases());
    EXPECT_FALSE(QFile::exists(JournalFile()));
    // A copy of the .pdb alone, as a backup takes it, holds both records.
    QDir(dir_.path()).mkdir("copy");
    ASSERT_TRUE(QFile::copy(PdbFile(), dir_.filePath("copy/T.pdb")));
    const db::Handle c = db::OpenDatabase(dir_.filePath("copy/T"), db::ModeRead);
    EXPECT_EQ(Rows(c), (QStringList{"1|a", "2|b"}));
    // The table stays open and writable.
    Add(h, {3, "c"});
    EXPECT_EQ(db::RecordCount(h), 3);
}

TEST_F(StoreDurability, MoreRecordsThanTheContainersCountField)
{
    const db::Handle h = Create(QStringLiteral("K long"));
    constexpr int kRecords = 70000;
    for (int i = 0; i < kRecords; ++i) {
        ASSERT_TRUE(db::AddNew(h));
        ASSERT_TRUE(db::SetField(h, 0, i));
        ASSERT_TRUE(db::UpdateRecord(h));
    }
    db::CloseDatabase(h);
    ASSERT_TRUE(db::CheckpointDatabases());
    const QByteArray b = ReadBytes(PdbFile());
    EXPECT_EQ(Be16(b, 76), 0xFFFF);  // the 16-bit field holds as much as it can
    const db::Handle r = Open(db::ModeRead);
    ASSERT_NE(r, 0) << db::LastOpenError();
    EXPECT_EQ(db::RecordCount(r), kRecords);
    ASSERT_TRUE(db::MoveLast(r));
    EXPECT_EQ(db::GetField(r, 0).toInt(), kRecords - 1);
    ASSERT_TRUE(db::GoToRecordIndex(r, 65536));
    EXPECT_EQ(db::GetField(r, 0).toInt(), 65536);
}

TEST_F(StoreDurability, IdentifiersRunOutCleanly)
{
    const db::Handle h = Create(kPair);
    Add(h, {1, "a"});
    db::CloseDatabase(h);
    ASSERT_TRUE(db::CheckpointDatabases());
    db::AbandonAllTablesForTest();
    // Move the file's next identifier to the last one there is.
    QByteArray b = ReadBytes(PdbFile());
    const quint32 appInfo = Be32(b, 52);
    qToLittleEndian<quint32>(0xFFFFFF, b.data() + appInfo + 16);
    Reseal(b);
    WriteBytes(PdbFile(), b);

    const db::Handle w = Open();
    ASSERT_NE(w, 0) << db::LastOpenError();
    EXPECT_EQ(Add(w, {2, "last"}), 0xFFFFFF);
    ASSERT_TRUE(db::AddNew(w));
    ASSERT_TRUE(db::SetField(w, 0, 3));
    EXPECT_FALSE(db::UpdateRecord(w));
    EXPECT_EQ(db::LastError(w), db::ErrTableFull);
    db::CancelUpdate(w);
    // Everything else goes on working, and the file opens again.
    ASSERT_TRUE(db::FindFirst(w, 0, 1));
    ASSERT_TRUE(db::EditRecord(w));
    ASSERT_TRUE(db::SetField(w, 1, "edited"));
    EXPECT_TRUE(db::UpdateRecord(w));
    ASSERT_TRUE(db::DeleteRecord(w));
    db::CloseDatabase(w);
    const db::Handle r = Open();
    ASSERT_NE(r, 0);
    EXPECT_EQ(Rows(r), QStringList{"2|last"});
    ASSERT_TRUE(db::AddNew(r));
    EXPECT_FALSE(db::UpdateRecord(r));  // deleted identifiers are not handed out again
    EXPECT_EQ(db::LastError(r), db::ErrTableFull);
}

// Runs a step of "another process" the first time the journal is read.
class RacingEnv : public db::PosixStoreEnv {
public:
    std::string journal;
    std::function<void()> beforeJournalRead;
    db::EnvStatus ReadFile(const std::string& path, uint64_t maxSize, db::ByteBuffer& out,
                           const ReadObserver& observer = nullptr) override
    {
        if (path == journal && beforeJournalRead) {
            const auto step = std::move(beforeJournalRead);
            beforeJournalRead = nullptr;
            step();
        }
        return PosixStoreEnv::ReadFile(path, maxSize, out, observer);
    }
};

TEST_F(StoreDurability, AReaderSeesTheCommitsOfAFoldThatRacedItsOpen)
{
    const db::Handle h = Create(kPair);
    Add(h, {1, "in the file"});
    db::CloseDatabase(h);
    ASSERT_TRUE(db::CheckpointDatabases());
    const db::Handle w = Open();
    Add(w, {2, "in the journal"});
    db::CloseDatabase(w);
    const QByteArray oldFile = ReadBytes(PdbFile());
    const QByteArray journal = ReadBytes(JournalFile());
    ASSERT_TRUE(db::CheckpointDatabases());  // the fold the reader races
    const QByteArray folded = ReadBytes(PdbFile());
    db::AbandonAllTablesForTest();

    WriteBytes(PdbFile(), oldFile);
    WriteBytes(JournalFile(), journal);
    RacingEnv env;
    env.journal = QFile::encodeName(JournalFile()).toStdString();
    // Between the reader's read of the file and of the journal, the writer
    // renames its folded file into place and removes the journal.
    env.beforeJournalRead = [&] {
        WriteBytes(PdbFile() + ".tmp", folded);
        ASSERT_TRUE(QFile::remove(PdbFile()));
        ASSERT_TRUE(QFile::rename(PdbFile() + ".tmp", PdbFile()));
        ASSERT_TRUE(QFile::remove(JournalFile()));
    };
    db::SetStoreEnv(&env);
    const db::Handle r = Open(db::ModeRead);
    db::SetStoreEnv(nullptr);
    ASSERT_NE(r, 0) << db::LastOpenError();
    EXPECT_FALSE(env.beforeJournalRead);  // the race did happen
    EXPECT_EQ(Rows(r), (QStringList{"1|in the file", "2|in the journal"}));
}

TEST_F(StoreDurability, TheChecksumIsWorkedOutAsALargeFileIsRead)
{
    const db::Handle h = Create(kPair);
    db::BeginCommitGroup();
    for (int i = 0; i < 20000; ++i) {
        Add(h, {i, QString("record number %1").arg(i)});
    }
    ASSERT_TRUE(db::EndCommitGroup());
    db::CloseDatabase(h);
    ASSERT_TRUE(db::CheckpointDatabases());
    db::AbandonAllTablesForTest();
    QByteArray b = ReadBytes(PdbFile());
    ASSERT_GT(b.size(), 256 * 1024);  // read through a mapping
    const quint32 stored = qFromLittleEndian<quint32>(b.constData() + Be32(b, 52) + 28);
    // Whatever pieces the bytes come in, the checksum comes out the same.
    for (const int piece : {1, 7, 55, 56, 57, 4096, 256 * 1024}) {
        db::FileChecksummer sum;
        for (int at = 0; at < b.size(); at += piece) {
            sum.Feed(b.constData() + at, size_t(std::min(piece, int(b.size()) - at)));
        }
        EXPECT_EQ(sum.Value(), stored) << piece;
    }
    EXPECT_EQ(db::RecordCount(Open(db::ModeRead)), 20000);
    db::AbandonAllTablesForTest();
    // One bit changed in the middle of the records is refused.
    b[b.size() / 2] = char(b[b.size() / 2] ^ 4);
    WriteBytes(PdbFile(), b);
    EXPECT_EQ(Open(db::ModeRead), 0);
    EXPECT_EQ(db::LastOpenError(), db::ErrCorrupt);
}

TEST(StoreCrc, KnownValueAndBothImplementationsAgree)
{
    EXPECT_EQ(db::Crc32c(0, "123456789", 9), 0xE3069283u);
    std::mt19937 rng(7);
    for (int n : {0, 1, 7, 8, 9, 63, 64, 1000, 3 * 4096 - 1, 3 * 4096, 3 * 4096 + 13, 100003}) {
        std::string s(size_t(n), '\0');
        for (char& c : s) {
            c = char(rng());
        }
        EXPECT_EQ(db::Crc32c(0, s.data(), s.size()), db::Crc32cPortable(0, s.data(), s.size())) << n;
        // Continuing a checksum equals checksumming the whole.
        EXPECT_EQ(db::Crc32c(db::Crc32c(0, s.data(), s.size() / 2), s.data() + s.size() / 2, s.size() - s.size() / 2),
                  db::Crc32c(0, s.data(), s.size()));
    }
}

}  // namespace
}  // namespace storetest
