// Files from elsewhere: every damaged or foreign file fails to open cleanly
// and is left exactly as it was.
#include "store_test_util.h"

#include <QDir>
#include <QtEndian>

#include <functional>
#include <random>

namespace storetest {
namespace {

// Starts each test with a closed table of three rows whose file bytes are kept in valid_. Tests
// damage copies of these bytes, write them in place of the file and look at how it opens.
class StoreBadFile : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        const db::Handle h = Create(QStringLiteral("Key long,Name string,Amount double"));
        // Sorted by field 0, the rows added as 2, 1, 3 are read back as 1, 2, 3.
        ASSERT_TRUE(db::SortTable(h, "0"));
        Add(h, {2, "two", 2.5});
        Add(h, {1, "one", 1.5});
        Add(h, {3, "three\u20ac", 3.5});
        db::CloseDatabase(h);
        // The checkpoint brings the commits into the table file, so valid_ holds all three rows
        // without a journal. Abandoning the tables afterwards makes later opens start from what is
        // on disk.
        ASSERT_TRUE(db::CheckpointDatabases());
        db::AbandonAllTablesForTest();
        valid_ = ReadBytes(PdbFile());
        ASSERT_GT(valid_.size(), 100);
        // The header keeps the offset of the app-info block at byte 52, big-endian; cases that
        // damage this block count from here.
        appInfo_ = int(qFromBigEndian<quint32>(valid_.constData() + 52));
    }

    // Writes bytes as the table file and expects every kind of open to refuse
    // it with ErrCorrupt, leaving the bytes alone.
    void ExpectRefused(const QByteArray& bytes, const char* what)
    {
        SCOPED_TRACE(what);
        WriteBytes(PdbFile(), bytes);
        for (int mode : {db::ModeRead, db::ModeReadWrite, db::ModeReadWrite | db::ModeShared}) {
            EXPECT_EQ(Open(mode), 0);
            EXPECT_EQ(db::LastOpenError(), db::ErrCorrupt);
        }
        EXPECT_EQ(ReadBytes(PdbFile()), bytes);
        // A refused open must not leave a journal behind either, not even in the writing modes.
        EXPECT_FALSE(QFile::exists(JournalFile()));
    }

    // The record list follows the 78-byte header with 8 bytes per record, so Entry(1) is 86. An
    // entry begins with the record's offset, and its last three bytes, from +5, are the
    // identifier.
    int Entry(int i) const { return 78 + 8 * i; }
    quint32 Offset(int i) const { return qFromBigEndian<quint32>(valid_.constData() + Entry(i)); }

    QByteArray valid_;
    int appInfo_ = 0;
};

// The header and record list are big-endian, while the app-info and the records' contents are
// little-endian; a case must use the helper that fits its place.
void SetBe32(QByteArray& b, int at, quint32 v)
{
    qToBigEndian<quint32>(v, b.data() + at);
}
void SetLe32(QByteArray& b, int at, quint32 v)
{
    qToLittleEndian<quint32>(v, b.data() + at);
}

TEST_F(StoreBadFile, TheValidFileOpens)
{
    // The control for the tests below: if the undamaged bytes did not open, a refusal would prove
    // nothing.
    const db::Handle h = Open(db::ModeRead);
    ASSERT_NE(h, 0);
    EXPECT_EQ(Rows(h), (QStringList{"1|one|1.5", "2|two|2.5", "3|three\u20ac|3.5"}));
}

