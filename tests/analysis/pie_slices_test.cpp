// The pies' numbers without a canvas: the angles and the slice a press
// falls on, the bar under a press, the categories pie's rows, the persons
// pie's whole and its person groups from repeating actions.
#include "analysis_test_support.h"

#include "analysis/pie_slices.h"
#include "analysis/period_totals.h"
#include "foundation/dates.h"

#include <set>

using namespace analysis_test;

namespace {

// The three categories play fixed roles in the person groups: lines of kFilter count directly,
// lines of kChild count because Below reports it as a sub-category, and lines of kOther must stay
// out.
constexpr qint32 kFilter = 10;
constexpr qint32 kChild = 11;
constexpr qint32 kOther = 20;

// Screen y grows downwards, so angles run clockwise from the right: below is a quarter turn, left
// a half, above three quarters. A point exactly to the right gets the full turn 6.28318 and not 0,
// which the slice test below relies on.
TEST(PieGeometryTest, PointAnglesInEachDirection)
{
    // Half of 3.14159. The angles use this shortened pi throughout, so a value built from a more
    // exact pi would not match.
    const float quarter = 1.570795f;
    struct Case {
        const char* name;
        int x, y;
        float angle;
    } const cases[] = {
        {"right, on the centre line", 150, 100, 6.28318f},
        {"straight below", 100, 150, quarter},
        {"left", 50, 100, float(0 + double(3.14159f))},
        {"straight above", 100, 50, 4.712385f},
        {"below right, 45 degrees", 150, 150, float(std::atan(1.0))},
        {"below left", 50, 150, float(std::atan(-1.0) + double(3.14159f))},
        {"above left", 50, 50, float(std::atan(1.0) + double(3.14159f))},
        {"above right", 150, 50, float(std::atan(-1.0) + double(6.28318f))},
    };
    for (const Case& c : cases) {
        // The floats are compared exactly, so the expected values above are added in double and
        // then narrowed to float; adding in float could differ in the last bit.
        EXPECT_EQ(PointAngle(c.x, c.y, 100, 100), c.angle) << c.name;
    }
}

// The result is the slice's index and not its id: the slice with id 3 is expected as 2. A slice
// includes its end angle, so the shared border at a quarter turn belongs to slice 0. The empty
// slice ends at that same angle, so the next float above it already falls in slice 2.
TEST(PieGeometryTest, TheSliceUnderAnAngle)
{
    // 25 %, an empty slice, 25 %, then 50 % of the disc left grey.
    const std::vector<PieItem> slices = {{1, 25, 1}, {2, 0, 0}, {3, 25, 2}};
    // Twice the sum of the slices, 25 + 0 + 25, so that angles beyond half a turn belong to no
    // slice and give -1.
    const double total = 100;
    const float quarter = PieAngle(25, total);
    const float half = PieAngle(50, total);
    struct Case {
        const char* name;
        float angle;
        int slice;
    } const cases[] = {
        {"the start", 0, 0},
        {"inside the first", quarter / 2, 0},
        {"the first slice's end", quarter, 0},
        {"just past it: the empty slice is never picked", std::nextafter(quarter, 10.0f), 2},
        {"the third slice's end", half, 2},
        {"the grey remainder", std::nextafter(half, 10.0f), -1},
        {"right of the centre on its line", 6.28318f, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SliceAtAngle(c.angle, slices, total), c.slice) << c.name;
    }
    // A disc filled to the end: the point straight right of the centre is
    // the last slice.
    const std::vector<PieItem> full = {{1, 40, 1}, {2, 60, 1}};
    // PointAngle gives the full turn here, and 40 + 60 fill the total of 100, so the last slice's
    // end is met exactly and index 1 comes back.
    EXPECT_EQ(SliceAtAngle(PointAngle(150, 100, 100, 100), full, 100), 1);
    // The total passed in decides: with 0 there is no slice to find, although the list still holds
    // amounts.
    EXPECT_EQ(SliceAtAngle(0, full, 0), -1) << "an empty pie";
}

// Slots count from 1 and 0 means no bar. With p = (x - 14) / width, the 12-column cases agree with
// p + 0.5 rounded half to even: x = 94 gives p = 2, and 2.5 rounds to 2. The 24-column cases agree
// with 2p + 1 rounded the same way: x = 125 gives p = 2.775, and 6.55 rounds to 7. Results past
// the last slot become 0, as do widths of 0 or less.
TEST(PieGeometryTest, TheBarUnderAPress)
{
    struct Case {
        const char* name;
        int x, width, columns, slot;
    } const cases[] = {
        {"12: first column's left edge (half to even)", 14, 40, 12, 0},
        {"12: just inside the first", 15, 40, 12, 1},
        {"12: first column's middle", 34, 40, 12, 1},
        {"12: second column's left edge, 1.5 to 2", 54, 40, 12, 2},
        {"12: third column's left edge, 2.5 to 2", 94, 40, 12, 2},
        {"12: last column's right part", 14 + 11 * 40 + 39, 40, 12, 12},
        {"12: right of the last column", 14 + 12 * 40 + 1, 40, 12, 0},
        {"24: first quarter of column 1", 14 + 9, 40, 24, 1},
        {"24: a quarter into column 1", 14 + 10, 40, 24, 2},
        {"24: middle of column 3", 14 + 2 * 40 + 20, 40, 24, 6},
        {"24: below a quarter of column 3", 14 + 2 * 40 + 9, 40, 24, 5},
        {"24: above three quarters of column 3", 14 + 2 * 40 + 31, 40, 24, 7},
        {"24: last column's right quarter", 14 + 11 * 40 + 35, 40, 24, 0},
        {"a column width of 0", 100, 0, 12, 0},
        {"a negative column width", 100, -3, 24, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BarSlotAt(c.x, c.width, c.columns), c.slot) << c.name;
    }
}

// Tests write actions with WriteActions, run Collect over the year 2026 and read the outcome
// through Groups. The order matters, because PersonGroupSlices takes no arguments and gives what
// the last collection left.
class PieDataTest : public AnalysisTest {
protected:
    // The rate makes currency 2 amounts a quarter as large in the totals, for example -200 becomes
    // -50, while currency 3 is there to make a conversion fail.
    void SetUp() override
    {
        AnalysisTest::SetUp();
        // One unit of currency 1 is 4 of currency 2; currency 3 has no table.
        AddRates(RatesTableName(1, 2, 0), {{Day(2020, 1, 1), 4.0f}});
    }

