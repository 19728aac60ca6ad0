// Child lines as work copies on the real tables of a started program, with
// other owners' lines around the record in the window.
#include "detail_fixture.h"

#include "detail/detail_child_lines.h"
#include "detail/detail_seams.h"
#include "detail/detail_state.h"

#include "../tablestore/fault_env.h"

#include "datastore/datastore_state.h"
#include "datastore/table_catalogue.h"
#include "datastore/table_modules.h"
#include "datastore/table_records.h"
#include "foundation/dates.h"
#include "language/language_tables.h"
#include "lookups/lookups_state.h"
#include "shell/message_panel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

namespace db = AFCoreDatabase;

namespace {

// The record in the window; lines of owners 5 and 9 sort before and after it, so a loop that runs
// past its owner at either end shows up.
constexpr qint32 kOwner = 7;

// The id is compared together with the columns, so a Cancel that rebuilt a line under a new id
// would not pass as a restore.
struct Row {
    qint32 id;
    db::Record record;
    bool operator==(const Row&) const = default;
};

// Columns 6 and 7 get 3 and 4 rather than 0, so that a work copy, which must have 0 in both, can
// be told from a plain duplicate of the row.
db::Record CategoryLine(qint32 owner, qint16 order, qint16 workEria, qint32 category, double amount,
                        float quantity = 1, qint32 uid = 0)
{
    return {owner, order, workEria, category, amount, quantity, qint32(3), qint32(4), uid};
}

// Person lines have no quantity, so the columns after the amount stand one place earlier than in a
// category line.
db::Record PersonLine(qint32 owner, qint16 order, qint16 workEria, qint32 person, double amount)
{
    return {owner, order, workEria, person, amount, qint32(3), qint32(4), qint32(0)};
}

// The record is taken by value, so the calls can be nested without changing the original.
db::Record With(db::Record r, int column, const QVariant& value)
{
    r[column] = value;
    return r;
}

// Here columns 3 and 4 are the two dates, and the amount is column 5.
db::Record BudgetLine(qint32 owner, qint16 order, qint16 workEria, double start, double end, double amount)
{
    return {owner, order, workEria, start, end, amount, qint32(3), qint32(4), qint32(0)};
}

// The tests work on the life of a line through its column 2. Committed is the stored state; an
// edit hides the committed row and adds a work copy beside it. A commit keeps the copy and drops
// the hidden row, a rollback does the reverse. Comparing snapshots of the table taken by Rows
// before and after a call shows both what changed and what had to stay.
class ChildLinesTest : public DetailTest {
protected:
    void SetUp() override
    {
        DetailTest::SetUp();
        SetScreen(3);
        DetailState().DetailMode = 1;
        // Pages 1 and 2 belong to the action and page 3 to the category, so both buffers get the
        // same owner.
        Lookups().ScreenRecordBuffer.Action.ActionID = kOwner;
        DataStore().CategoryBuffer.CategoryID = kOwner;
        DetailState().DetailFocus[1] = 1;
        // No cells are built here. The range is set by hand so that the cells LinkLine places at
        // 250 to 253 lie within page 1.
        Page(1).FirstField = 244;
        Page(1).LastField = 282;
        for (int kind : {1, 2, 3}) {
            db::Handle h = 0;
            ASSERT_TRUE(OpenChildTable(kind, h)) << kind;
            db::DeleteAllRecords(h);
            db::CloseDatabase(h);
        }
    }

    // Stores the row as given, without the rules of the child line functions, so a test can begin
    // from any state, hidden rows and work copies included.
    qint32 Add(int kind, const db::Record& record)
    {
        db::Handle h = 0;
        EXPECT_TRUE(OpenChildTable(kind, h));
        db::AddNew(h);
        EXPECT_TRUE(db::WriteRecord(h, record));
        EXPECT_TRUE(db::UpdateRecord(h));
        const qint32 id = db::CurrentRecordID(h);
        db::CloseDatabase(h);
        return id;
    }