TEST_F(StoreBadFile, DamagedAndForeignFilesAreRefused)
{
    struct Case {
        const char* what;
        std::function<void(QByteArray&)> damage;
    };
    const int a = appInfo_;
    const quint32 first = Offset(0);
    const quint32 second = Offset(1);
    // The schema is stored as UTF-16, low byte first, so "long" takes 8 bytes. The explicit size
    // is needed because the literal contains zero bytes.
    const QByteArray schemaWord = QByteArray("l\0o\0n\0g\0", 8);
    // A little-endian length of 1, then the character "0" in two bytes. The literal is split
    // because "\0" followed directly by "0" would be read as one octal escape.
    const QByteArray keyText = QByteArray("\x01\0\0\0" "0\0", 6);  // sort keys "0"
    const Case cases[] = {
        {"empty", [](QByteArray& b) { b.clear(); }},
        {"shorter than the header", [](QByteArray& b) { b.truncate(77); }},
        {"header only", [](QByteArray& b) { b.truncate(78); }},
        {"cut inside the app-info", [a](QByteArray& b) { b.truncate(a + 10); }},
        {"cut inside the last record", [](QByteArray& b) { b.chop(2); }},
        {"one byte too many", [](QByteArray& b) { b.append('\0'); }},
        {"random bytes",
         [](QByteArray& b) {
             // The fixed seed gives the same 1000 bytes in every run.
             std::mt19937 rng(1);
             b.resize(1000);
             for (char& c : b) {
                 c = char(rng());
             }
         }},
        {"foreign type", [](QByteArray& b) { SetBe32(b, 60, db::FourCC("TEXt")); }},
        {"foreign creator", [](QByteArray& b) { SetBe32(b, 64, db::FourCC("REAd")); }},
        {"header count differs", [](QByteArray& b) { qToBigEndian<quint16>(5, b.data() + 76); }},
        {"app-info count differs", [a](QByteArray& b) { SetLe32(b, a + 24, 4); }},
        {"app-info offset past the end", [](QByteArray& b) { SetBe32(b, 52, quint32(b.size()) + 100); }},
        {"app-info offset zero", [](QByteArray& b) { SetBe32(b, 52, 0); }},
        {"app-info offset inside the record list", [](QByteArray& b) { SetBe32(b, 52, 80); }},
        {"app-info of someone else", [a](QByteArray& b) { b[a] = 'X'; }},
        {"unknown format version", [a](QByteArray& b) { b[a + 4] = 9; }},
        {"a text length past the end", [a](QByteArray& b) { SetLe32(b, a + 28, 0x7FFFFFFF); }},
        {"record offset past the end", [this](QByteArray& b) { SetBe32(b, Entry(1), 0xFFFFFFF0u); }},
        {"record offset inside the app-info", [this, a](QByteArray& b) { SetBe32(b, Entry(0), quint32(a + 4)); }},
        {"overlapping records", [this, first](QByteArray& b) { SetBe32(b, Entry(1), first); }},
        {"decreasing offsets",
         [this, first, second](QByteArray& b) {
             // Swapping the two keeps both offsets within the file, so their order alone is wrong.
             SetBe32(b, Entry(0), second);
             SetBe32(b, Entry(1), first);
         }},
        {"identifier used twice", [this](QByteArray& b) { b.replace(Entry(1) + 5, 3, b.mid(Entry(0) + 5, 3)); }},
        {"identifier zero", [this](QByteArray& b) { b.replace(Entry(2) + 5, 3, QByteArray(3, '\0')); }},
        {"schema that does not parse",
         [schemaWord](QByteArray& b) { b.replace(b.indexOf(schemaWord), 8, QByteArray("l\0u\0n\0g\0", 8)); }},
        {"sort keys naming no field",
         [keyText](QByteArray& b) { b.replace(b.indexOf(keyText), 6, QByteArray("\x01\0\0\0" "9\0", 6)); }},
        {"record shorter than its schema",
         [first](QByteArray& b) {
             // The first record's text claims more units than it has.
             SetLe32(b, int(first) + 4, 100);
         }},
        {"text length beyond any size", [first](QByteArray& b) { SetLe32(b, int(first) + 4, 0xFFFFFFFFu); }},
        {"next identifier beyond the range", [a](QByteArray& b) { SetLe32(b, a + 16, 0x2000000); }},
    };
    for (const Case& c : cases) {
        QByteArray bytes = valid_;
        c.damage(bytes);
        // Stops at a case whose damage changed nothing, for instance because the bytes it
        // overwrites already had that value.
        ASSERT_NE(bytes, valid_) << c.what;
        ExpectRefused(bytes, c.what);
    }
}

