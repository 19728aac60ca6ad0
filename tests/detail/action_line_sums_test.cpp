// An action's lines settled with the monthly sums of their categories and
// ancestors, on the real tables of a started program.
#include "detail_fixture.h"
#include "save_support.h"

#include "detail/action_line_sums.h"

#include "datastore/settings_state.h"
#include "datastore/table_access.h"
#include "money/linked_amounts.h"
#include "money/money_seams.h"
#include "money/payment_schedule.h"
#include "money/recalculation.h"

#include <gtest/gtest.h>

using namespace save_test;

namespace {

// 1000 > 1001 > 1002, 1000 > 1004, 1003 alone.
const std::vector<std::pair<qint32, qint32>> kTree = {
    {1000, 0}, {1001, 1000}, {1002, 1001}, {1003, 0}, {1004, 1000}};

// With SpecialID 0 and a month count of 1 the action falls into a single month, that of its date,
// at the full amount. Tests that need a recurrence or another currency start from this record and
// overwrite those fields.
ActionRecord OneMonthAction(qint32 id, double date)
{
    ActionRecord a;
    a.ActionID = id;
    a.ActionTime = date;
    a.ActionEndTime = date;
    a.SpecialID = 0;
    a.StatMonthCount = 1;
    a.CurrencyID = 1;
    return a;
}

// Each test starts from the tree above with no lines and no sums, adds lines, runs Change and then
// reads both tables back. The expected sums are keyed by first of month and category, and hold a
// text such as "c 1 100" (currency 1, total 100) with a count of the lines behind it.
class ActionLineSumsTest : public DetailTest {
protected:
    void SetUp() override
    {
        DetailTest::SetUp();
        WriteCategoryTree(kTree);
        ClearLineTables();
        ClearSums();
    }

