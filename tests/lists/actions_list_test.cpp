// The Actions list: its order both ways, its anchors by time and ID, and
// the filters of the title line and the filter popup.
#include "lists_test_support.h"

#include "lists/draw_support.h"
#include "lists/list_filters.h"

#include "money/money_state.h"

using namespace lists_test;

namespace {

// Sets up the tables the Actions list reads. Tests add their actions, set filters or the sort
// mode, and compare the IDs shown page by page or over the whole walk.
class ActionsListTest : public ListsTest {
protected:
    void SetUp() override
    {
        ListsTest::SetUp();
        MakeTable(QStringLiteral("UserCategories"), UserCategoriesSchema, {});
        // Each pair is a category and its father, 0 for none: 12 is under 11, which is under 10,
        // while 20 stands alone. The category filter tests count on this tree.
        MakeCategories({Category(10, 0), Category(11, 10), Category(12, 11), Category(20, 0)});
        // The person and category lines start out empty; a test that needs some makes the table
        // again with its own rows.
        MakeTable(QStringLiteral("ActionPersons"), ActionPersonsSchema, {}, QStringLiteral("0,1"));
        MakeTable(QStringLiteral("ActionCategories"), ActionCategoriesSchema, {}, QStringLiteral("0,1"));
    }

    void MakeCategories(const QList<Row>& rows)
    {
        MakeTable(QStringLiteral("Categories"), CategoriesSchema, rows, QStringLiteral("3,1"));
    }

    // Stores the actions, then opens the Actions screen on them and collects the keys, which needs
    // the rows in place. Tests set their filters after this call.
    void MakeActions(const QList<ActionFields>& actions, int perPage = 4)
    {
        QList<Row> rows;
        for (const ActionFields& a : actions) {
            rows << Action(a);
        }
        MakeTable(QStringLiteral("Actions"), ActionsSchema, rows, QStringLiteral("1"));
        Show(ScreenType::Actions, perPage);
        CollectKeys(ActionKey);
    }