TEST_F(StoreBadFile, NotAFileAtAll)
{
    // A folder under the table's name exists but is no table, hence ErrCorrupt; a missing file, a
    // missing parent folder and an empty path are ErrNoFile.
    QDir(dir_.path()).mkdir("D.pdb");
    EXPECT_EQ(Open(db::ModeRead, "D"), 0);
    EXPECT_EQ(db::LastOpenError(), db::ErrCorrupt);
    EXPECT_EQ(Open(db::ModeRead, "Missing"), 0);
    EXPECT_EQ(db::LastOpenError(), db::ErrNoFile);
    EXPECT_EQ(db::OpenDatabase(dir_.filePath("no/such/folder/T"), db::ModeRead), 0);
    EXPECT_EQ(db::LastOpenError(), db::ErrNoFile);
    EXPECT_EQ(db::OpenDatabase(QString(), db::ModeRead), 0);
    EXPECT_EQ(db::LastOpenError(), db::ErrNoFile);
}

// Reads everything an opened table offers; nothing may crash.
void Exercise(db::Handle h)
{
    db::Record r;
    int n = 0;
    // The limit of 100 ends the walk even if damage made the records seem endless.
    for (bool ok = db::MoveFirst(h); ok && n < 100; ok = db::MoveNext(h), ++n) {
        ASSERT_TRUE(db::ReadRecord(h, r));
        db::ReadRecordText(h);
        db::RecordAttributes(h);
    }
    for (int f = 0; f < db::FieldCount(h); ++f) {
        // Each field is searched for a number and for a text whatever its type, so the mismatched
        // kinds are tried as well.
        db::FindFirst(h, f, 2);
        db::FindFirst(h, f, "two");
    }
    db::MoveLast(h);
    db::MovePrevious(h);
}

// A file whose checksum was made to match its bytes again, as someone
// crafting a file would; false when it is too short to carry one.
bool ResealIfPossible(QByteArray& bytes)
{
    if (bytes.size() < 78) {
        return false;
    }
    const quint32 appInfo = qFromBigEndian<quint32>(bytes.constData() + 52);
    // Added in 64 bits, since an offset of 0xFFFFFFF0 plus 32 would wrap round to 16 in 32 bits
    // and pass. The check keeps Reseal from working outside the buffer.
    if (appInfo < 78 || quint64(appInfo) + 32 > quint64(bytes.size())) {
        return false;
    }
    Reseal(bytes);
    return true;
}

