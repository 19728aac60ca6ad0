// Each table's generation and the tables a piece of work read: a value
// computed from a few tables stays true while those keep their generations,
// whatever is written elsewhere.
#include "store_test_util.h"

#include "platform/tablestore/content_generation.h"

#include <QFileInfo>

#include <functional>

namespace storetest {
namespace {

using TableGenerations = StoreTest;

// The tables noted, by file name.
QStringList Names(const std::vector<std::pair<QString, quint64>>& tables)
{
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
    const db::Handle other = Open(db::ModeRead, QStringLiteral("Other"));
    std::vector<std::pair<QString, quint64>> tables;
    {
        const db::TableReads reads;
        const db::Handle a = Open(db::ModeRead, QStringLiteral("A"));
        EXPECT_EQ(db::GetField(a, 1).toString(), QStringLiteral("x"));
        db::CloseDatabase(a);
        EXPECT_EQ(db::GetField(held, 1).toString(), QStringLiteral("x"));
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
             ASSERT_TRUE(db::SetRecordAttributes(h, db::AttrDeleted));
             db::CloseDatabase(h);
         },
         true},
        {"a commit group that wrote a noted table",
         [&] {
             db::BeginCommitGroup();
             const db::Handle h = Open(db::ModeReadWrite, QStringLiteral("B"));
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

}  // namespace
}  // namespace storetest
