// A table's content stamp: the same for the same files, read by the writer
// that wrote them or loaded afresh from a copy, and moved by every commit
// and fold; none while a commit group holds a part of the table.
#include "store_test_util.h"

#include "platform/tablestore/content_stamp.h"

#include "platform/tablestore/group_abandon.h"

namespace storetest {
namespace {

using ContentStamps = StoreTest;

db::ContentStamp StampOf(db::Handle h)
{
    db::ContentStamp stamp;
    EXPECT_TRUE(db::TableContentStamp(h, stamp));
    return stamp;
}

class CopiedStamps : public StoreTest {
protected:
    // The table's files copied under a new name and loaded from there, as
    // another process or a later start reads them.
    db::ContentStamp StampOfCopy(const QString& copy, const QByteArray& journalTail = QByteArray())
    {
        QFile::remove(PdbFile(copy));
        QFile::remove(JournalFile(copy));
        EXPECT_TRUE(QFile::copy(PdbFile(), PdbFile(copy)));
        if (QFile::exists(JournalFile())) {
            EXPECT_TRUE(QFile::copy(JournalFile(), JournalFile(copy)));
            if (!journalTail.isEmpty()) {
                QFile journal(JournalFile(copy));
                EXPECT_TRUE(journal.open(QIODevice::Append));
                journal.write(journalTail);
            }
        }
        const db::Handle h = Open(db::ModeRead, copy);
        const db::ContentStamp stamp = StampOf(h);
        db::CloseDatabase(h);
        return stamp;
    }
};

TEST_F(CopiedStamps, TheFilesGiveTheStampTheirWriterHas)
{
    db::Handle h = Create(kPair);
    for (int i = 0; i < 20; ++i) {
        Add(h, {i, "x"});
    }
    const db::ContentStamp written = StampOf(h);
    EXPECT_GT(written.journalLength, 0u);
    EXPECT_EQ(StampOfCopy("A"), written);
    // A torn entry behind the last whole one does not count.
    EXPECT_EQ(StampOfCopy("B", QByteArray("\x10\0\0\0torn", 8)), written);

    // A record changed to a value of the same size: the journal is as long
    // as another history's, and the chain differs.
    ASSERT_TRUE(db::GoToRecordIndex(h, 3));
    ASSERT_TRUE(db::EditRecord(h));
    ASSERT_TRUE(db::SetField(h, 1, "y"));
    ASSERT_TRUE(db::UpdateRecord(h));
    const db::ContentStamp y = StampOf(h);
    EXPECT_NE(y, written);
    EXPECT_EQ(StampOfCopy("C"), y);
    ASSERT_TRUE(db::GoToRecordIndex(h, 3));
    ASSERT_TRUE(db::EditRecord(h));
    ASSERT_TRUE(db::SetField(h, 1, "x"));
    ASSERT_TRUE(db::UpdateRecord(h));
    // The content of before, by another history: a stamp tells histories.
    const db::ContentStamp back = StampOf(h);
    EXPECT_NE(back, y);
    EXPECT_NE(back, written);

    // A fold: a new generation and nonce, no journal.
    db::CloseDatabase(h);
    ASSERT_TRUE(db::CheckpointDatabases());
    h = Open(db::ModeRead);
    const db::ContentStamp folded = StampOf(h);
    EXPECT_EQ(folded.generation, back.generation + 1);
    EXPECT_EQ(folded.journalLength, 0u);
    EXPECT_EQ(StampOfCopy("D"), folded);
    db::CloseDatabase(h);
}

TEST_F(ContentStamps, NoneWhileACommitGroupHoldsAPartOfTheTable)
{
    const db::Handle h = Create(kPair);
    Add(h, {1, "x"});
    const db::ContentStamp before = StampOf(h);
    db::BeginCommitGroup();
    Add(h, {2, "y"});
    db::ContentStamp stamp;
    EXPECT_FALSE(db::TableContentStamp(h, stamp));
    db::AbandonCommitGroup();
    EXPECT_EQ(StampOf(h), before);
    db::BeginCommitGroup();
    Add(h, {2, "y"});
    EXPECT_TRUE(db::EndCommitGroup());
    EXPECT_NE(StampOf(h), before);
    db::CloseDatabase(h);
    EXPECT_FALSE(db::TableContentStamp(h, stamp));
}

}  // namespace
}  // namespace storetest