    // The whole table in its sort order.
    std::vector<Row> Rows(int kind)
    {
        std::vector<Row> rows;
        db::Handle h = 0;
        EXPECT_TRUE(OpenChildTable(kind, h));
        db::MoveFirst(h);
        // Hidden rows and work copies are read as well; nothing is filtered here.
        while (!db::IsEOF(h)) {
            Row r{db::CurrentRecordID(h), {}};
            db::ReadRecord(h, r.record);
            rows.push_back(r);
            db::MoveNext(h);
        }
        db::CloseDatabase(h);
        return rows;
    }

    // A missing id fails the test without stopping it, and the empty row returned then has no
    // column to match.
    Row RowById(int kind, qint32 id)
    {
        for (const Row& r : Rows(kind)) {
            if (r.id == id) {
                return r;
            }
        }
        ADD_FAILURE() << "no row " << id;
        return {};
    }

    // Keeps the sort order of the table, which the tests on line order rely on.
    std::vector<Row> RowsOf(int kind, qint32 owner)
    {
        std::vector<Row> out;
        for (const Row& r : Rows(kind)) {
            if (r.record.value(0).toInt() == owner) {
                out.push_back(r);
            }
        }
        return out;
    }

    // A line of page 1 whose cells (amount and category) name the row.
    void LinkLine(int firstCell, qint32 rowId)
    {
        // The cell is reset first so that nothing of an earlier line stays in it. Column then
        // names the table column the cell edits: 4 for the amount, 3 for the category.
        Fld(firstCell) = DetailField{};
        Fld(firstCell).ChildKind = 1;
        Fld(firstCell).Column = 4;
        Fld(firstCell).LinkID = rowId;
        Fld(firstCell + 1) = DetailField{};
        Fld(firstCell + 1).ChildKind = 1;
        Fld(firstCell + 1).Column = 3;
        Fld(firstCell + 1).LinkID = rowId;
    }

