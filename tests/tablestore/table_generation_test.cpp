// Each table's generation and the tables a piece of work read: a value
// computed from a few tables stays true while those keep their generations,
// whatever is written elsewhere.
#include "store_test_util.h"

#include "platform/tablestore/content_generation.h"
#include "platform/tablestore/group_abandon.h"

#include <QFileInfo>

#include <functional>

namespace storetest {
namespace {

using TableGenerations = StoreTest;

// The tables noted, by file name.
QStringList Names(const std::vector<std::pair<QString, quint64>>& tables)
{
    // Generations are listed by table key; only the last path part is kept, and sorting makes the
    // comparison independent of the order of noting.
    QStringList names;
    for (const auto& [key, generation] : tables) {
        names << QFileInfo(key).fileName();
    }
    names.sort();
    return names;
}

TEST_F(TableGenerations, EveryTableReadOpenedOrLookedForIsNoted)
{
    for (const QString& name : {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("Other")}) {
        const db::Handle h = Create(kPair, name);
        Add(h, {1, "x"});
        db::CloseDatabase(h);
    }
    // Held open from before, as the kept rate tables are.
    const db::Handle held = Open(db::ModeRead, QStringLiteral("B"));
    // Open throughout like `held`, but read only once the noting is over, so it must be absent
    // from the result.
    const db::Handle other = Open(db::ModeRead, QStringLiteral("Other"));
    std::vector<std::pair<QString, quint64>> tables;
    {
        // Noting lasts as long as this object lives, hence the inner block; the list has to be
        // taken out before the block ends.
        const db::TableReads reads;
        const db::Handle a = Open(db::ModeRead, QStringLiteral("A"));
        EXPECT_EQ(db::GetField(a, 1).toString(), QStringLiteral("x"));
        db::CloseDatabase(a);
        // The open happened before noting began, so it is this read alone that must bring B into
        // the list.
        EXPECT_EQ(db::GetField(held, 1).toString(), QStringLiteral("x"));
        // A failed open counts as well: a result that relied on the table being absent is no
        // longer true once someone makes it.
        EXPECT_EQ(db::OpenDatabase(Path(QStringLiteral("Missing")), db::ModeRead), 0);
        tables = reads.Generations();
    }
    // Read after the reads ended: not noted.
    EXPECT_EQ(db::GetField(other, 1).toString(), QStringLiteral("x"));
    EXPECT_EQ(Names(tables), (QStringList{"A", "B", "Missing"}));
    db::CloseDatabase(held);
    db::CloseDatabase(other);
}

TEST_F(TableGenerations, OnlyAChangeToANotedTableMovesItsGeneration)
{
    for (const QString& name : {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("Other")}) {
        const db::Handle h = Create(kPair, name);
        Add(h, {1, "x"});
        db::CloseDatabase(h);
    }
    // Notes B too, despite the name. Opening is enough here, no field is read. It runs anew for
    // each case, because earlier cases have already moved some generations.
    const auto noteAandMissing = [&] {
        const db::TableReads reads;
        db::CloseDatabase(Open(db::ModeRead, QStringLiteral("A")));
        db::CloseDatabase(Open(db::ModeRead, QStringLiteral("B")));
        db::OpenDatabase(Path(QStringLiteral("Missing")), db::ModeRead);
        return reads.Generations();
    };
    struct Case {
        const char* name;
        std::function<void()> change;
        bool moves;
    };
    // The cases share their tables and run in this order, each on what the one before left. Other
    // is gone after the second case, Missing exists after the one that makes it, and A is deleted
    // last because earlier cases still open it.
    const Case cases[] = {
        {"another table written",
         [&] {
             const db::Handle h = Open(db::ModeReadWrite, QStringLiteral("Other"));
             Add(h, {2, "y"});
             db::CloseDatabase(h);
         },
         false},
        {"another table sorted and deleted",
         [&] {
             const db::Handle h = Open(db::ModeReadWrite, QStringLiteral("Other"));
             db::SortTable(h, QStringLiteral("Name"));
             db::CloseDatabase(h);
             bool gone = false;
             db::DeleteDatabase(Path(QStringLiteral("Other")), gone);
             EXPECT_TRUE(gone);
         },
         false},
        {"a noted table opened for writing and closed unchanged",
         [&] { db::CloseDatabase(Open(db::ModeReadWrite, QStringLiteral("A"))); }, false},
        {"a record added",
         [&] {
             const db::Handle h = Open(db::ModeReadWrite, QStringLiteral("A"));
             Add(h, {2, "y"});
             db::CloseDatabase(h);
         },
         true},
        {"a record's attributes",
         [&] {
             const db::Handle h = Open(db::ModeReadWrite, QStringLiteral("B"));
             // Acts on the record that is current right after opening; no field value changes, yet
             // the generation must move.
             ASSERT_TRUE(db::SetRecordAttributes(h, db::AttrDeleted));
             db::CloseDatabase(h);
         },
         true},
        {"a commit group that wrote a noted table",
         [&] {
             db::BeginCommitGroup();
             const db::Handle h = Open(db::ModeReadWrite, QStringLiteral("B"));
             // An ASSERT in a lambda leaves only the lambda, so the loop still goes on to its
             // checks.
             ASSERT_TRUE(db::DeleteRecord(h));
             db::CloseDatabase(h);
             EXPECT_TRUE(db::EndCommitGroup());
         },
         true},
        {"the missing table made", [&] { db::CloseDatabase(Create(kPair, QStringLiteral("Missing"))); }, true},
        {"a noted table deleted",
         [&] {
             bool gone = false;
             db::DeleteDatabase(Path(QStringLiteral("A")), gone);
             EXPECT_TRUE(gone);
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto tables = noteAandMissing();
        // Makes sure the notes hold before the change, so that a difference found afterwards comes
        // from the change alone.
        ASSERT_TRUE(db::TablesUnchanged(tables));
        const quint64 before = db::ContentGeneration();
        c.change();
        EXPECT_EQ(db::TablesUnchanged(tables), !c.moves);
        if (c.moves) {
            // Whatever moves one table moves the whole store's number too.
            EXPECT_GT(db::ContentGeneration(), before);
        }
    }
}


// The changes a table's record log hands back since a generation: each
// record's first sort key before and after, or nothing known once the table
// changed as a whole.
TEST_F(TableGenerations, RecordChangesCarryTheFirstKeyBeforeAndAfter)
{
    const db::Handle h = Create(kPair);
    // Sorting by Key makes the number in field 0 the first sort key, which is what the log
    // reports. It is done before `start` is taken, as a sort would make the changes since then
    // unknown.
    ASSERT_TRUE(db::SortTable(h, QStringLiteral("Key")));
    const QString key = db::TableKey(h);
    const quint64 start = db::TableGeneration(key);
    const qint32 first = Add(h, {5, "a"});
    Add(h, {7, "b"});
    // The second Add left its own record current, so the edit has to go back to the first.
    ASSERT_TRUE(db::GoToRecordID(h, first));
    ASSERT_TRUE(db::EditRecord(h));
    ASSERT_TRUE(db::SetField(h, 0, 9));
    ASSERT_TRUE(db::UpdateRecord(h));
    // The edited record is still current, now with key 9; a change of attributes alone is logged
    // with the same key on both sides, 9:9.
    ASSERT_TRUE(db::SetRecordAttributes(h, db::AttrDeleted));
    ASSERT_TRUE(db::FindFirst(h, 0, 7));
    ASSERT_TRUE(db::DeleteRecord(h));

    std::vector<db::RecordChange> changes;
    ASSERT_TRUE(db::RecordChangesSince(key, start, changes));
    // Writes a change as before:after>id, with a dash where the record did not exist: adding key 5
    // gives "-:5", deleting key 7 gives "7:-".
    const auto text = [](const db::RecordChange& c) {
        return QStringLiteral("%1:%2>%3")
            .arg(c.before ? QString::number(c.keyBefore) : QStringLiteral("-"))
            .arg(c.after ? QString::number(c.keyAfter) : QStringLiteral("-"))
            .arg(c.recordId);
    };
    QStringList seen;
    for (const db::RecordChange& c : changes) {
        seen << text(c);
    }
    // One entry per write, in the order written, even where two concern the same record. The edit
    // of 5 to 9 is logged once, and the second record's id is expected to follow the first's.
    EXPECT_EQ(seen, (QStringList{QStringLiteral("-:5>%1").arg(first), QStringLiteral("-:7>%1").arg(first + 1),
                                 QStringLiteral("5:9>%1").arg(first), QStringLiteral("9:9>%1").arg(first),
                                 QStringLiteral("7:->%1").arg(first + 1)}));
    // From the latest generation on: nothing.
    ASSERT_TRUE(db::RecordChangesSince(key, db::TableGeneration(key), changes));
    // The vector still held the five changes from above, so this also shows that the call replaces
    // its content.
    EXPECT_TRUE(changes.empty());

    struct Case {
        const char* name;
        std::function<void()> change;
    };
    const Case wholeTable[] = {
        {"sorted", [&] { ASSERT_TRUE(db::SortTable(h, QStringLiteral("Key,Name"))); }},
        {"emptied", [&] { ASSERT_TRUE(db::DeleteAllRecords(h)); }},
        {"a group abandoned (read again from its file)",
         [&] {
             // The handle stays open across the abandoned group and is used again below.
             db::BeginCommitGroup();
             Add(h, {1, "z"});
             db::AbandonCommitGroup();
         }},
    };
    for (const Case& c : wholeTable) {
        SCOPED_TRACE(c.name);
        // The first case leaves the table sorted by two fields, so each round sets the order back,
        // before taking the generation it asks from.
        ASSERT_TRUE(db::SortTable(h, QStringLiteral("Key")));
        const quint64 before = db::TableGeneration(key);
        // An ordinary change that would be known by itself; the whole-table change after it makes
        // this one unknown too.
        Add(h, {3, "c"});
        c.change();
        EXPECT_FALSE(db::RecordChangesSince(key, before, changes));
        // Known again for what comes after.
        const quint64 after = db::TableGeneration(key);
        Add(h, {4, "d"});
        ASSERT_TRUE(db::RecordChangesSince(key, after, changes));
        // Just the record added after `after`, with nothing left over from the whole-table change.
        EXPECT_EQ(changes.size(), 1u);
    }
    // A long run of writes: the oldest changes are no longer known, the
    // newest still are.
    const quint64 beforeRun = db::TableGeneration(key);
    quint64 nearEnd = 0;
    for (int i = 0; i < 5000; ++i) {
        // Taken before record 4990 is added, so the adds from 4990 to 4999 come after it: the 10
        // changes expected below.
        if (i == 4990) {
            nearEnd = db::TableGeneration(key);
        }
        Add(h, {100 + i, "r"});
    }
    // False means the log no longer reaches back that far, and a caller must take the whole table
    // as changed.
    EXPECT_FALSE(db::RecordChangesSince(key, beforeRun, changes));
    ASSERT_TRUE(db::RecordChangesSince(key, nearEnd, changes));
    EXPECT_EQ(changes.size(), 10u);
    db::CloseDatabase(h);

    // A table whose first key is a text: no change is told one by one.
    const db::Handle named = Create(kPair, QStringLiteral("Named"));
    // The reported keys are numbers, so a text as first sort key leaves nothing to report, even
    // for a single added record.
    ASSERT_TRUE(db::SortTable(named, QStringLiteral("Name")));
    const quint64 beforeNamed = db::TableGeneration(db::TableKey(named));
    Add(named, {1, "x"});
    EXPECT_FALSE(db::RecordChangesSince(db::TableKey(named), beforeNamed, changes));
    db::CloseDatabase(named);
}

}  // namespace
}  // namespace storetest