    // One action together with its category and person lines, which WriteActions spreads over
    // three tables joined by the action's ID.
    struct Action {
        qint32 id;
        double date;
        // Last day of a repeating action; the single actions here repeat their own date.
        double end;
        // The tests use 0 for a single action, 255 for weekly, 254 for every two weeks and 2 for
        // monthly.
        quint8 special;
        double amount;
        qint32 currency;
        std::vector<std::pair<qint32, double>> categories;  // category, amount (quantity 1)
        std::vector<std::pair<qint32, double>> persons;
        // Applied to each category line of the action, whose amount is then per unit; person lines
        // have no quantity.
        float quantity = 1;
    };

    // Replaces the tables' earlier content, so after a second call just the new actions count.
    // Tests use this to start again within one test.
    void WriteActions(const std::vector<Action>& actions)
    {
        QList<ActionRecord> rows;
        QList<ActionCategoryRecord> categories;
        QList<ActionPersonRecord> persons;
        for (const Action& a : actions) {
            ActionRecord r;
            r.ActionID = a.id;
            r.ActionTime = a.date;
            r.ActionEndTime = a.end;
            r.SpecialID = a.special;
            r.Amount = a.amount;
            r.CurrencyID = a.currency;
            rows << r;
            // Lines are numbered from 1 within their action, and person lines start their own
            // numbering again below.
            qint16 order = 0;
            for (const auto& [category, amount] : a.categories) {
                categories << ActionCategoryRecord{a.id, ++order, 0, category, amount, a.quantity, 0, 0, 0};
            }
            order = 0;
            for (const auto& [person, amount] : a.persons) {
                persons << ActionPersonRecord{a.id, ++order, 0, person, amount, 0, 0, 0};
            }
        }
        Write(QStringLiteral("Actions"), ActionsSchema, rows);
        Write(QStringLiteral("ActionCategories"), ActionCategoriesSchema, categories);
        Write(QStringLiteral("ActionPersons"), ActionPersonsSchema, persons);
        // Left empty on purpose: no stored parent links exist here, so kChild can be recognised as
        // a sub-category through the Below callback alone.
        Write<CategoryRecord>(QStringLiteral("Categories"), CategoriesSchema, {});
        // Kept in the program's orders: actions by date, lines by action.
        Sort(QStringLiteral("Actions"), ActionsSortKeys);
        Sort(QStringLiteral("ActionCategories"), ActionLinesSortKeys);
        Sort(QStringLiteral("ActionPersons"), ActionLinesSortKeys);
    }