TEST_F(StoreBadFile, MutatedFilesOpenOrFailCleanly)
{
    // A fixed seed repeats the same rounds, so the round number in a failure message is enough to
    // find the file again.
    std::mt19937 rng(20240611);
    int opened = 0;
    int refused = 0;
    for (int round = 0; round < 1500; ++round) {
        QByteArray bytes = valid_;
        const int mutations = 1 + int(rng() % 4);
        // One to four mutations; an emptied file ends them early, as a position is drawn modulo
        // its size.
        for (int m = 0; m < mutations && !bytes.isEmpty(); ++m) {
            const int at = int(rng() % quint32(bytes.size()));
            switch (rng() % 6) {
            case 0:
                bytes[at] = char(bytes[at] ^ char(1u << (rng() % 8)));
                break;
            case 1:
                bytes[at] = char(rng());
                break;
            case 2:  // a counter or offset somewhere in the structures
                // Too close to the end this does nothing, so a round can leave the file unchanged;
                // the check after opening allows for that.
                if (at + 4 <= bytes.size()) {
                    const quint32 values[] = {0u, 1u, 0xFFFFFFFFu, 0x7FFFFFFFu, quint32(bytes.size()), quint32(rng())};
                    qToBigEndian<quint32>(values[rng() % 6], bytes.data() + at);
                }
                break;
            case 3:
                bytes.truncate(at);
                break;
            case 4:
                // Inserts 1 to 16 copies of one random byte, which shifts everything behind it
                // away from its recorded offset.
                bytes.insert(at, QByteArray(1 + int(rng() % 16), char(rng())));
                break;
            case 5:
                bytes.remove(at, 1 + int(rng() % 8));
                break;
            }
        }
        // Every other round the checksum is made to match, so that the
        // checks of the structure and the readers behind them are reached.
        const bool crafted = round % 2 == 0 && ResealIfPossible(bytes);
        WriteBytes(PdbFile(), bytes);
        // Multiples of ten are even, so the writable rounds are among those whose checksum is made
        // to match where possible.
        const bool writable = round % 10 == 0;
        const db::Handle h = Open(writable ? db::ModeReadWrite : db::ModeRead);
        if (h == 0) {
            ++refused;
            ASSERT_EQ(db::LastOpenError(), db::ErrCorrupt) << "round " << round;
            ASSERT_EQ(ReadBytes(PdbFile()), bytes) << "round " << round;
            continue;
        }
        // Damage is never served: what opens was crafted, or not changed.
        ASSERT_TRUE(crafted || bytes == valid_) << "round " << round;
        ++opened;
        Exercise(h);
        if (writable && db::FieldCount(h) > 0) {
            // What opened can be written, and opens again afterwards.
            db::AddNew(h);
            db::UpdateRecord(h);
            db::CloseDatabase(h);
            const db::Handle again = Open(db::ModeRead);
            ASSERT_NE(again, 0) << "round " << round << ": " << db::LastOpenError();
            db::CloseDatabase(again);
        } else {
            db::CloseDatabase(h);
        }
        // A journal left by a writable round would otherwise lie beside the next round's file.
        QFile::remove(JournalFile());
    }
    // Both outcomes occur: the mutations are neither all harmless nor all fatal.
    EXPECT_GT(opened, 0);
    EXPECT_GT(refused, 0);
}

TEST_F(StoreBadFile, MutatedJournalsNeverStopTheFileFromOpening)
{
    const db::Handle h = Open();
    // Ten single commits, a deletion and a group of five, so the journal offers different kinds of
    // entry to damage.
    for (int i = 10; i < 20; ++i) {
        Add(h, {i, QString("n%1").arg(i), double(i)});
    }
    ASSERT_TRUE(db::FindFirst(h, 0, 2));
    ASSERT_TRUE(db::DeleteRecord(h));
    db::BeginCommitGroup();
    for (int i = 20; i < 25; ++i) {
        Add(h, {i, QString("g%1").arg(i), 0.5});
    }
    ASSERT_TRUE(db::EndCommitGroup());
    // Abandoned without a checkpoint: these commits exist only in the journal, and the table file
    // still equals valid_.
    db::AbandonAllTablesForTest();
    const QByteArray journal = ReadBytes(JournalFile());
    std::mt19937 rng(99);
    for (int round = 0; round < 300; ++round) {
        QByteArray j = journal;
        const int at = int(rng() % quint32(j.size()));
        if (rng() % 2) {
            j[at] = char(j[at] ^ char(1u << (rng() % 8)));
        } else {
            // The cut may fall anywhere, at 0 too, which leaves an empty journal and the three
            // rows of the file.
            j.truncate(at);
        }
        WriteBytes(JournalFile(), j);
        const db::Handle r = Open(db::ModeRead);
        ASSERT_NE(r, 0) << "round " << round;
        const int count = db::RecordCount(r);
        // The replay stops at the damage: a prefix of the commits, the
        // group of five whole or not at all.
        EXPECT_GE(count, 3);
        // Single commits take the count from 3 up to 13, the deletion brings it to 12, and the
        // whole group makes 17. A count from 14 to 16 would mean a group applied in part.
        EXPECT_TRUE(count <= 13 || count == 17) << count;
        Exercise(r);
        db::CloseDatabase(r);
        // Opening for reading replays the journal without writing the result into the table file.
        EXPECT_EQ(ReadBytes(PdbFile()), valid_);
    }
}

