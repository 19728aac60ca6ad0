// The cells of the child pages built from the real child tables.
#include "detail_fixture.h"

#include "detail/detail_child_cells.h"
#include "detail/detail_child_lines.h"
#include "detail/detail_mapping.h"
#include "detail/detail_paint.h"
#include "detail/detail_seams.h"
#include "detail/detail_state.h"

#include "datastore/datastore_state.h"
#include "datastore/table_access.h"
#include "datastore/table_modules.h"
#include "foundation/dates.h"
#include "language/language_tables.h"
#include "lookups/lookups_state.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace db = AFCoreDatabase;

namespace {

// The record in the window. Lines stored under another owner must not reach its pages.
constexpr qint32 kOwner = 7;
// Height of one row in pixels; page bounds, scroll offsets and cell positions below are multiples
// of it.
constexpr int kRow = 27;

// Each test stores lines in the real child tables, calls BuildDetailCells for a page and reads the
// result from the shared field array, between the page's FirstField and LastField. On page 1 cell
// 244 is the header, 245 the currency and 246 the first cell of the first line; pages 2 and 3 have
// no header, so their lines begin at 244.
class ChildCellsTest : public DetailTest {
protected:
    void SetUp() override
    {
        DetailTest::SetUp();
        SetScreen(3);
        DetailState().DetailMode = 1;
        Lookups().ScreenRecordBuffer.Action.ActionID = kOwner;
        for (int page = 1; page <= 3; ++page) {
            Page(page).Top = 60;
            Page(page).Bottom = qint16(60 + 6 * kRow);  // six visible rows
            Page(page).ScrollOffset = 0;
            db::Handle h = 0;
            ASSERT_TRUE(OpenChildTable(page, h));
            db::DeleteAllRecords(h);
            db::CloseDatabase(h);
        }
        // Page 1 has the focus, and the action amount in field 17 starts at 100 for the tests that
        // do not set their own.
        DetailState().DetailFocus[1] = 1;
        Fld(17).Text = QStringLiteral("100");
        Fld(18).Visible = kTrue16;
    }

    // Returns the id of the new row, which the cells later carry in LinkID. The calls use EXPECT
    // because ASSERT cannot stand in a function that returns a value.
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