    // Reorders a stored table by the given keys. The function returns void because ASSERT_TRUE
    // needs that; a failed assertion leaves this helper but does not stop the calling test.
    static void Sort(const QString& name, const QString& keys)
    {
        db::Handle h = 0;
        ASSERT_TRUE(OpenPDBFile(name, h, OpenModeReadWrite, 0));
        ASSERT_TRUE(db::SortTable(h, keys));
        db::CloseDatabase(h);
    }

    // False for kFilter itself, whose lines are counted all the same, so the callback has to
    // answer for sub-categories and nothing else.
    static bool Below(qint32 line) { return line == kChild; }

    // False means that a needed amount could not be converted; a period without matching actions
    // still succeeds, with no groups.
    bool Collect() { return CollectPersonGroups(kFilter, Day(2026, 1, 1), Day(2026, 12, 31), Below); }

    struct Group {
        qint32 person;
        double total;
        int count;
    };
    // Copies the slices into values of its own, so a test can keep one result and compare it with
    // that of a later Collect.
    static std::vector<Group> Groups()
    {
        std::vector<Group> out;
        for (const PieItem& s : PersonGroupSlices()) {
            out.push_back({s.id, s.amount, s.count});
        }
        return out;
    }
};

// A person's line counts by the share of the action that lies in the category, once per
// occurrence. Action 4 has 30 of 50 there, so its person gets 0.6 x -50 = -30, three times: -90.
// Action 3 has -35 x 2 = -70 of -70, a share of 1, so both persons get 3 x -35 = -105. Action 5
// gives 5 x -200 / 4 = -250.
TEST_F(PieDataTest, PersonGroupsCountEachOccurrenceInThePeriod)
{
    std::vector<Action> actions = {
        // Before the period, and on its first day (the first day counts).
        {1, Day(2025, 6, 1), Day(2025, 6, 1), 0, -500, 1, {{kFilter, -500}}, {{101, -500}}},
        {2, Day(2026, 1, 1), Day(2026, 1, 1), 0, -100, 1, {{kFilter, -100}}, {{101, -100}}},
        // Weekly from December 20th to January 20th: January 3rd, 10th and
        // 17th; two persons; the sub-category's line counted with its
        // quantity.
        {3, Day(2025, 12, 20), Day(2026, 1, 20), 255, -70, 1, {{kChild, -35}}, {{102, -35}, {103, -35}}, 2},
        // Every two weeks from December 25th to February 10th: January 8th
        // and 22nd, February 5th; only 30 of 50 in the category.
        {4, Day(2025, 12, 25), Day(2026, 2, 10), 254, -50, 1, {{kFilter, -30}, {kOther, -20}}, {{104, -50}}},
        // Monthly from December 31st to May 31st, in currency 2, each month
        // counted from the action's own day as the monthly sums count it:
        // January 31st, March 3rd (February 31st rolled over), March 31st,
        // May 1st, May 31st.
        {5, Day(2025, 12, 31), Day(2026, 5, 31), 2, -200, 2, {{kFilter, -200}}, {{105, -200}}},
        // Outside the category, and a person line of 0.
        {6, Day(2026, 2, 1), Day(2026, 2, 1), 0, -40, 1, {{kOther, -40}}, {{106, -40}}},
        {7, Day(2026, 2, 2), Day(2026, 2, 2), 0, -40, 1, {{kFilter, -40}}, {{107, 0}, {101, -40}}},
        // After the period.
        {8, Day(2027, 1, 1), Day(2027, 1, 1), 0, -60, 1, {{kFilter, -60}}, {{108, -60}}},
    };
    WriteActions(actions);
    ASSERT_TRUE(Collect());
    const std::vector<Group> groups = Groups();
    // Persons 101 to 105 remain: 106 has no line in the category, 107 has an amount of 0 and 108
    // comes after the period.
    ASSERT_EQ(groups.size(), 5u);
    // In the order of the actions' dates.
    const Group expected[] = {
        {102, -105, 3}, {103, -105, 3}, {104, -90, 3}, {105, -250, 5}, {101, -140, 2},
    };
    // Person 101 comes last although action 1 is the earliest: that action lies outside the period
    // and opens no group. The group starts with action 2 on January 1st, after the repeating
    // actions that began in December, and action 7 adds -40 to its -100.
    for (std::size_t i = 0; i < groups.size(); ++i) {
        EXPECT_EQ(groups[i].person, expected[i].person) << i;
        // A tolerance is used because shares such as 30 / 50 have no exact double value.
        EXPECT_NEAR(groups[i].total, expected[i].total, 1e-9) << i;
        EXPECT_EQ(groups[i].count, expected[i].count) << i;
    }
}

// The first action fills all 20 groups with persons 201 to 220. A full list takes no new person,
// so 221 is refused in both actions, but existing groups keep growing: 201 goes from -10 to -20
// with a count of 2.
TEST_F(PieDataTest, TheTwentyFirstPersonIsLeftOut)
{
    std::vector<std::pair<qint32, double>> persons;
    for (qint32 p = 1; p <= 21; ++p) {
        persons.push_back({200 + p, -10});
    }
    WriteActions({{1, Day(2026, 3, 1), Day(2026, 3, 1), 0, -210, 1, {{kFilter, -210}}, persons},
                  {2, Day(2026, 4, 1), Day(2026, 4, 1), 0, -10, 1, {{kFilter, -10}}, {{221, -10}, {201, -10}}}});
    ASSERT_TRUE(Collect());
    const std::vector<Group> groups = Groups();
    ASSERT_EQ(groups.size(), 20u);
    std::set<qint32> ids;
    for (const Group& g : groups) {
        ids.insert(g.person);
    }
    EXPECT_EQ(ids.count(221), 0u);
    EXPECT_EQ(groups[0].person, 201);
    EXPECT_EQ(groups[0].total, -20);
    EXPECT_EQ(groups[0].count, 2);
}

TEST_F(PieDataTest, APersonLineWithoutARateFailsThePie)
{
    WriteActions({{1, Day(2026, 3, 1), Day(2026, 3, 1), 0, -10, 1, {{kFilter, -10}}, {{1, -10}}},
                  {2, Day(2026, 4, 1), Day(2026, 4, 1), 0, -30, 3, {{kFilter, -30}}, {{2, -30}}}});
    // One line without a rate fails the whole collection, even though action 1 could be converted.
    EXPECT_FALSE(Collect());
    // The same action outside the category needs no rate.
    WriteActions({{2, Day(2026, 4, 1), Day(2026, 4, 1), 0, -30, 3, {{kOther, -30}}, {{2, -30}}}});
    // The category is tested before the conversion matters, so the missing rate of currency 3 does
    // no harm here.
    EXPECT_TRUE(Collect());
    EXPECT_TRUE(Groups().empty());
}

// Collects again after each kind of change, so groups kept from an earlier call must not be
// returned once the actions or their lines differ.
TEST_F(PieDataTest, ThePersonGroupsFollowChangesToTheActionsAndTheirLines)
{
    WriteActions({{1, Day(2026, 3, 1), Day(2026, 3, 1), 0, -10, 1, {{kFilter, -10}}, {{101, -10}}},
                  {2, Day(2026, 4, 1), Day(2026, 4, 1), 0, -30, 1, {{kFilter, -30}}, {{102, -30}}}});
    ASSERT_TRUE(Collect());
    ASSERT_EQ(Groups().size(), 2u);
    EXPECT_EQ(Groups()[1].total, -30);

    // A person line's amount and an action's date changed where they stand.
    const auto edit = [](const QString& table, qint32 index, int field, const QVariant& value) {
        db::Handle h = 0;
        ASSERT_TRUE(OpenPDBFile(table, h, OpenModeReadWrite, 0));
        // Record indexes start at 0 and follow the sorted order that WriteActions left, so 1 below
        // is the line of action 2.
        ASSERT_TRUE(db::GoToRecordIndex(h, index));
        // The record must be in edit mode before SetField, and UpdateRecord then stores the
        // change.
        ASSERT_TRUE(db::EditRecord(h));
        ASSERT_TRUE(db::SetField(h, field, value));
        ASSERT_TRUE(db::UpdateRecord(h));
        db::CloseDatabase(h);
    };
    // Field 4 is the person line's amount. The category line still covers the whole action, so
    // -12.5 arrives unscaled.
    edit(QStringLiteral("ActionPersons"), 1, 4, -12.5);
    ASSERT_TRUE(Collect());
    ASSERT_EQ(Groups().size(), 2u);
    EXPECT_EQ(Groups()[1].person, 102);
    EXPECT_EQ(Groups()[1].total, -12.5);
    // The first action moved out of the period (its date, then its end).
    edit(QStringLiteral("Actions"), 0, 1, Day(2025, 3, 1));
    edit(QStringLiteral("Actions"), 0, 2, Day(2025, 3, 1));
    ASSERT_TRUE(Collect());
    ASSERT_EQ(Groups().size(), 1u);
    EXPECT_EQ(Groups()[0].person, 102);
    // A new action's lines written afresh.
    WriteActions({{3, Day(2026, 5, 1), Day(2026, 5, 1), 0, -7, 2, {{kFilter, -7}}, {{103, -7}}}});
    ASSERT_TRUE(Collect());
    ASSERT_EQ(Groups().size(), 1u);
    EXPECT_EQ(Groups()[0].person, 103);
    EXPECT_EQ(Groups()[0].total, -7.0 / 4);
}

// The expected order is 101, 105, 103, by action date. It differs both from the lines sorted by
// action (105, 101, 103) and from those sorted by person (101, 103, 105), so groups that merely
// followed the line table would be noticed.
TEST_F(PieDataTest, LineTablesInAnotherOrderGiveTheSameGroups)
{
    const std::vector<Action> actions = {
        {1, Day(2026, 2, 1), Day(2026, 2, 1), 0, -40, 1, {{kFilter, -40}}, {{105, -40}}},
        {2, Day(2025, 12, 20), Day(2026, 1, 20), 255, -70, 1, {{kChild, -70}}, {{101, -70}}},
        {3, Day(2026, 3, 1), Day(2026, 3, 1), 0, -30, 2, {{kFilter, -30}}, {{103, -30}}},
    };
    WriteActions(actions);
    ASSERT_TRUE(Collect());
    const std::vector<Group> sorted = Groups();
    ASSERT_EQ(sorted.size(), 3u);
    // By person and by category instead of by action.
    Sort(QStringLiteral("ActionPersons"), QStringLiteral("3"));
    Sort(QStringLiteral("ActionCategories"), QStringLiteral("3"));
    ASSERT_TRUE(Collect());
    const std::vector<Group> other = Groups();
    ASSERT_EQ(other.size(), sorted.size());
    for (std::size_t i = 0; i < other.size(); ++i) {
        EXPECT_EQ(other[i].person, sorted[i].person) << i;
        EXPECT_EQ(other[i].total, sorted[i].total) << i;
        EXPECT_EQ(other[i].count, sorted[i].count) << i;
    }
}

// January's 100 and February's 40 / 4 = 10 make the 110. The index 4 in the deleted list counts
// from 0 and means the March row of 5000.
TEST_F(PieDataTest, ThePersonsPieWholeIsTheCategoryMonthlySums)
{
    WriteSums(1,
              {Sum(Day(2025, 12, 1), kFilter, QStringLiteral("c 1 t0 1000")),
               Sum(Day(2026, 1, 1), kFilter, QStringLiteral("c 1 t0 100")),
               Sum(Day(2026, 2, 1), kFilter, QStringLiteral("c 2 t0 40")),
               Sum(Day(2026, 2, 1), kOther, QStringLiteral("c 1 t0 7")),
               Sum(Day(2026, 3, 1), kFilter, QStringLiteral("c 1 t0 5000")),
               Sum(Day(2027, 1, 1), kFilter, QStringLiteral("c 1 t0 1000"))},
              {4});
    double total = 0;
    EXPECT_TRUE(PersonsPieTotal(kFilter, Day(2026, 1, 1), Day(2026, 12, 31), total));
    EXPECT_EQ(total, 110) << "deleted and outside rows left out, currency 2 converted";

    WriteSums(1, {Sum(Day(2026, 1, 1), kFilter, QStringLiteral("c 1 t0 100")),
                  Sum(Day(2026, 2, 1), kFilter, QStringLiteral("c 3 t0 40"))});
    // January alone could be summed, but one month without a rate makes the whole total fail.
    EXPECT_FALSE(PersonsPieTotal(kFilter, Day(2026, 1, 1), Day(2026, 12, 31), total));
}

// Category 13 stands before 12 in the table, so slices sorted by ID would fail the test.
// TotalActions is a tenth of the amount, which gives 12 its count of 5.
TEST_F(PieDataTest, TheCategoriesPieReadsTheSubCategoriesInTableOrder)
{
    const auto category = [](qint32 id, qint32 father, qint16 order, double total, bool problems) {
        CategoryRecord c;
        c.CategoryID = id;
        c.CategoryFatherID = father;
        c.Order = order;
        c.TotalAmount = total;
        c.TotalAmountCalcProblems = problems;
        c.TotalActions = qint32(total / 10);
        return c;
    };
    Write<CategoryRecord>(QStringLiteral("Categories"), CategoriesSchema,
                          {category(kFilter, 0, 1, 100, false), category(13, kFilter, 1, 30, false),
                           category(12, kFilter, 2, 50, false), category(30, 13, 1, 20, true),
                           category(kOther, 0, 2, 70, false)});
    CategoryPie pie = ReadCategoryPie(kFilter);
    EXPECT_TRUE(pie.opened);
    EXPECT_FALSE(pie.problems) << "a grandchild's problem is not the pie's";
    // The whole is the category's own stored total and not the sum of its slices, which is 30 + 50
    // = 80.
    EXPECT_EQ(pie.total, 100);
    ASSERT_EQ(pie.slices.size(), 2u);
    EXPECT_EQ(pie.slices[0].id, 13);
    EXPECT_EQ(pie.slices[1].id, 12);
    EXPECT_EQ(pie.slices[1].count, 5);
    // A sub-category's problem fails the pie.
    pie = ReadCategoryPie(13);
    // Category 30, a grandchild above, is now a direct child and its problem counts; the total is
    // read all the same.
    EXPECT_TRUE(pie.problems);
    EXPECT_EQ(pie.total, 30);
}

}  // namespace