    // Actions 1..n one day apart, with the IDs in deletedIds marked deleted.
    void MakeDays(int n, const QList<qint32>& deletedIds = {}, int perPage = 4)
    {
        QList<ActionFields> actions;
        // The rows are added newest first, so an ascending list has to come from the order by time
        // and not from the order of adding.
        for (int id = n; id >= 1; --id) {
            actions << ActionFields{id, 40000.0 + id, 0, 0, {}, {}, deletedIds.contains(id)};
        }
        MakeActions(actions, perPage);
    }
};

TEST_F(ActionsListTest, OldestFirstAndNewestFirstPageAlike)
{
    MakeDays(10, {4});
    // The deleted action 4 takes up no row: the first page goes on to 5 and still holds four
    // actions.
    EXPECT_EQ((PagesForward()), (QList<QList<qint32>>{{1, 2, 3, 5}, {6, 7, 8, 9}, {10}}));
    // Mode 2 turns the order to newest first; the pages are then cut from the other end, so they
    // hold other groups of IDs.
    Settings().ActionsMonthMode = 2;
    EXPECT_EQ((PagesForward()), (QList<QList<qint32>>{{10, 9, 8, 7}, {6, 5, 3, 2}, {1}}));
    EXPECT_EQ(PreviousPage(), (QList<qint32>{6, 5, 3, 2}));
    EXPECT_EQ(PreviousPage(), (QList<qint32>{10, 9, 8, 7}));
    EXPECT_EQ(ToolbarStates().left(2), QStringLiteral("22"));
    QList<qint32> newestFirst = Range(1, 10);
    newestFirst.removeAll(4);
    std::reverse(newestFirst.begin(), newestFirst.end());
    // The export walk gives the whole list in the current sort order, whatever page was shown
    // last.
    EXPECT_EQ(ExportWalk(), newestFirst);
    // Nine actions at four per page leave one over. The last page keeps the division of paging
    // forward and is not filled up with the rows before it.
    EXPECT_EQ(LastPage(), (QList<qint32>{1}));
}

TEST_F(ActionsListTest, SameTimeActionsKeepTheirAnchorById)
{
    // Five actions on one day, then more: the anchor is found by time and ID.
    QList<ActionFields> actions;
    for (int id = 1; id <= 9; ++id) {
        // IDs 1 to 6 share the time 40000, so with three rows per page the break between 3 and 4
        // falls within one time. An anchor by time alone could not tell where the second page
        // starts.
        actions << ActionFields{id, id <= 6 ? 40000.0 : 40001.0};
    }
    MakeActions(actions, 3);
    const QList<QList<qint32>> pages = PagesForward();
    ASSERT_EQ(pages, (QList<QList<qint32>>{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}));
    Page(ListStartMode::FromTop);
    EXPECT_EQ(NextPage(), pages[1]);
    // Drawing from the anchors repeats the current page without moving, and the step back after it
    // must still reach the first page.
    EXPECT_EQ(Page(ListStartMode::FromAnchors), pages[1]);
    EXPECT_EQ(PreviousPage(), pages[0]);
    EXPECT_EQ(NextPage(), pages[1]);
    EXPECT_EQ(NextPage(), pages[2]);
    EXPECT_EQ(PreviousPage(), pages[1]);
}

TEST_F(ActionsListTest, TextVendorAndCurrencyFiltersCompareExactly)
{
    // Near misses on purpose: action 2 differs from 1 in letter case, 3 has a longer description,
    // 4 a shorter check number, and 5 equals 1 but is deleted.
    MakeActions({
        {1, 40001, 7, 1, QStringLiteral("rent"), QStringLiteral("A1")},
        {2, 40002, 8, 2, QStringLiteral("Rent"), QStringLiteral("a1")},
        {3, 40003, 7, 2, QStringLiteral("rental"), QStringLiteral("A1")},
        {4, 40004, 9, 1, QStringLiteral("rent"), QStringLiteral("A")},
        {5, 40005, 7, 1, QStringLiteral("rent"), QStringLiteral("A1"), true},
    });
    struct Case {
        const char* name;
        qint32 kind;
        QString text;
        qint32 value;
        QList<qint32> shown;
    };
    const Case cases[] = {
        {"no filter", 0, {}, 0, {1, 2, 3, 4}},
        {"description, exact and case-sensitive", 4, QStringLiteral("rent"), 0, {1, 4}},
        {"check number", 1, QStringLiteral("A1"), 0, {1, 3}},
        {"vendor", 5, {}, 7, {1, 3}},
        {"currency", 6, {}, 2, {2, 3}},
        {"rejecting all", 4, QStringLiteral("none"), 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All three values are set in each round, so nothing of the previous case's filter stays
        // in force.
        ListFilters& f = ListFilterValues();
        f.ActionsTextFilterKind = c.kind;
        f.ActionsFilterText = c.text;
        f.ActionsFilterValue = c.value;
        EXPECT_EQ(ExportWalk(), c.shown);
        // The walk must reach the end of the list even when the filter rejects every action.
        EXPECT_TRUE(ListsState().ListAtEnd);
    }
}

TEST_F(ActionsListTest, PersonFilterOfNoPersonTakesActionsWithoutLines)
{
    MakeActions({{1, 40001}, {2, 40002}, {3, 40003}});
    // Action 1 has person 5, action 3 has both 5 and 6, and action 2 has no line at all.
    MakeTable(QStringLiteral("ActionPersons"), ActionPersonsSchema, {Line(1, 5), Line(3, 6), Line(3, 5)},
              QStringLiteral("0,1"));
    ListFilters& f = ListFilterValues();
    f.ActionsTextFilterKind = 9;
    // With this filter kind, 0 asks for actions without a person and does not switch the filter
    // off.
    f.ActionsFilterValue = 0;
    EXPECT_EQ(ExportWalk(), (QList<qint32>{2}));
    f.ActionsFilterValue = 5;
    // Action 3 has to be found under either person, so looking at just one of its lines is not
    // enough, and it is listed once.
    EXPECT_EQ(ExportWalk(), (QList<qint32>{1, 3}));
    f.ActionsFilterValue = 6;
    EXPECT_EQ(ExportWalk(), (QList<qint32>{3}));
}

TEST_F(ActionsListTest, CategoryFilterTakesDescendantsOnlyOfANodeWithChildren)
{
    MakeActions({{1, 40001}, {2, 40002}, {3, 40003}, {4, 40004}, {5, 40005}});
    MakeTable(QStringLiteral("ActionCategories"), ActionCategoriesSchema,
              {Line(1, 10), Line(2, 12), Line(3, 20), Line(4, 11), Line(5, 99)}, QStringLiteral("0,1"));
    struct Case {
        qint32 category;
        QList<qint32> shown;
    };
    // Category 10 takes its own action 1, action 4 through 11 and action 2 through 12. 99 is in no
    // category record, yet its line still matches it directly; 30 has neither record nor line.
    for (const Case& c : {Case{10, {1, 2, 4}}, Case{11, {2, 4}}, Case{12, {2}}, Case{20, {3}}, Case{99, {5}},
                          Case{30, {}}}) {
        SCOPED_TRACE(c.category);
        ListFilterValues().CategoryFilter = c.category;
        EXPECT_EQ(ExportWalk(), c.shown);
    }
}

TEST_F(ActionsListTest, CategoryChainThatLoopsEnds)
{
    // 31 and 32 are each other's father; 33 hangs under them.
    MakeCategories({Category(10, 0), Category(11, 10), Category(31, 32), Category(32, 31), Category(33, 31)});
    MakeActions({{1, 40001}, {2, 40002}, {3, 40003}});
    MakeTable(QStringLiteral("ActionCategories"), ActionCategoriesSchema, {Line(1, 11), Line(2, 33), Line(3, 32)},
              QStringLiteral("0,1"));
    // Following the fathers from 33 gives 31, 32, 31 and so on without ever meeting 10 or a top
    // category, so the search has to end by itself.
    ListFilterValues().CategoryFilter = 10;
    EXPECT_EQ(ExportWalk(), (QList<qint32>{1}));
    ListFilterValues().CategoryFilter = 31;
    EXPECT_EQ(ExportWalk(), (QList<qint32>{2, 3}));
}

TEST_F(ActionsListTest, FiltersReadTheWholeRecordOnlyForRowsThatPass)
{
    QList<ActionFields> actions;
    for (int id = 1; id <= 200; ++id) {
        // Only IDs 50, 100, 150 and 200 get vendor 3. With ten rows to a page, the page cannot
        // fill and all 200 actions are tested.
        actions << ActionFields{id, 40000.0 + id, id % 50 == 0 ? 3 : 4};
    }
    MakeActions(actions, 10);
    ListFilterValues().ActionsTextFilterKind = 5;
    ListFilterValues().ActionsFilterValue = 3;
    // Reset after the setup, so that only the reads of the one page below are counted.
    ListsState().RecordsRead = 0;
    EXPECT_EQ(Page(ListStartMode::FromTop), (QList<qint32>{50, 100, 150, 200}));
    // Four full reads for 200 actions: the rejected ones must be decided without reading the whole
    // record.
    EXPECT_EQ(ListsState().RecordsRead, 4);
}

TEST_F(ActionsListTest, PersonLinesAndPersonalFieldsAreOpenOnlyForTheRunThatNeedsThem)
{
    MakeActions({{1, 40001}});
    MakeTable(QStringLiteral("CBActionFields"), PersonalFieldsSchema, {}, QStringLiteral("0,1"));
    struct Case {
        const char* name;
        QString columns;
        quint8 output;
        bool persons;
        bool personalFields;
    };
    // Either a column or the output kind can call for the person lines: the export opens them with
    // the same single column for which the plain screen leaves them closed.
    const Case cases[] = {
        {"plain screen", QStringLiteral("3001"), DrawListMode::Paint, false, false},
        {"persons column", QStringLiteral("3001|-1|3002"), DrawListMode::Paint, true, false},
        {"export", QStringLiteral("3001"), DrawListMode::ExportRow, true, false},
        {"personal field column", QStringLiteral("3001|-1|10005"), DrawListMode::Paint, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Shell().CurrentColumnList = c.columns;
        bool ok = false;
        OpenListAuxTables(c.output, ok);
        EXPECT_EQ(DataStore().ActionPersonsHandle != 0, c.persons);
        EXPECT_EQ(Lookups().PersonalFieldsHandle != 0, c.personalFields);
        // Closed with the same output kind it was opened with. The handles must be back at 0, or
        // the next case would find a table open that it did not ask for.
        CloseListAuxTables(c.output);
        EXPECT_EQ(DataStore().ActionPersonsHandle, 0);
        EXPECT_EQ(Lookups().PersonalFieldsHandle, 0);
        EXPECT_EQ(DataStore().CategoriesHandle, 0);
        EXPECT_EQ(DataStore().ActionCategoriesHandle, 0);
    }
    // A Payments draw starts before any date: its first row starts a group.
    Shell().CurrentScreenType = ScreenType::Payments;
    Shell().CurrentColumnList.clear();
    // A date left over from an earlier draw; the check below shows that opening the tables
    // replaces it.
    ListsState().LastRowDate = 40000;
    bool ok = false;
    OpenListAuxTables(DrawListMode::Paint, ok);
    EXPECT_EQ(ListsState().LastRowDate, 18264);
    CloseListAuxTables(DrawListMode::Paint);
}

TEST_F(ActionsListTest, ConsistencyFilterComparesStoredPaymentsWithTheSchedule)
{
    // Two one-time actions of account 4, no payment stored yet: the one in
    // the display currency has a schedule of 100 and nothing stored; the one
    // in a currency without rates cannot be valued.
    Money().PaymentHorizon = PaymentHorizonDate;
    Settings().SecondAmountCurrencyID = 1;
    AccountRecord account;
    account.AccountID = 4;
    account.AccountTypeID = 2;
    account.CurrencyID = 1;
    table_test::MakeRecordTable(QStringLiteral("Accounts"), AccountsSchema, QList<AccountRecord>{account});
    QList<Row> rows;
    // Pairs of ID and currency: action 1 is in currency 1, the same as the account, and action 2
    // is in currency 7.
    for (const auto& [id, currency] : {std::pair{1, 1}, {2, 7}}) {
        const double time = 46000.0 + id;
        rows << Row{{{0, id}, {1, time}, {2, time}, {6, 2}, {7, 4}, {13, 100.0}, {18, 1}, {19, 100.0},
                     {20, time}, {21, currency}},
                    false};
    }
    MakeTable(QStringLiteral("Actions"), ActionsSchema, rows, QStringLiteral("1"));
    Show(ScreenType::Actions, 10);
    CollectKeys(ActionKey);
    // Action 1 has 0 stored against 100 scheduled, so it passes choices 1 and 3 but not 2. Action
    // 2 has no known totals and passes only choice 4; choice 0 leaves it out as well.
    ListFilterValues().ActionsTextFilterKind = 7;
    struct Case {
        qint32 choice;
        QList<qint32> shown;
    };
    // 1 totals differ, 2 more stored, 3 more scheduled, 4 not computable,
    // other: every action whose totals are known.
    for (const Case& c : {Case{1, {1}}, Case{2, {}}, Case{3, {1}}, Case{4, {2}}, Case{0, {1}}}) {
        SCOPED_TRACE(c.choice);
        ListFilterValues().ActionsFilterValue = c.choice;
        EXPECT_EQ(ExportWalk(), c.shown);
    }
}

TEST_F(ActionsListTest, ConvertAmountCopiesZeroAndSameCurrencyAndFailsWithoutRate)
{
    struct Case {
        qint32 target;
        qint32 source;
        double amount;
        double converted;
        bool ok;
    };
    // Equal currencies and a target of -1 copy the amount. Zero needs no rate, so 7 to 5 succeeds
    // for 0 but fails for 10, giving 0 and raising the failure flag.
    for (const Case& c : {Case{5, 5, 12.5, 12.5, true}, Case{-1, 7, 3, 3, true}, Case{5, 7, 0, 0, true},
                          Case{5, 7, 10, 0, false}}) {
        // Target and source in one number: 5 and 7 show as 507, -1 and 7 as -93.
        SCOPED_TRACE(c.target * 100 + c.source);
        ListsState().ConversionFailed = false;
        double converted = -1;
        // Both results start with values the case does not expect, so a call that leaves one of
        // them unset is noticed.
        bool ok = !c.ok;
        ConvertAmount(c.target, 40000, c.source, 0, c.amount, converted, ok);
        EXPECT_EQ(converted, c.converted);
        EXPECT_EQ(ok, c.ok);
        EXPECT_EQ(ListsState().ConversionFailed, !c.ok);
    }
}

}  // namespace