    // Lines of owners 5 and 9 around the three lines of the record.
    std::vector<qint32> SeedThreeLines()
    {
        Add(1, CategoryLine(5, 1, 0, 40, 1));
        Add(1, CategoryLine(5, 2, 0, 41, 2));
        std::vector<qint32> ids;
        // The UIDs 901 to 903 differ so that a copy can be traced to the row it replaces.
        ids.push_back(Add(1, CategoryLine(kOwner, 1, 0, 50, 10, 1, 901)));
        ids.push_back(Add(1, CategoryLine(kOwner, 2, 0, 51, 20, 1, 902)));
        ids.push_back(Add(1, CategoryLine(kOwner, 3, 0, 52, 30, 1, 903)));
        Add(1, CategoryLine(9, 1, 0, 60, 5));
        return ids;
    }
};

TEST_F(ChildLinesTest, EditingACommittedLineTwiceMakesOneWorkCopyAndCancelRestoresTheTable)
{
    const std::vector<qint32> ids = SeedThreeLines();
    const std::vector<Row> before = Rows(1);
    LinkLine(250, ids[1]);
    LinkLine(252, ids[2]);

    Fld(250).Text = QStringLiteral("12.5");
    WriteChangeToDB(1, 250);
    const Row hidden = RowById(1, ids[1]);
    // The first edit leaves the committed row in place and only hides it, because Cancel needs its
    // old values.
    EXPECT_EQ(hidden.record.value(2).toInt(), WorkEria::Hidden);
    EXPECT_EQ(hidden.record.value(4).toDouble(), 20);  // the original keeps its value
    const qint32 copyId = Fld(250).LinkID;
    // Were the cell still on the hidden row, the next keystroke would change the original.
    ASSERT_NE(copyId, ids[1]);
    EXPECT_EQ(Fld(251).LinkID, copyId) << "the whole line follows the copy";
    EXPECT_EQ(Fld(252).LinkID, ids[2]) << "another line keeps its row";
    const Row copy = RowById(1, copyId);
    // Sync and GID 0, the UID of the row it replaces.
    EXPECT_EQ(copy.record,
              With(With(CategoryLine(kOwner, 2, WorkEria::WorkCopy, 51, 12.5, 1, 902), 6, 0), 7, 0));
    // One row more: the original is hidden, not deleted, and the copy stands beside it.
    EXPECT_EQ(Rows(1).size(), before.size() + 1);

    Fld(250).Text = QStringLiteral("14");
    WriteChangeToDB(1, 250);
    EXPECT_EQ(Fld(250).LinkID, copyId) << "a work copy is changed in place";
    EXPECT_EQ(RowById(1, copyId).record.value(4).toDouble(), 14);
    EXPECT_EQ(Rows(1).size(), before.size() + 1);

    RollbackChildRows(1, kOwner);
    // The copy is gone and the hidden row is back, with ids, order and the other owners' lines as
    // before.
    EXPECT_EQ(Rows(1), before);
}

TEST_F(ChildLinesTest, ACellWhoseRowIsGoneGetsOneNewRowAndTheLineFollowsIt)
{
    const std::vector<qint32> ids = SeedThreeLines();
    // An id no row has, as if the line had been deleted under the window.
    LinkLine(250, 999999);
    Fld(250).Text = QStringLiteral("8");
    WriteChangeToDB(1, 250);
    const qint32 first = Fld(250).LinkID;
    ASSERT_NE(first, 999999);
    EXPECT_EQ(Fld(251).LinkID, first);
    Fld(251).Code = 77;
    WriteChangeToDB(2, 251);
    EXPECT_EQ(Fld(251).LinkID, first) << "the second keystroke edits the same row";
    const Row row = RowById(1, first);
    EXPECT_EQ(row.record.value(0).toInt(), kOwner);
    EXPECT_EQ(row.record.value(2).toInt(), WorkEria::WorkCopy);
    // Category 77 and amount 8 came from two separate writes and must meet in one row. Had the
    // second cell kept the dead id, there would be two half-filled lines.
    EXPECT_EQ(row.record.value(3).toInt(), 77);
    EXPECT_EQ(row.record.value(4).toDouble(), 8);
    EXPECT_EQ(RowsOf(1, kOwner).size(), ids.size() + 1);
}

TEST_F(ChildLinesTest, AddingUnderTheSecondOfThreeLinesInsertsItThereAmongOtherOwners)
{
    const std::vector<qint32> ids = SeedThreeLines();
    const std::vector<Row> others5 = RowsOf(1, 5);
    const std::vector<Row> others9 = RowsOf(1, 9);
    AddChildRow(1, ids[1]);
    const std::vector<Row> mine = RowsOf(1, kOwner);
    ASSERT_EQ(mine.size(), 4u);
    std::vector<std::pair<qint32, qint16>> categoryAndOrder;
    for (const Row& r : mine) {
        categoryAndOrder.emplace_back(r.record.value(3).toInt(), qint16(r.record.value(1).toInt()));
    }
    // The new line takes order 3 and the line that had 3 moves to 4, so the order numbers stay
    // without gaps or duplicates.
    EXPECT_EQ(categoryAndOrder, (std::vector<std::pair<qint32, qint16>>{{50, 1}, {51, 2}, {0, 3}, {52, 4}}));
    // A new line starts as a work copy with no category, amount 0, quantity 1 and no UID, since it
    // replaces no stored row.
    EXPECT_EQ(mine[2].record, With(With(CategoryLine(kOwner, 3, WorkEria::WorkCopy, 0, 0, 1, 0), 6, 0), 7, 0));
    EXPECT_EQ(DetailState().ExpandedLineID, -1);
    // Order numbers repeat between owners, so the shift must stay within the owner of the line.
    EXPECT_EQ(RowsOf(1, 5), others5);
    EXPECT_EQ(RowsOf(1, 9), others9);
}

TEST_F(ChildLinesTest, AddingUnderALineWithoutItsItemIsRefusedWithItsMessage)
{
    const struct {
        int kind;
        db::Record line;
        qint32 text;
    } cases[] = {
        {1, CategoryLine(kOwner, 1, 0, 0, 10), 53},
        {2, PersonLine(kOwner, 1, 0, 0, 10), 54},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        const qint32 id = Add(c.kind, c.line);
        const std::vector<Row> before = Rows(c.kind);
        // The expected picture is drawn before the call, so the canvas compared below shows what
        // AddChildRow itself put up.
        const QImage expected = NoticePicture(GetResourceText(3, c.text));
        AddChildRow(c.kind, id);
        EXPECT_EQ(Rows(c.kind), before);
        EXPECT_TRUE(Window().AboutCanvas->isVisible());
        EXPECT_EQ(Window().AboutCanvas->Surface(), expected);
        // Closed so that the next case cannot pass on the message of this one.
        CloseMessagePanel();
    }
}

TEST_F(ChildLinesTest, TheOnlyCategoryLineCannotBeDeleted)
{
    Add(1, CategoryLine(5, 1, 0, 40, 1));
    const qint32 only = Add(1, CategoryLine(kOwner, 1, 0, 50, 10));
    // A hidden line does not count as a second one.
    Add(1, CategoryLine(kOwner, 2, WorkEria::Hidden, 51, 10));
    const std::vector<Row> before = Rows(1);
    const QImage expected = NoticePicture(GetResourceText(3, 52));
    // The amount equals that of the line, so a delete that went through would show in this field
    // as well as in the table.
    Fld(17).Text = QStringLiteral("10");
    DeleteChildRow(1, only);
    EXPECT_EQ(Rows(1), before);
    EXPECT_EQ(Fld(17).Text, QStringLiteral("10"));
    EXPECT_EQ(Window().AboutCanvas->Surface(), expected);
}

TEST_F(ChildLinesTest, DeletingACopyRemovesItAndDeletingACommittedLineHidesIt)
{
    const qint32 committed = Add(1, CategoryLine(kOwner, 1, 0, 50, 50, 2));
    const qint32 copy = Add(1, CategoryLine(kOwner, 2, WorkEria::WorkCopy, 51, 5, 3));
    Add(1, CategoryLine(kOwner, 3, 0, 52, 1));
    Fld(7).Text = QStringLiteral("1");
    // The sum of the three lines: 50 * 2 + 5 * 3 + 1 * 1 = 116.
    Fld(17).Text = QStringLiteral("116");

    DeleteChildRow(1, copy);
    EXPECT_EQ(RowsOf(1, kOwner).size(), 2u);
    // The copy's 5 * 3 = 15 comes off. The row itself is gone, as it never was a stored line.
    EXPECT_EQ(Fld(17).Text, QStringLiteral("101"));

    DeleteChildRow(1, committed);
    // A committed line stays in the table as hidden, so that Cancel can bring it back.
    EXPECT_EQ(RowById(1, committed).record.value(2).toInt(), WorkEria::Hidden);
    EXPECT_EQ(Fld(17).Text, QStringLiteral("1")) << "50 x 2 off the action amount";
    EXPECT_EQ(Fld(87).Text, Fld(17).Text);

    RollbackChildRows(1, kOwner);
    EXPECT_EQ(RowById(1, committed).record.value(2).toInt(), WorkEria::Committed);
}

TEST_F(ChildLinesTest, CommitOfANewRecordGivesAllItsLinesTheNewOwner)
{
    Add(1, CategoryLine(5, 1, 0, 40, 1));
    Add(1, CategoryLine(9, 1, 0, 60, 5));
    // A new record has no id yet, so its lines wait under owner 0 as work copies.
    for (qint16 order : {1, 2, 3}) {
        Add(1, CategoryLine(0, order, WorkEria::WorkCopy, 70 + order, order));
    }
    const std::vector<Row> others = Rows(1);
    db::Handle h = 0;
    ASSERT_TRUE(OpenChildTable(1, h));
    // The last two arguments are the owner the lines are under and the owner they get. Changing
    // the owner column moves a row in the sort order, so this also tests that the walk misses none
    // of the three.
    CommitChildRows(255, h, 0, 8);
    db::CloseDatabase(h);
    const std::vector<Row> mine = RowsOf(1, 8);
    ASSERT_EQ(mine.size(), 3u);
    for (const Row& r : mine) {
        EXPECT_EQ(r.record.value(2).toInt(), WorkEria::Committed);
    }
    // A line left under 0 would turn up in the next new record.
    EXPECT_TRUE(RowsOf(1, 0).empty());
    EXPECT_EQ(RowsOf(1, 5).size() + RowsOf(1, 9).size(), 2u);
}

TEST_F(ChildLinesTest, CommitOfAnEditKeepsCopiesAndDropsHiddenRowsAndModeThreeDropsAll)
{
    Add(3, BudgetLine(5, 1, 0, 45000, 45100, 10));
    // The hidden row and the copy share order 1: the picture of an edited line before it is saved.
    const qint32 hidden = Add(3, BudgetLine(kOwner, 1, WorkEria::Hidden, 45000, 45100, 10));
    const qint32 copy = Add(3, BudgetLine(kOwner, 1, WorkEria::WorkCopy, 45000, 45100, 12));
    const qint32 kept = Add(3, BudgetLine(kOwner, 2, 0, 45200, 45300, 3));
    db::Handle h = 0;
    ASSERT_TRUE(OpenChildTable(3, h));
    // Same owner on both sides: an edit of a stored record, where only the state of the lines
    // changes.
    CommitChildRows(255, h, kOwner, kOwner);
    std::vector<qint32> left;
    for (const Row& r : RowsOf(3, kOwner)) {
        left.push_back(r.id);
        EXPECT_EQ(r.record.value(2).toInt(), WorkEria::Committed);
    }
    // The copy has taken the place of the hidden row, and the line that was not edited keeps its
    // id.
    EXPECT_EQ(left, (std::vector<qint32>{copy, kept}));
    (void)hidden;
    // This mode removes committed lines too, but still only those of the given owner.
    CommitChildRows(kCommitDeleteAll, h, kOwner, kOwner);
    db::CloseDatabase(h);
    EXPECT_TRUE(RowsOf(3, kOwner).empty());
    EXPECT_EQ(RowsOf(3, 5).size(), 1u);
}

TEST_F(ChildLinesTest, EmptyLinesOfEveryKindLeaveTheCommit)
{
    const struct {
        int kind;
        db::Record empty;
        db::Record full;
    } cases[] = {
        {1, CategoryLine(kOwner, 1, 0, 0, 10), CategoryLine(kOwner, 2, 0, 50, 0)},
        {2, PersonLine(kOwner, 1, 0, 0, 10), PersonLine(kOwner, 2, 0, 3, 0)},
        {3, BudgetLine(kOwner, 1, 0, EmptyDate, EmptyDate, 0), BudgetLine(kOwner, 2, 0, EmptyDate, EmptyDate, 5)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        db::Record emptyCopy = c.empty;
        // The same empty content as a work copy with an order of its own, because the two states
        // leave in different ways.
        emptyCopy[1] = qint16(3);
        emptyCopy[2] = WorkEria::WorkCopy;
        const qint32 emptyCommitted = Add(c.kind, c.empty);
        const qint32 full = Add(c.kind, c.full);
        const qint32 copy = Add(c.kind, emptyCopy);
        MarkEmptyChildRows(c.kind, kOwner);
        std::map<qint32, int> workEria;
        for (const Row& r : RowsOf(c.kind, kOwner)) {
            workEria[r.id] = r.record.value(2).toInt();
        }
        // The committed empty line is only hidden, so it can come back, while the empty copy is
        // deleted at once. The full line is not touched.
        EXPECT_EQ(workEria, (std::map<qint32, int>{{emptyCommitted, WorkEria::Hidden}, {full, WorkEria::Committed}}));
        // A Cancel after a refused save does not turn the empty copy into a line.
        RollbackChildRows(c.kind, kOwner);
        // The rows left are the full line and the once hidden empty one, which was stored before
        // the edit and so is restored.
        EXPECT_EQ(RowsOf(c.kind, kOwner).size(), 2u);
        (void)copy;
    }
}

TEST_F(ChildLinesTest, HasCategoryLineSeesOnlyShownLinesWithACategory)
{
    const struct {
        qint16 workEria;
        qint32 category;
        bool expected;
    } cases[] = {
        {0, 50, true}, {WorkEria::WorkCopy, 50, true}, {WorkEria::Hidden, 50, false}, {0, 0, false},
    };
    // A line of another owner with a category is there throughout and must not make the answer
    // true.
    Add(1, CategoryLine(5, 1, 0, 40, 1));
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.workEria << " " << c.category);
        const qint32 id = Add(1, CategoryLine(kOwner, 1, c.workEria, c.category, 1));
        EXPECT_EQ(HasCategoryLine(kOwner), c.expected);
        db::Handle h = 0;
        ASSERT_TRUE(OpenChildTable(1, h));
        ASSERT_TRUE(db::GoToRecordID(h, id));
        // Deleted directly so that the next case again has only its own line to go by.
        db::DeleteRecord(h);
        db::CloseDatabase(h);
    }
}

