// Moving through a table: ends, indexes, identifiers, deletion.
#include "store_test_util.h"

namespace storetest {
namespace {

using StoreCursor = StoreTest;

// With no record there is no position to hold, so the end and start tests are both true at once
// and stay so after refused moves.
TEST_F(StoreCursor, EmptyTableIsBothEofAndBof)
{
    const db::Handle h = Create(kPair);
    EXPECT_TRUE(db::IsEOF(h));
    EXPECT_TRUE(db::IsBOF(h));
    EXPECT_EQ(db::RecordCount(h), 0);
    // Index -1 and identifier 0 are the answers for no current record. Neither can be taken for a
    // real one, as indexes start at 0 and identifiers are positive.
    EXPECT_EQ(db::CurrentRecordIndex(h), -1);
    EXPECT_EQ(db::CurrentRecordID(h), 0);
    EXPECT_FALSE(db::MoveFirst(h));
    EXPECT_EQ(db::LastError(h), db::ErrNoRecord);
    EXPECT_FALSE(db::MoveLast(h));
    EXPECT_FALSE(db::MoveNext(h));
    EXPECT_FALSE(db::MovePrevious(h));
    EXPECT_TRUE(db::IsEOF(h));
    EXPECT_TRUE(db::IsBOF(h));
    EXPECT_FALSE(db::GetField(h, 0).isValid());
    EXPECT_EQ(db::LastError(h), db::ErrNoRecord);
    db::Record r;
    EXPECT_FALSE(db::ReadRecord(h, r));
    EXPECT_FALSE(db::DeleteRecord(h));
    EXPECT_EQ(db::LastError(h), db::ErrNoRecord);
    // Emptying an already empty table succeeds, unlike DeleteRecord, which needs a current record.
    EXPECT_TRUE(db::DeleteAllRecords(h));
}

TEST_F(StoreCursor, WalksBothWaysAndStopsAtTheEnds)
{
    const db::Handle h = Create(kPair);
    for (int i = 0; i < 3; ++i) {
        Add(h, {i, QString("r%1").arg(i)});
    }
    db::CloseDatabase(h);
    const db::Handle r = Open(db::ModeRead);
    // A fresh handle stands on the first record.
    EXPECT_EQ(db::CurrentRecordIndex(r), 0);
    EXPECT_FALSE(db::IsBOF(r));
    EXPECT_FALSE(db::IsEOF(r));

    ASSERT_TRUE(db::MoveLast(r));
    EXPECT_EQ(db::GetField(r, 1).toString(), "r2");
    // A move that returns false can still change the position: from index 2 the cursor goes past
    // the end, where the index reads -1.
    EXPECT_FALSE(db::MoveNext(r));
    EXPECT_TRUE(db::IsEOF(r));
    EXPECT_FALSE(db::IsBOF(r));
    EXPECT_EQ(db::CurrentRecordIndex(r), -1);
    EXPECT_FALSE(db::MoveNext(r));  // stays past the end
    EXPECT_TRUE(db::IsEOF(r));
    // From past the end, back to the last record.
    ASSERT_TRUE(db::MovePrevious(r));
    EXPECT_EQ(db::CurrentRecordIndex(r), 2);

    ASSERT_TRUE(db::MoveFirst(r));
    EXPECT_FALSE(db::MovePrevious(r));
    EXPECT_TRUE(db::IsBOF(r));
    EXPECT_FALSE(db::IsEOF(r));
    EXPECT_EQ(db::LastError(r), db::ErrNoRecord);
    EXPECT_FALSE(db::MovePrevious(r));
    EXPECT_TRUE(db::IsBOF(r));
    // From before the start, forward to the first record.
    ASSERT_TRUE(db::MoveNext(r));
    EXPECT_EQ(db::CurrentRecordIndex(r), 0);
    // The successful move clears the ErrNoRecord left by the refused MovePrevious.
    EXPECT_EQ(db::LastError(r), db::ErrNone);
}

TEST_F(StoreCursor, IndexesAndIdentifiers)
{
    const db::Handle h = Create(kPair);
    QList<qint32> ids;
    for (int i = 0; i < 5; ++i) {
        // With no sort order set, records stand in the order they were added, so ids[i] belongs to
        // the record at index i with key i.
        ids << Add(h, {i, QString("r%1").arg(i)});
    }
    // Identifiers are positive and distinct.
    for (int i = 0; i < ids.size(); ++i) {
        EXPECT_GT(ids[i], 0);
        EXPECT_EQ(ids.count(ids[i]), 1);
    }
    ASSERT_TRUE(db::GoToRecordIndex(h, 3));
    EXPECT_EQ(db::CurrentRecordIndex(h), 3);
    EXPECT_EQ(db::CurrentRecordID(h), ids[3]);
    // Five records have indexes 0 to 4, so 5 is the first one out of range.
    EXPECT_FALSE(db::GoToRecordIndex(h, 5));
    EXPECT_EQ(db::LastError(h), db::ErrNoRecord);
    EXPECT_FALSE(db::GoToRecordIndex(h, -1));
    EXPECT_EQ(db::CurrentRecordIndex(h), 3);  // a refused move moves nothing

    ASSERT_TRUE(db::GoToRecordID(h, ids[1]));
    EXPECT_EQ(db::GetField(h, 0).toInt(), 1);
    EXPECT_EQ(db::LastError(h), db::ErrNone);
    // An unknown identifier gives ErrNotFound, while an index out of range gives ErrNoRecord.
    EXPECT_FALSE(db::GoToRecordID(h, 0));
    EXPECT_EQ(db::LastError(h), db::ErrNotFound);
    EXPECT_FALSE(db::GoToRecordID(h, 999999));
    EXPECT_EQ(db::LastError(h), db::ErrNotFound);
    EXPECT_EQ(db::CurrentRecordID(h), ids[1]);
}

TEST_F(StoreCursor, DeleteMakesTheFollowingRecordCurrent)
{
    const db::Handle h = Create(kPair);
    QList<qint32> ids;
    for (int i = 0; i < 4; ++i) {
        ids << Add(h, {i, QString("r%1").arg(i)});
    }
    ASSERT_TRUE(db::GoToRecordIndex(h, 1));
    ASSERT_TRUE(db::DeleteRecord(h));
    // Keys 0, 1, 2, 3 become 0, 2, 3. The index stays 1 but now names the record with key 2, so a
    // caller must not step forward after deleting.
    EXPECT_EQ(db::CurrentRecordIndex(h), 1);
    EXPECT_EQ(db::GetField(h, 0).toInt(), 2);
    EXPECT_EQ(db::RecordCount(h), 3);
    // The deleted identifier is gone for good.
    EXPECT_FALSE(db::GoToRecordID(h, ids[1]));
    EXPECT_EQ(db::LastError(h), db::ErrNotFound);
    EXPECT_EQ(db::GetField(h, 0).toInt(), 2);

    // Deleting the last record leaves the cursor past the end.
    ASSERT_TRUE(db::MoveLast(h));
    ASSERT_TRUE(db::DeleteRecord(h));
    EXPECT_TRUE(db::IsEOF(h));
    EXPECT_EQ(db::RecordCount(h), 2);

    // The loop the callers write: delete while not at the end.
    ASSERT_TRUE(db::MoveFirst(h));
    // No MoveNext here: each deletion already brings up the following record, and a further step
    // would skip it. The assertion leaves the test if a deletion fails, so the loop cannot spin.
    while (!db::IsEOF(h)) {
        ASSERT_TRUE(db::DeleteRecord(h));
    }
    EXPECT_EQ(db::RecordCount(h), 0);
    EXPECT_TRUE(db::IsBOF(h));

    // Identifiers are never handed out again, not even after reopening.
    const qint32 next = Add(h, {9, "new"});
    // The table was empty before this Add, so the new number cannot have been worked out from the
    // records still present.
    for (qint32 id : ids) {
        EXPECT_GT(next, id);
    }
    db::CloseDatabase(h);
    const db::Handle again = Open();
    const qint32 later = Add(again, {10, "later"});
    EXPECT_GT(later, next);
}

TEST_F(StoreCursor, DeleteAllEmptiesTheTableAndKeepsIdentifiersUnique)
{
    const db::Handle h = Create(kPair);
    const qint32 first = Add(h, {1, "a"});
    Add(h, {2, "b"});
    ASSERT_TRUE(db::DeleteAllRecords(h));
    EXPECT_EQ(db::RecordCount(h), 0);
    EXPECT_TRUE(db::IsEOF(h));
    EXPECT_TRUE(db::IsBOF(h));
    EXPECT_FALSE(db::GoToRecordID(h, first));
    // If first is 1, the second record took at least 2, so the new identifier must be 3 or more.
    // Numbering restarted by the deletion would fail here.
    EXPECT_GT(Add(h, {3, "c"}), first + 1);
}

TEST_F(StoreCursor, AttributesAndTheTableFlag)
{
    const db::Handle h = Create(kPair);
    Add(h, {1, "a"});
    Add(h, {2, "b"});
    ASSERT_TRUE(db::MoveFirst(h));
    EXPECT_EQ(db::RecordAttributes(h), 0);
    // Attributes are set straight on the current record, with no EditRecord and UpdateRecord
    // around the call.
    ASSERT_TRUE(db::SetRecordAttributes(h, db::AttrDeleted | 0x01));
    EXPECT_EQ(db::RecordAttributes(h), 0x81);
    // A record marked deleted is still there; its readers skip it.
    EXPECT_EQ(db::RecordCount(h), 2);
    // An edit keeps the attributes.
    ASSERT_TRUE(db::EditRecord(h));
    ASSERT_TRUE(db::SetField(h, 1, "a2"));
    ASSERT_TRUE(db::UpdateRecord(h));
    EXPECT_EQ(db::RecordAttributes(h), 0x81);
    EXPECT_FALSE(db::TableFlag(h));
    ASSERT_TRUE(db::SetTableFlag(h, true));
    EXPECT_TRUE(db::TableFlag(h));
    db::CloseDatabase(h);

    const db::Handle r = Open(db::ModeRead);
    EXPECT_TRUE(db::TableFlag(r));
    EXPECT_EQ(db::RecordAttributes(r), 0x81);
    ASSERT_TRUE(db::MoveNext(r));
    EXPECT_EQ(db::RecordAttributes(r), 0);
    EXPECT_FALSE(db::MoveNext(r));
    // An unmarked record also answers 0, so this value alone does not tell whether a record is
    // current.
    EXPECT_EQ(db::RecordAttributes(r), 0);  // nothing current
}

TEST_F(StoreCursor, MovesDropAPendingEditAndReadsSeeIt)
{
    const db::Handle h = Create(kPair);
    Add(h, {1, "a"});
    Add(h, {2, "b"});
    ASSERT_TRUE(db::MoveFirst(h));
    ASSERT_TRUE(db::EditRecord(h));
    ASSERT_TRUE(db::SetField(h, 1, "pending"));
    EXPECT_EQ(db::GetField(h, 1).toString(), "pending");
    EXPECT_EQ(db::ReadRecordText(h), "1\tpending");
    // The move succeeds and silently discards the edit, so changes must be stored with
    // UpdateRecord before the cursor moves.
    ASSERT_TRUE(db::MoveNext(h));
    // The edit does not follow the cursor: the update is refused, not applied to the second
    // record.
    EXPECT_FALSE(db::UpdateRecord(h));
    EXPECT_EQ(db::LastError(h), db::ErrNotEditing);
    ASSERT_TRUE(db::MoveFirst(h));
    EXPECT_EQ(db::GetField(h, 1).toString(), "a");
}

TEST_F(StoreCursor, NextUniqueValueGivesDistinctCandidatesAboveTheIdentifierRange)
{
    const db::Handle h = Create(kPair);
    // No record is added between the calls, so asking is itself what advances the sequence.
    const qint32 a = db::NextUniqueValue(h);
    const qint32 b = db::NextUniqueValue(h);
    EXPECT_NE(a, b);
    // Record identifiers fit in three bytes, at most 0xFFFFFF, so 0x1000000 is one above the
    // largest.
    EXPECT_GT(a, 0x1000000 + 10000);  // above every record identifier + 10000
    EXPECT_EQ(db::LastError(h), db::ErrNone);
    db::CloseDatabase(h);
    // The sequence carries on across closing.
    const db::Handle again = Open();
    const qint32 c = db::NextUniqueValue(again);
    EXPECT_NE(c, a);
    EXPECT_NE(c, b);
}

}  // namespace
}  // namespace storetest