TEST_F(StoreBadFile, JournalEntriesNamingIdentifierZeroAreRefused)
{
    // Identifier 0 marks an empty cell of the identifier index: an entry
    // naming it must not find one, whatever the operation.
    const db::Handle h = Open();
    Add(h, {10, "ten", 10.0});
    db::AbandonAllTablesForTest();
    const QByteArray journal = ReadBytes(JournalFile());
    const std::string zero = LittleEndian32(0);
    // The key 5 in four bytes, then twelve zero bytes: four for the length of the empty text and
    // eight for the double.
    const std::string record = LittleEndian32(5) + std::string(12, '\0');  // {5, "", 0}
    struct Case {
        const char* what;
        std::string entry;
    };
    // The last case wraps the deletion in a group entry, so the check must also reach the entries
    // inside a group.
    const Case cases[] = {
        {"put", JournalEntryBytes(1, zero + std::string(1, '\0') + record)},
        {"delete", JournalEntryBytes(2, zero)},
        {"attributes", JournalEntryBytes(6, zero + std::string(1, '\x80'))},
        {"delete in a group", JournalEntryBytes(7, JournalEntryBytes(2, zero))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string after = JournalEntryBytes(2, LittleEndian32(1));  // would delete "one"
        WriteBytes(JournalFile(), journal + QByteArray::fromStdString(c.entry + after));
        const db::Handle r = Open(db::ModeRead);
        ASSERT_NE(r, 0) << db::LastOpenError();
        // Row 10 shows that the good entry before the bad one was replayed; the row "one" shows
        // that the replay stopped there and the deletion after it had no effect.
        EXPECT_EQ(Rows(r), (QStringList{"1|one|1.5", "2|two|2.5", "3|three\u20ac|3.5", "10|ten|10"}));
        Exercise(r);
        db::AbandonAllTablesForTest();
    }
}

TEST_F(StoreBadFile, DamageIsRefusedAndNeverMadePermanent)
{
    // A journal of good commits beside the file.
    const db::Handle h = Open();
    for (int i = 10; i < 15; ++i) {
        Add(h, {i, QString("n%1").arg(i), double(i)});
    }
    const QStringList all = Snapshot(h);
    db::AbandonAllTablesForTest();
    const QByteArray journal = ReadBytes(JournalFile());
    // One bit flipped anywhere in the file: the header, the record list, the
    // description (fold generation, next identifier), the records.
    for (int at = 0; at < valid_.size(); ++at) {
        SCOPED_TRACE(at);
        QByteArray bytes = valid_;
        // The bit moves with the position: byte 0 has bit 0 flipped, byte 9 has bit 1.
        bytes[at] = char(bytes[at] ^ (1 << (at % 8)));
        WriteBytes(PdbFile(), bytes);
        for (int mode : {db::ModeRead, db::ModeReadWrite}) {
            ASSERT_EQ(Open(mode), 0);
            ASSERT_EQ(db::LastOpenError(), db::ErrCorrupt);
        }
        // Checked after the read-write open too: folding the journal into a damaged file would
        // overwrite the evidence and use up the commits.
        ASSERT_EQ(ReadBytes(PdbFile()), bytes);
        ASSERT_EQ(ReadBytes(JournalFile()), journal);  // no commit lost for good
    }
    WriteBytes(PdbFile(), valid_);
    // With the good bytes back, the same journal still yields all eight rows, three from the file
    // and five from the commits.
    EXPECT_EQ(Snapshot(Open()), all);
}

}  // namespace
}  // namespace storetest