TEST_F(ChildLinesTest, AFaultInTheWritesOfACopyLeavesNoHalfRow)
{
    const std::vector<qint32> ids = SeedThreeLines();
    const std::vector<Row> before = Rows(1);
    LinkLine(250, ids[0]);
    Fld(250).Text = QStringLiteral("99");
    // The store uses this object until SetStoreEnv gets null again, which must happen before it
    // goes out of scope.
    storetest::FaultEnv faults;
    db::SetStoreEnv(&faults);
    // Only one write is refused. The counter falls back to 0 when that happens, which is how the
    // test knows the fault was really met.
    faults.failNextWrite = ENOSPC;
    // Hiding the original and adding the copy belong together, so when the store refuses the write
    // the program ends rather than going on with half of the change.
    EXPECT_THROW(WriteChangeToDB(1, 250), ProgramEnded);
    db::SetStoreEnv(nullptr);
    EXPECT_EQ(faults.failNextWrite, 0) << "the fault was met";
    EXPECT_EQ(Rows(1), before) << "neither the hidden original nor a part of its copy";
    // The cell moves to a new row only once that row exists.
    EXPECT_EQ(Fld(250).LinkID, ids[0]);

    // A copy onto another row is one write too: a refused write leaves the
    // target as it was, not with the columns after the refused one.
    db::Handle h = 0;
    db::SetStoreEnv(&faults);
    ASSERT_TRUE(OpenChildTable(1, h));
    faults.failNextWrite = ENOSPC;
    // Here the refusal comes back as false instead of ending the program, and the caller has to
    // look at it.
    EXPECT_FALSE(CopyRecordColumns(h, ids[0], ids[2]));
    db::SetStoreEnv(nullptr);
    EXPECT_EQ(faults.failNextWrite, 0);
    db::CloseDatabase(h);
    EXPECT_EQ(Rows(1), before);
    ASSERT_TRUE(OpenChildTable(1, h));
    EXPECT_TRUE(CopyRecordColumns(h, ids[0], ids[2]));
    db::CloseDatabase(h);
    // The whole record is the same now, owner, order and UID included.
    EXPECT_EQ(RowById(1, ids[2]).record, RowById(1, ids[0]).record);
}