    qint32 AddCategoryLine(qint32 owner, qint16 order, qint32 category, double amount, float quantity,
                           qint16 workEria = 0)
    {
        // Kind 1 is the category table. The order of the values is the column order, so the
        // category is column 3, the amount column 4 and the quantity column 5, the numbers the
        // cells show in Column.
        return Add(1, {owner, order, workEria, category, amount, quantity, qint32(0), qint32(0), qint32(0)});
    }

public:
    // Every cell of the page: kind, the row it names, its column, its text.
    struct Cell {
        int kind;
        qint32 link;
        int column;
        int childKind;
        QString text;
        // Memberwise equality lets a whole page be compared in one EXPECT_EQ, order of cells
        // included.
        bool operator==(const Cell&) const = default;
    };

protected:
    // LastField is itself a cell of the page, so the range includes it.
    std::vector<Cell> Cells(int page)
    {
        std::vector<Cell> out;
        for (int i = Page(page).FirstField; i <= Page(page).LastField; ++i) {
            const DetailField& f = Fld(i);
            out.push_back({f.Kind, f.LinkID, f.Column, f.ChildKind, f.Text});
        }
        return out;
    }
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace that
// encloses the fixture. Without it a failed comparison would print raw bytes instead of cells.
void PrintTo(const ChildCellsTest::Cell& c, std::ostream* os)
{
    *os << "{" << c.kind << "," << c.link << "," << c.column << "," << c.childKind << ",\""
        << c.text.toStdString() << "\"}";
}

// A line takes one row of three cells while its quantity is 1, and two rows of seven cells when
// the quantity differs or the line is expanded. The seven add the sign, the quantity, the equals
// sign and the total, here 50 * 2 = 100.
TEST_F(ChildCellsTest, OneRowTwoRowAndExpandedCategoryLines)
{
    AddCategoryLine(5, 1, 40, 1, 1);  // another owner's line
    const qint32 one = AddCategoryLine(kOwner, 1, 0, 30, 1);
    const qint32 two = AddCategoryLine(kOwner, 2, 0, 50, 2);
    const qint32 expanded = AddCategoryLine(kOwner, 3, 0, 20, 1);
    // A hidden line gives neither cells nor rows: its 99 is nowhere in the expected list, and the
    // row count leaves it out.
    AddCategoryLine(kOwner, 4, 0, 99, 1, WorkEria::Hidden);
    // Quantity 1 alone would give this line a single row; being the expanded one brings out its
    // quantity and total.
    DetailState().ExpandedLineID = expanded;

    BuildDetailCells(1, kOwner);
    const QString none = UIText(89);
    const std::vector<Cell> expected = {
        {150, -1, 0, 0, GetScreenText(1)},
        {1, -1, 0, 0, Fld(245).Text},
        {2, one, 3, 1, none},
        {100, one, 4, 1, QStringLiteral("30")},
        {20, one, 0, 1, QString()},
        {2, two, 3, 1, none},
        {100, two, 4, 1, QStringLiteral("50")},
        {150, two, 0, 0, QStringLiteral("*")},
        {100, two, 5, 1, QStringLiteral("2")},
        {150, two, 0, 0, QStringLiteral("=")},
        {100, two, 0, 0, QStringLiteral("100")},
        {20, two, 0, 1, QString()},
        {2, expanded, 3, 1, none},
        {100, expanded, 4, 1, QStringLiteral("20")},
        {150, expanded, 0, 0, QStringLiteral("*")},
        {100, expanded, 5, 1, QStringLiteral("1")},
        {150, expanded, 0, 0, QStringLiteral("=")},
        {100, expanded, 0, 0, QStringLiteral("20")},
        {20, expanded, 0, 1, QString()},
    };
    EXPECT_EQ(Cells(1), expected);
    EXPECT_EQ(Page(1).ContentRows, 6);  // header, 1, 2 and 2 rows
    // The six rows fill the six-row page exactly, and the flag is already expected here.
    EXPECT_EQ(Page(1).NeedsScroll, kTrue16);
    // The two-row line's amount stands on its second row, the square on the first.
    EXPECT_EQ(BoxOf(250).top - BoxOf(249).top, kRow);
    // Dividing by the row height compares row numbers, so the square may sit at its own offset
    // within the row.
    EXPECT_EQ(BoxOf(255).top / kRow, BoxOf(249).top / kRow);
    // Cell 248 is the square that ends the first line, after its category in 246 and its amount in
    // 247.
    EXPECT_EQ(Fld(248).ValueType, 194);
    EXPECT_EQ(Fld(245).Visible, 0) << "two lines or more: the currency cell gives way to the amount line";
    EXPECT_EQ(Fld(17).Visible, kTrue16);

    DetailState().DetailFocus[1] = 1;
    EraseChildPage(1);
    PaintDetailFields(0, Page(1).FirstField, Page(1).LastField);
    SaveCanvasPicture(QStringLiteral("child_category_lines.png"));
}

// A line names its category whether it is built in or one the user made,
// with no table held open by the caller.
TEST_F(ChildCellsTest, ALineNamesItsCategoryBuiltInOrTheUsersOwn)
{
    // Category 1001 is written and the table closed again, so that BuildDetailCells has to open it
    // by itself to find the name.
    ASSERT_TRUE(OpenUserCategoriesDatabase(OpenModeReadWrite));
    const db::Handle h = DataStore().UserCategoriesHandle;
    ASSERT_TRUE(db::AddNew(h) && db::SetField(h, 0, qint32(1001)) &&
                db::SetField(h, 1, QStringLiteral("Garden")) && db::UpdateRecord(h));
    CloseUserCategoriesDatabase();
    // The precondition of the test: with a handle still open, a build that relied on the caller's
    // table would pass too.
    ASSERT_EQ(DataStore().UserCategoriesHandle, 0);

    const qint32 own = AddCategoryLine(kOwner, 1, 1001, 30, 1);
    const qint32 builtIn = AddCategoryLine(kOwner, 2, 15, 70, 1);
    BuildDetailCells(1, kOwner);
    std::map<qint32, std::string> names;
    for (int i = Page(1).FirstField; i <= Page(1).LastField; ++i) {
        // Only the category cells have kind 2 on this page; they are keyed by row id, so the order
        // of the lines does not matter.
        if (Fld(i).Kind == 2) {
            names[Fld(i).LinkID] = Fld(i).Text.toStdString();
        }
    }
    // Asked for only after the build, so this call cannot prepare anything the build depends on.
    const QString builtInName = GetCategoryName(15);
    // An empty name would make the comparison below pass for a line that shows nothing.
    ASSERT_FALSE(builtInName.isEmpty());
    EXPECT_EQ(names, (std::map<qint32, std::string>{{own, "Garden"}, {builtIn, builtInName.toStdString()}}));
}

TEST_F(ChildCellsTest, TheAmountLineIsHiddenWithASingleCategoryLine)
{
    const struct {
        int lines;
        bool amountLineShown;
    } cases[] = {{1, false}, {2, true}, {1, false}};
    // One line, then two, then one again: the last case shows that the amount line goes away again
    // and the currency cell comes back, rather than staying as the second case left them.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        db::Handle h = 0;
        ASSERT_TRUE(OpenChildTable(1, h));
        db::DeleteAllRecords(h);
        db::CloseDatabase(h);
        for (int i = 1; i <= c.lines; ++i) {
            AddCategoryLine(kOwner, qint16(i), 50, 10, 1);
        }
        BuildDetailCells(1, kOwner);
        EXPECT_EQ(Fld(17).Visible != 0, c.amountLineShown);
        EXPECT_EQ(Fld(245).Visible != 0, !c.amountLineShown);
    }
}

// BuildDetailCells writes to the table when the record has no lines, so that the page offers a
// line to type into. The row is a work copy and does not outlive a Cancel.
TEST_F(ChildCellsTest, ARecordWithoutLinesGetsOneEmptyWorkCopy)
{
    for (int page : {1, 2, 3}) {
        SCOPED_TRACE(page);
        BuildDetailCells(page, kOwner);
        db::Handle h = 0;
        ASSERT_TRUE(OpenChildTable(page, h));
        ASSERT_TRUE(db::FindFirst(h, 0, kOwner));
        db::Record r;
        db::ReadRecord(h, r);
        const qint32 id = db::CurrentRecordID(h);
        // The rows of an owner stand together, so a second line could only be the next one.
        // GetField is reached only when MoveNext found a row.
        EXPECT_FALSE(db::MoveNext(h) && db::GetField(h, 0).toInt() == kOwner) << "exactly one";
        db::CloseDatabase(h);
        EXPECT_EQ(r.value(2).toInt(), WorkEria::WorkCopy);
        const int first = page == 1 ? 246 : 244;
        EXPECT_EQ(Fld(first).LinkID, id);
        // An empty category line has three cells, 246 to 248; person and budget lines have four,
        // 244 to 247.
        EXPECT_EQ(Page(page).LastField, first + 3 - (page == 1 ? 1 : 0));
        // Cancel takes the empty line away again.
        RollbackChildRows(page, kOwner);
    }
}

TEST_F(ChildCellsTest, PersonAndBudgetLineTexts)
{
    Fld(17).Text = QStringLiteral("-200");
    // The action amount stands in both field 17 and field 87, so the two are set alike.
    Fld(87).Text = QStringLiteral("-200");
    Add(2, {kOwner, qint16(1), qint16(0), qint32(0), 0.0, qint32(0), qint32(0), qint32(0)});
    Add(2, {kOwner, qint16(2), qint16(0), qint32(0), -50.0, qint32(0), qint32(0), qint32(0)});
    BuildDetailCells(2, kOwner);
    EXPECT_EQ(Fld(244).Text, UIText(90));
    EXPECT_EQ(Fld(245).Text, QStringLiteral("-")) << "a 0 amount of a negative action";
    // A person line takes four cells, so the second line's amount is in 249 and its percentage in
    // 250: -50 of -200 is 25.
    EXPECT_EQ(Fld(245 + 4).Text, QStringLiteral("-50"));
    EXPECT_EQ(Fld(246 + 4).Text, QStringLiteral("25"));  // percent of the action amount

    const double march = DateSerial(2026, 3, 1);
    Add(3, {kOwner, qint16(1), qint16(0), march, EmptyDate, 0.0, qint32(0), qint32(0), qint32(0)});
    BuildDetailCells(3, kOwner);
    // Code keeps the date as a whole number while Text shows only its month and year.
    EXPECT_EQ(Fld(244).Code, qint32(march));
    EXPECT_EQ(Fld(244).Text, FormatMonthYear(march));
    EXPECT_EQ(Fld(245).Code, qint32(EmptyDate));
    // An open end is shown as words from the resources, not as a formatted date.
    EXPECT_EQ(Fld(245).Text, GetResourceText(61, 4));
    EXPECT_EQ(Fld(246).Text, QString()) << "0 shown empty";
    EXPECT_EQ(Fld(246).Column, 5);
}

TEST_F(ChildCellsTest, ScrollingSkipsLinesAboveAndCountsLinesBelow)
{
    std::vector<qint32> ids;
    for (int i = 1; i <= 10; ++i) {
        ids.push_back(AddCategoryLine(kOwner, qint16(i), 50, i, 1));
    }
    BuildDetailCells(1, kOwner);
    EXPECT_EQ(Page(1).ContentRows, 11);
    EXPECT_EQ(Fld(246).LinkID, ids[0]);
    // The cell slots are limited, so a long page must stop building at the last one whatever the
    // number of lines.
    EXPECT_LE(Page(1).LastField, kLastChildCell);

    Page(1).ScrollOffset = qint16(5 * kRow);  // to the end: rows 5 to 10 in view
    BuildDetailCells(1, kOwner);
    // Skipped lines are still counted, otherwise the content would seem to shrink as the page
    // scrolls.
    EXPECT_EQ(Page(1).ContentRows, 11);
    EXPECT_EQ(Fld(246).LinkID, ids[3]) << "the lines above the offset are skipped";
    EXPECT_EQ(Fld(Page(1).LastField).LinkID, ids[9]);

    Page(1).ScrollOffset = 0;  // and back
    BuildDetailCells(1, kOwner);
    EXPECT_EQ(Fld(246).LinkID, ids[0]);

    // Past the content of a page whose lines fit: back to the top.
    db::Handle h = 0;
    ASSERT_TRUE(OpenChildTable(1, h));
    db::DeleteAllRecords(h);
    db::CloseDatabase(h);
    // Header and one line make two rows, which fit in six, so an offset of eight rows has nothing
    // to show and must be taken back to 0.
    const qint32 only = AddCategoryLine(kOwner, 1, 50, 1, 1);
    Page(1).ScrollOffset = qint16(8 * kRow);
    BuildDetailCells(1, kOwner);
    EXPECT_EQ(Page(1).ScrollOffset, 0);
    EXPECT_EQ(Page(1).NeedsScroll, 0);
    EXPECT_EQ(Fld(246).LinkID, only);
}

}  // namespace