    // Runs the routine as the save does: lines, Categories and sums open.
    void Change(const ActionRecord& a, qint32 owner, int kind, int mode, bool withSums = true,
                bool forced = false)
    {
        // An ASSERT that fails here returns from this helper only. The test that called it is
        // marked as failed but carries on with its next statement.
        db::Handle lines = 0;
        ASSERT_TRUE(OpenChildTable(kind, lines));
        ASSERT_TRUE(OpenCategoriesDatabase(OpenModeRead));
        ASSERT_TRUE(OpenMSumDatabase(1));
        SortMsumDatabase();
        // Without withSums the routine gets handle 0 in place of the sums table, although that
        // table is open. The owner is the action ID the lines carry now: 0 for a new action's
        // lines, the action's own ID afterwards.
        ChangeActionChild(a, owner, kind, mode, lines, withSums ? DataStore().MonthlySumsHandle : 0, forced);
        CloseMSumDatabase();
        CloseCategoriesDatabase();
        db::CloseDatabase(lines);
    }
};

TEST_F(ActionLineSumsTest, NewActionCommitsItsLinesAndDeletionTakesTheSumsBack)
{
    AddLine(1, {9, 0, 1002, 5});  // another action's line stays as it is
    AddLine(1, {0, 1, 1002, 30});
    AddLine(1, {0, 1, 1004, 70});
    // Both lines climb to 1000, which therefore holds 30 + 70 = 100 with a count of 2. Category
    // 1001 has no line of its own and gets its 30 from 1002 below it.
    const double jan = D(2026, 1, 1);
    const ActionRecord a = OneMonthAction(50, D(2026, 1, 20));
    Change(a, 0, 1, ChildChangeMode::Added);

    EXPECT_EQ(ReadLines(1), (std::vector<Line>{{9, 0, 1002, 5}, {50, 0, 1002, 30}, {50, 0, 1004, 70}}));
    const Sums added = {{{jan, 1000}, {"c 1 100", 2}},
                        {{jan, 1001}, {"c 1 30", 1}},
                        {{jan, 1002}, {"c 1 30", 1}},
                        {{jan, 1004}, {"c 1 70", 1}}};
    EXPECT_EQ(ReadSums(), added);

    // The owner is now 50, because the first call stamped the action's ID on its lines and turned
    // them from state 1 to state 0.
    Change(a, 50, 1, ChildChangeMode::Deleted);
    EXPECT_EQ(ReadLines(1), (std::vector<Line>{{9, 0, 1002, 5}}));
    const Sums zero = {{{jan, 1000}, {"c 1 0", 0}},
                       {{jan, 1001}, {"c 1 0", 0}},
                       {{jan, 1002}, {"c 1 0", 0}},
                       {{jan, 1004}, {"c 1 0", 0}}};
    EXPECT_EQ(ReadSums(true), zero);  // kept at zero, not removed
}

// One committed line (1002: 10), one work copy (1004: 20) and one line
// marked for removal (1003: 40) of action 50, each mode of the save.
TEST_F(ActionLineSumsTest, EachModeSettlesEachLineStateAndMovesItsSum)
{
    // The sums start empty in every case, so the totals show just the change a mode makes, and
    // negative ones are expected. A line marked for removal gives back its 40 in all five modes.
    struct Case {
        int mode;
        std::vector<Line> lines;
        Sums sums;
    };
    const double mar = D(2026, 3, 1);
    // Added and EditedSameTiming count the work copy alone, since the committed line is already in
    // the sums. TimingTakeOut subtracts the committed 10 and leaves the work copy waiting in state
    // 1; TimingPutBack then adds 10 + 20. Run one after the other, the pair nets +20 on 1000, the
    // same as EditedSameTiming, and the marked line is subtracted once because the first of them
    // has already deleted it.
    const std::vector<Case> cases = {
        {ChildChangeMode::Added,
         {{50, 0, 1002, 10}, {50, 0, 1004, 20}},
         {{{mar, 1000}, {"c 1 20", 1}}, {{mar, 1004}, {"c 1 20", 1}}, {{mar, 1003}, {"c 1 -40", -1}}}},
        {ChildChangeMode::EditedSameTiming,
         {{50, 0, 1002, 10}, {50, 0, 1004, 20}},
         {{{mar, 1000}, {"c 1 20", 1}}, {{mar, 1004}, {"c 1 20", 1}}, {{mar, 1003}, {"c 1 -40", -1}}}},
        {ChildChangeMode::Deleted,
         {},
         {{{mar, 1000}, {"c 1 -30", -2}},
          {{mar, 1001}, {"c 1 -10", -1}},
          {{mar, 1002}, {"c 1 -10", -1}},
          {{mar, 1004}, {"c 1 -20", -1}},
          {{mar, 1003}, {"c 1 -40", -1}}}},
        {ChildChangeMode::TimingTakeOut,
         {{50, 0, 1002, 10}, {50, 1, 1004, 20}},
         {{{mar, 1000}, {"c 1 -10", -1}},
          {{mar, 1001}, {"c 1 -10", -1}},
          {{mar, 1002}, {"c 1 -10", -1}},
          {{mar, 1003}, {"c 1 -40", -1}}}},
        {ChildChangeMode::TimingPutBack,
         {{50, 0, 1002, 10}, {50, 0, 1004, 20}},
         {{{mar, 1000}, {"c 1 30", 2}},
          {{mar, 1001}, {"c 1 10", 1}},
          {{mar, 1002}, {"c 1 10", 1}},
          {{mar, 1004}, {"c 1 20", 1}},
          {{mar, 1003}, {"c 1 -40", -1}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        ClearLineTables();
        ClearSums();
        // The second number is the line's state: 0 committed, 1 work copy, 2 marked for removal.
        AddLine(1, {50, 0, 1002, 10});
        AddLine(1, {50, 1, 1004, 20});
        AddLine(1, {50, 2, 1003, 40});
        Change(OneMonthAction(50, D(2026, 3, 9)), 50, 1, c.mode);
        EXPECT_EQ(ReadLines(1), c.lines);
        EXPECT_EQ(ReadSums(), c.sums);
    }
}

TEST_F(ActionLineSumsTest, EveryRecurrenceSpreadsOverItsMonths)
{
    // Each expected entry is one payment or one statistics month, so a month may appear several
    // times. The share is the part of the line's amount that goes to that entry.
    struct Case {
        const char* what;
        quint8 special;
        double start;
        double end;
        double statStart;
        qint16 statCount;
        std::vector<LineSpreadMonth> months;
    };
    const auto m = [](int y, int mo) { return D(y, mo, 1); };
    // The end date counts as a payment day, as with 31 January in the first case. Monthly dates
    // are worked out from the first date and may roll over: 31 January 2026 plus one month is 3
    // March, plus three is 1 May. In leap year 2028 the first step gives 2 March, which an end of
    // 2 March still includes and an end of 1 March shuts out.
    const std::vector<Case> cases = {
        {"weekly, five times in January", 255, D(2026, 1, 3), D(2026, 1, 31), 0, 0,
         {{m(2026, 1), 1}, {m(2026, 1), 1}, {m(2026, 1), 1}, {m(2026, 1), 1}, {m(2026, 1), 1}}},
        {"every two weeks into February", 254, D(2026, 1, 20), D(2026, 2, 17), 0, 0,
         {{m(2026, 1), 1}, {m(2026, 2), 1}, {m(2026, 2), 1}}},
        {"every second month", 3, D(2026, 1, 15), D(2026, 6, 15), 0, 0,
         {{m(2026, 1), 1}, {m(2026, 3), 1}, {m(2026, 5), 1}}},
        {"monthly from the 31st: each month counted from the first date", 2, D(2026, 1, 31), D(2026, 5, 31), 0,
         0, {{m(2026, 1), 1}, {m(2026, 3), 1}, {m(2026, 3), 1}, {m(2026, 5), 1}, {m(2026, 5), 1}}},
        {"monthly in a leap year", 2, D(2028, 1, 31), D(2028, 3, 2), 0, 0, {{m(2028, 1), 1}, {m(2028, 3), 1}}},
        {"a rolled date past the end ends it", 2, D(2028, 1, 31), D(2028, 3, 1), 0, 0, {{m(2028, 1), 1}}},
        {"statistics spread over four months", 1, D(2026, 2, 5), 0, D(2026, 11, 1), 4,
         {{m(2026, 11), 0.25}, {m(2026, 12), 0.25}, {m(2027, 1), 0.25}, {m(2027, 2), 0.25}}},
        {"statistics over no month: one month, nothing added", 1, D(2026, 2, 5), 0, D(2026, 6, 1), 0,
         {{m(2026, 6), 0}}},
        {"instalments: the full amount in each month", 0, D(2026, 12, 10), 0, 0, 3,
         {{m(2026, 12), 1}, {m(2027, 1), 1}, {m(2027, 2), 1}}},
        {"a repeating action ending before it starts counts once", 2, D(2026, 4, 1), D(2026, 3, 1), 0, 0,
         {{m(2026, 4), 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ActionRecord a;
        a.SpecialID = c.special;
        a.ActionTime = c.start;
        a.ActionEndTime = c.end;
        a.StatStartDate = c.statStart;
        a.StatMonthCount = c.statCount;
        // The routine works from the record's fields alone, so this test needs no lines and no
        // open tables.
        const std::vector<LineSpreadMonth> got = SpreadActionMonths(a);
        // The sizes must agree before the loop, which uses one index for both lists.
        ASSERT_EQ(got.size(), c.months.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].month, c.months[i].month) << i;
            EXPECT_DOUBLE_EQ(got[i].share, c.months[i].share) << i;
        }
    }
}

TEST_F(ActionLineSumsTest, QuantityAndSpreadMultiplyIntoTheSums)
{
    // The fifth value is the quantity, so each payment is 10 * 2.5 = 25. The weekly dates run from
    // 3 January to 7 February: five in January make 125 with a count of 5, and the end date itself
    // adds one in February.
    AddLine(1, {0, 1, 1003, 10, 2.5f});
    ActionRecord a = OneMonthAction(61, D(2026, 1, 3));
    a.SpecialID = 255;
    a.ActionEndTime = D(2026, 2, 7);
    Change(a, 0, 1, ChildChangeMode::Added);
    // Five Januaries of 25, one February.
    EXPECT_EQ(ReadSums(), (Sums{{{D(2026, 1, 1), 1003}, {"c 1 125", 5}}, {{D(2026, 2, 1), 1003}, {"c 1 25", 1}}}));
}

// Actions in other currencies spread over three months, edited and deleted
// again, leave the sums of the one that stays as if they had never been:
// their thirds in binary fractions leave no trace such as "c 3 -2E-13",
// which would ask for a rate where nothing is owed.
TEST_F(ActionLineSumsTest, LinesAddedAndTakenBackInOtherCurrenciesLeaveNoTrace)
{
    // Each line is divided over January, February and March 2026, and most amounts used below have
    // no exact third in binary.
    const auto spread = [](qint32 id, qint32 currency) {
        ActionRecord a = OneMonthAction(id, D(2026, 1, 15));
        a.SpecialID = InstalmentsFromFirstPaymentDate;
        a.StatStartDate = D(2026, 1, 1);
        a.StatMonthCount = 3;
        a.CurrencyID = currency;
        return a;
    };
    const ActionRecord kept = spread(80, 1);
    // Kept as a lambda because the same action is added twice: once before the others come and go,
    // and once alone in emptied tables for comparison.
    const auto addKept = [&] {
        AddLine(1, {0, 1, 1002, 10.01});
        AddLine(1, {0, 1, 1004, 0.07});
        Change(kept, 0, 1, ChildChangeMode::Added);
    };
    addKept();
    // The other actions get the IDs 83 and 82, so their lines can be told from those of action 80.
    for (const qint32 currency : {3, 2}) {
        const ActionRecord other = spread(80 + currency, currency);
        AddLine(1, {0, 1, 1002, 0.1});
        AddLine(1, {0, 1, 1004, 12.34});
        Change(other, 0, 1, ChildChangeMode::Added);
        // An edit adds a line and marks one for removal.
        AddLine(1, {other.ActionID, 1, 1002, 0.2});
        db::Handle lines = 0;
        ASSERT_TRUE(OpenChildTable(1, lines));
        // The search puts the handle on this action's first line. The loop below compares the
        // category only, so it relies on this starting point to pass over the kept action's own
        // line in 1004.
        ASSERT_TRUE(db::FindFirst(lines, 0, other.ActionID));
        for (; !db::IsEOF(lines); db::MoveNext(lines)) {
            if (db::GetField(lines, 3).toInt() == 1004) {
                // The three calls are chained so that a failed edit or a failed field write stops
                // the update after it.
                ASSERT_TRUE(db::EditRecord(lines) && db::SetField(lines, 2, WorkEria::Hidden) &&
                            db::UpdateRecord(lines));
                break;
            }
        }
        // This handle is closed before Change opens the lines table for itself.
        db::CloseDatabase(lines);
        Change(other, other.ActionID, 1, ChildChangeMode::EditedSameTiming);
        // A second edit brings in category 1003, which the kept action does not use. Its records
        // must end at zero once the action is deleted.
        AddLine(1, {other.ActionID, 1, 1003, 33.33});
        Change(other, other.ActionID, 1, ChildChangeMode::EditedSameTiming);
    }
    // By now the edits have left each action with 0.1 and 0.2 in 1002 and 33.33 in 1003; its line
    // in 1004 is already gone. Deleting must take back exactly these.
    for (const qint32 currency : {3, 2}) {
        Change(spread(80 + currency, currency), 80 + currency, 1, ChildChangeMode::Deleted);
    }
    const Sums after = ReadSums(true);

    ClearLineTables();
    ClearSums();
    addKept();
    const Sums alone = ReadSums(true);
    // Totals are compared as text and not within a tolerance, so the smallest remainder from
    // adding and subtracting thirds shows up as a difference.
    for (const auto& [key, sum] : after) {
        SCOPED_TRACE(::testing::Message() << key.first << " " << key.second << ": " << sum.total.toStdString());
        const auto it = alone.find(key);
        if (it != alone.end()) {
            EXPECT_EQ(sum, it->second);
        } else {
            // Only the deleted actions reached it: nothing left, in their currency.
            EXPECT_EQ(sum.count, 0);
            EXPECT_TRUE(sum.total == QStringLiteral("c 3 0") || sum.total == QStringLiteral("c 2 0"));
        }
    }
    // The kept action reaches 1000, 1001, 1002 and 1004 in three months, which makes 12 records.
    // With 1003 in the same three months the first run has 15.
    EXPECT_EQ(after.size(), alone.size() + 3) << "category 1003 in three months, made by the edits";
}

TEST_F(ActionLineSumsTest, SecondSetLeavesTheSumsAloneUnlessForced)
{
    // The lines are still committed while the second set is active; only the sums are passed over.
    Settings().SecondSetActive[0] = true;
    AddLine(1, {0, 1, 1003, 10});
    Change(OneMonthAction(70, D(2026, 1, 3)), 0, 1, ChildChangeMode::Added);
    EXPECT_EQ(ReadLines(1), (std::vector<Line>{{70, 0, 1003, 10}}));
    EXPECT_TRUE(ReadSums().empty());

    // TimingPutBack is the mode that counts committed lines, and the first call has already
    // committed this one. With Added the sums would stay empty even when forced, since that mode
    // counts work copies only.
    Change(OneMonthAction(70, D(2026, 1, 3)), 70, 1, ChildChangeMode::TimingPutBack, true, true);
    EXPECT_EQ(ReadSums(), (Sums{{{D(2026, 1, 1), 1003}, {"c 1 10", 1}}}));
}

TEST_F(ActionLineSumsTest, ALoopingTreeCountsEachCategoryOnce)
{
    // 1010 and 1011 point at each other; 1020 climbs into the loop of 1021
    // and 1022.
    WriteCategoryTree({{1010, 1011}, {1011, 1010}, {1020, 1021}, {1021, 1022}, {1022, 1021}});
    AddLine(1, {0, 1, 1010, 4});
    AddLine(1, {0, 1, 1020, 6});
    Change(OneMonthAction(80, D(2026, 1, 3)), 0, 1, ChildChangeMode::Added);
    const double jan = D(2026, 1, 1);
    EXPECT_EQ(ReadSums(), (Sums{{{jan, 1010}, {"c 1 4", 1}},
                                {{jan, 1011}, {"c 1 4", 1}},
                                {{jan, 1020}, {"c 1 6", 1}},
                                {{jan, 1021}, {"c 1 6", 1}},
                                {{jan, 1022}, {"c 1 6", 1}}}));
}

TEST_F(ActionLineSumsTest, ASumThatCannotBeWrittenEndsTheProgram)
{
    AddLine(1, {0, 1, 1003, 10});
    // The tables are opened by hand instead of through Change, because the sums have to be opened
    // for reading only.
    db::Handle lines = 0;
    ASSERT_TRUE(OpenChildTable(1, lines));
    ASSERT_TRUE(OpenCategoriesDatabase(OpenModeRead));
    db::Handle readOnly = 0;
    ASSERT_TRUE(OpenPDBFile(GetMSumTableName(1), readOnly, OpenModeRead, 0));
    // The line's category has no parent, so the first and only sum to be written is the one that
    // fails. ProgramEnded is how the end of the program reaches a test, and the message must have
    // been shown by then.
    EXPECT_THROW(
        ChangeActionChild(OneMonthAction(90, D(2026, 1, 3)), 0, 1, ChildChangeMode::Added, lines, readOnly, false),
        ProgramEnded);
    EXPECT_TRUE(messages_.Texts().join('|').contains("Could not write statistics")) << messages_.Texts().join('|').toStdString();
    // The exception leaves these tables open, so the test closes them itself.
    db::CloseDatabase(readOnly);
    CloseCategoriesDatabase();
    db::CloseDatabase(lines);
}

TEST_F(ActionLineSumsTest, TheRebuildGoesThroughTheLines)
{
    // Two actions in the Actions table; the rebuild empties a stale record.
    ASSERT_TRUE(OpenActionsDatabase(OpenModeReadWrite, TransactionSetSelector::ActiveSet));
    // A rebuild starts from stored actions, so unlike the tests above this one writes them to the
    // Actions table. Their lines are added in state 0, already committed.
    for (const ActionRecord& a : {OneMonthAction(101, D(2026, 1, 5)), OneMonthAction(102, D(2026, 2, 5))}) {
        db::AddNew(DataStore().ActionsHandle);
        WriteRecordFrom(DataStore().ActionsHandle, a);
        db::UpdateRecord(DataStore().ActionsHandle);
    }
    CloseActionsDatabase();
    AddLine(1, {101, 0, 1002, 30});
    AddLine(1, {102, 0, 1004, 70});
    ASSERT_TRUE(OpenMSumDatabase(1));
    db::AddNew(DataStore().MonthlySumsHandle);
    // The values follow the column order of the sums table. No action or line accounts for this
    // record of January 2020, so it must be missing from the result.
    db::WriteRecord(DataStore().MonthlySumsHandle, {D(2020, 1, 1), qint32(1003), qint32(0), QString("c 1 9"), qint32(3)});
    db::UpdateRecord(DataStore().MonthlySumsHandle);
    CloseMSumDatabase();

    RebuildMonthlySums();
    const double jan = D(2026, 1, 1), feb = D(2026, 2, 1);
    EXPECT_EQ(ReadSums(), (Sums{{{jan, 1000}, {"c 1 30", 1}},
                                {{jan, 1001}, {"c 1 30", 1}},
                                {{jan, 1002}, {"c 1 30", 1}},
                                {{feb, 1000}, {"c 1 70", 1}},
                                {{feb, 1004}, {"c 1 70", 1}}}));
}

// A weekly order of about 1,000 payments moved by three days: four or five
// payments land in each month and the two lines share an ancestor, so every
// month record takes several amounts in one save. Amounts that have no exact
// binary form (0.1) show any drift between adding them one by one and the
// month's total.
TEST_F(ActionLineSumsTest, AMovedWeeklyOrderLeavesTheSumsOfAFreshRebuild)
{
    ActionRecord before = OneMonthAction(70, D(2010, 1, 4));
    before.SpecialID = EveryWeek;
    // The end lies 999 weeks after the start, and with both ends counted that makes 1,000
    // payments. Moving both ends by three days below keeps that number.
    before.ActionEndTime = before.ActionTime + 7 * 999;
    ActionRecord after = before;
    after.ActionTime += 3;
    after.ActionEndTime += 3;

    AddLine(1, {0, 1, 1002, 12.34});
    AddLine(1, {0, 1, 1004, 0.1});
    Change(before, 0, 1, ChildChangeMode::Added);
    // The old dates are used to take the amounts out and the new ones to put them back. Taking out
    // with the new dates would subtract from months that never received the amounts.
    Change(before, 70, 1, ChildChangeMode::TimingTakeOut);
    Change(after, 70, 1, ChildChangeMode::TimingPutBack);
    const Sums moved = ReadSums();

    // Each month's payments counted by walking the dates themselves.
    std::map<double, std::pair<int, std::vector<double>>> byMonth;  // month -> (payments, amounts)
    // Dates count in days, so adding 7 moves one week on. This walk does not use the routine under
    // test, which keeps the expected values independent of it.
    for (double date = after.ActionTime; date <= after.ActionEndTime; date += 7) {
        int y = 0, m = 0, d = 0;
        DateParts(date, y, m, d);
        byMonth[D(y, m, 1)].first += 1;
    }
    // About 19 years of payments touch some 230 months. The bound makes sure the comparison below
    // does not run on a nearly empty map.
    ASSERT_GE(byMonth.size(), 220u);
    Sums expected;
    for (const auto& [month, entry] : byMonth) {
        const int n = entry.first;
        // The amounts are added one at a time, not multiplied by n, as the two can differ in the
        // last binary digit.
        double own = 0, other = 0;
        for (int i = 0; i < n; ++i) {
            own += 12.34;
            other += 0.1;
        }
        // For five payments this is 61.7 + 0.5 = 62.2. The count for 1000 is then 10, because each
        // payment brings two lines to the shared ancestor.
        const double both = own + other;
        const auto text = [](double x) { return QStringLiteral("c 1 ") + FunctionNumberText(x); };
        expected[{month, 1002}] = {text(own), n};
        expected[{month, 1001}] = {text(own), n};
        expected[{month, 1004}] = {text(other), n};
        expected[{month, 1000}] = {text(both), 2 * n};
    }
    EXPECT_EQ(moved, expected);

    // Change was handed the action directly, so it is not in the Actions table yet. The rebuild
    // needs it there, with the moved dates, to reach the same sums.
    ASSERT_TRUE(OpenActionsDatabase(OpenModeReadWrite, TransactionSetSelector::ActiveSet));
    db::AddNew(DataStore().ActionsHandle);
    WriteRecordFrom(DataStore().ActionsHandle, after);
    db::UpdateRecord(DataStore().ActionsHandle);
    CloseActionsDatabase();
    RebuildMonthlySums();
    EXPECT_EQ(ReadSums(), moved);
}

}  // namespace