TEST_F(ChildLinesTest, CopiesOfAnActionTakeTheLinesThatCountAsCommittedOrWorkCopies)
{
    EXPECT_TRUE(ChildRowCounts(WorkEria::Committed));
    // A hidden row counts because it is still the stored line until the edit is committed; the
    // work copy beside it would count the same line twice.
    EXPECT_TRUE(ChildRowCounts(WorkEria::Hidden));
    EXPECT_FALSE(ChildRowCounts(WorkEria::WorkCopy));
    EXPECT_FALSE(ChildRowCounts(5));

    // Of these three, the lines of persons 31 and 32 are to be copied and that of 33 is not.
    Add(2, PersonLine(kOwner, 1, 0, 31, 10));
    Add(2, PersonLine(kOwner, 2, WorkEria::Hidden, 32, 20));
    Add(2, PersonLine(kOwner, 3, WorkEria::WorkCopy, 33, 30));
    const struct {
        qint32 first;
        qint32 second;
        bool workCopy;
        std::map<qint32, std::vector<int>> expected;  // owner: WorkEria of its lines
    } cases[] = {
        {20, 21, false, {{20, {0, 0}}, {21, {0, 0}}}},
        {0, 22, true, {{0, {1, 1}}, {22, {1, 1}}}},
        {0, 0, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << " " << c.second << " " << c.workCopy);
        const std::vector<Row> mine = RowsOf(2, kOwner);
        CopyActionPersonRows(c.first, c.second, kOwner, c.workCopy);
        std::map<qint32, std::vector<int>> got;
        for (const Row& r : Rows(2)) {
            const qint32 owner = r.record.value(0).toInt();
            if (owner != kOwner) {
                got[owner].push_back(r.record.value(2).toInt());
                // The hidden source line arrives in the state the case asks for, not as hidden.
                EXPECT_TRUE(r.record.value(3).toInt() == 31 || r.record.value(3).toInt() == 32);
            }
        }
        EXPECT_EQ(got, c.expected);
        EXPECT_EQ(RowsOf(2, kOwner), mine);
        for (const auto& [owner, lines] : got) {
            // Rollback takes away the work copies and the delete-all commit the committed ones, so
            // the next case starts with the source lines alone.
            RollbackChildRows(2, owner);
            db::Handle h = 0;
            ASSERT_TRUE(OpenChildTable(2, h));
            CommitChildRows(kCommitDeleteAll, h, owner, owner);
            db::CloseDatabase(h);
        }
    }
}

// Leaves hidden rows and work copies in the three tables as if the program had stopped in the
// middle of an edit, then starts it again on the same data.
TEST_F(ChildLinesTest, OpeningTheDataFolderRollsBackWhatAnEditLeft)
{
    const qint32 hiddenLine = Add(1, CategoryLine(kOwner, 1, WorkEria::Hidden, 50, 10));
    Add(1, CategoryLine(kOwner, 1, WorkEria::WorkCopy, 50, 12));
    // A line of a new record that was never saved; with no owner to return to, it must disappear.
    Add(1, CategoryLine(0, 1, WorkEria::WorkCopy, 51, 3));
    const qint32 kept = Add(1, CategoryLine(5, 1, 0, 40, 1));
    const qint32 hiddenPerson = Add(2, PersonLine(kOwner, 1, WorkEria::Hidden, 31, 10));
    Add(2, PersonLine(kOwner, 2, WorkEria::WorkCopy, 32, 10));
    const qint32 hiddenBudget = Add(3, BudgetLine(kOwner, 1, WorkEria::Hidden, 45000, 45100, 10));
    Add(3, BudgetLine(kOwner, 1, WorkEria::WorkCopy, 45000, 45100, 11));

    Restart();
    ASSERT_TRUE(StartAndSettle());
    // The hidden rows are back as committed lines, the four work copies are gone and the untouched
    // line of owner 5 is still there.
    const std::map<int, std::vector<qint32>> expected = {
        {1, {hiddenLine, kept}}, {2, {hiddenPerson}}, {3, {hiddenBudget}}};
    for (const auto& [kind, ids] : expected) {
        SCOPED_TRACE(kind);
        std::vector<qint32> left;
        for (const Row& r : Rows(kind)) {
            left.push_back(r.id);
            EXPECT_EQ(r.record.value(2).toInt(), WorkEria::Committed);
        }
        // The table order is not the order of the ids, so both sides are sorted and compared as
        // sets.
        std::sort(left.begin(), left.end());
        std::vector<qint32> want = ids;
        std::sort(want.begin(), want.end());
        EXPECT_EQ(left, want);
    }
}

}  // namespace
