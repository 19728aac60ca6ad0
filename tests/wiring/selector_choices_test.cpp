// The title line's selectors used as the user uses them: a press on a
// selector of the running program opens its list, a press on a row of the
// list chooses, and the screen shows the list under the new choice.
#include "program_fixture.h"
#include "../lists/lists_test_support.h"

#include "wiring/layer_wiring.h"

#include "datastore/datastore_state.h"
#include "datastore/settings_state.h"
#include "datastore/table_catalogue.h"
#include "datastore/table_modules.h"
#include "datastore/table_records.h"
#include "detail/detail_seams.h"
#include "detail/detail_state.h"
#include "detail/list_item_chosen.h"
#include "foundation/clock.h"
#include "foundation/dates.h"
#include "foundation/ui_state.h"
#include "language/language_state.h"
#include "language/language_tables.h"
#include "lists/date_selection.h"
#include "lists/draw_loop.h"
#include "lists/lists_state.h"
#include "lists/title_line.h"
#include "lookups/list_fillers.h"
#include "lookups/lookups_state.h"
#include "money/account_tables.h"
#include "platform/tablestore/tablestore.h"
#include "shell/frm_main.h"
#include "shell/screen_switching.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"

#include <QListWidget>
#include <QTest>

#include <functional>

namespace {

namespace db = AFCoreDatabase;

// The account the helpers share: AddAccount creates it, and AddActions and AddPayments write their
// records against it, so a test calls AddAccount before it expects any of them in a list.
constexpr qint32 kAccount = 4;
constexpr qint32 kCurrency = 1;

// The helpers split the work in two. Some write records straight into the tables, the others press
// on the title line or a popup list and let the program settle. The tests then compare the shared
// screen state (filters, title texts, row arrays) with what was written.
class SelectorChoicesTest : public StartedProgramTest {
protected:
    void InstallLayers() override { InstallProgramLayers(); }

    void TearDown() override
    {
        // The tests that run in both layouts end their loop with the flag set to true, so it is
        // put back before the base class takes the program down.
        FoundationUi().RightToLeftLayout = false;
        StartedProgramTest::TearDown();
    }

    static void AddAccount() { lists_test::AddBankAccount(kAccount, kCurrency, QStringLiteral("Bank")); }

    // Actions of the account, one a day from the date, each with one
    // category line; gives the actions' record IDs.
    QList<qint32> AddActions(double from, const QList<qint32>& categories)
    {
        // Holds the table's record IDs, not the ActionID values 100, 101 and so on, because
        // ShownRecords gives record IDs too. The order is that of the categories, so records[1]
        // belongs to categories[1].
        QList<qint32> records;
        EXPECT_TRUE(OpenActionsDatabase(db::ModeReadWrite, TransactionSetSelector::NormalSet));
        const db::Handle h = DataStore().ActionsHandle;
        for (int i = 0; i < categories.size(); ++i) {
            ActionRecord a;
            // The same formula gives line.ActionID in the second loop, and that is what ties a
            // category line to its action: the third category gets action 102 and a line for 102.
            a.ActionID = 100 + i;
            a.ActionTime = from + i;
            a.AccountID = kAccount;
            // In the currency the list shows, so no rate is missing.
            a.CurrencyID = Settings().SecondAmountCurrencyID > 0 ? Settings().SecondAmountCurrencyID : kCurrency;
            a.Amount = 10 + i;
            EXPECT_TRUE(db::AddNew(h));
            EXPECT_TRUE(WriteRecordFrom(h, a));
            EXPECT_TRUE(db::UpdateRecord(h));
            // Read after the update, when the new record is in the table and is the current one.
            records << db::CurrentRecordID(h);
        }
        CloseActionsDatabase();
        db::Handle lines = 0;
        EXPECT_TRUE(OpenTableByNumber(TableNumber::ActionCategories, lines, db::ModeReadWrite));
        for (int i = 0; i < categories.size(); ++i) {
            ActionCategoryRecord line;
            line.ActionID = 100 + i;
            line.CategoryID = categories[i];
            // The line carries the action's whole amount, so the two tables agree: 10 for the
            // first, 11 for the second.
            line.Amount = 10 + i;
            EXPECT_TRUE(db::AddNew(lines));
            EXPECT_TRUE(WriteRecordFrom(lines, line));
            EXPECT_TRUE(db::UpdateRecord(lines));
        }
        EXPECT_TRUE(db::SortTable(lines, QStringLiteral("0,1")));
        db::CloseDatabase(lines);
        return records;
    }

    // One payment on each of the days (offsets from monthStart).
    static void AddPayments(double monthStart, std::initializer_list<int> days)
    {
        lists_test::AddPayments(kAccount, kCurrency, monthStart, days);
    }

    // The record IDs of the rows the page shows.
    QList<qint32> ShownRecords() const
    {
        // RowsPainted is used as an end index that counts the rows above the data too, so the walk
        // starts at FirstDataRow. The result describes the last painting, which is why the press
        // helpers settle before returning.
        QList<qint32> ids;
        for (int row = FirstDataRow(); row < ListPage().RowsPainted; ++row) {
            ids << ListsState().RowRecordID[std::size_t(row)];
        }
        return ids;
    }

    // A press in the title band on the middle of item n.
    void PressTitleItem(int n)
    {
        // Items count from 1, and item n lies between bounds n-1 and n. Halving the sum gives the
        // middle whichever edge is the greater: edges 40 and 100 give 70, and so do 100 and 40.
        const auto& b = TitleLine().TitleItemBounds;
        const int x = (b[std::size_t(n - 1)] + b[std::size_t(n)]) / 2;
        QTest::mousePress(Window().MainCanvas, Qt::LeftButton, {}, QPoint(x, 5));
        Settle();
    }

    // A press on a row of a shown popup list.
    void PressListRow(int list, int row)
    {
        // A failed assertion here leaves this helper but not the test that called it, so callers
        // check the list's state again after the press.
        QListWidget& widget = *Window().LS[std::size_t(list)];
        ASSERT_FALSE(widget.isHidden());
        ASSERT_LT(row, widget.count());
        // The press goes to the viewport because a Qt item view takes its mouse events there, and
        // visualItemRect is in viewport coordinates.
        QTest::mousePress(widget.viewport(), Qt::LeftButton, {}, widget.visualItemRect(widget.item(row)).center());
        Settle();
    }

    // Tests the data stored with each row, not its text, and gives -1 when no row matches; callers
    // assert on that before they press.
    int FirstRow(int list, const std::function<bool(qint32)>& match) const
    {
        const platform::ListControl& rows = MainWindow()->PopupList(list);
        for (int i = 0; i < rows.count(); ++i) {
            if (match(rows.itemData(i))) {
                return i;
            }
        }
        return -1;
    }

    // Looking a row up by its data keeps the tests independent of the order in which a list was
    // filled.
    int RowWithData(int list, qint32 data) const
    {
        return FirstRow(list, [data](qint32 id) { return id == data; });
    }
};

// Works in two stages: the first finds a path from a root to a category without children, the
// second replays that path in both layouts and checks the list at each level.
TEST_F(SelectorChoicesTest, ACategoryChosenInTheActionsSelectorFiltersTheList)
{
    AddAccount();
    ChooseMenuItem(QStringLiteral("Actions"));
    ASSERT_EQ(Shell().CurrentScreenType, ScreenType::Actions);
    // Categories are positive rows: a press on one with children lists
    // them, a press on one without is the choice. The first row of each
    // level is followed down to a category without children.
    PressTitleItem(4);
    ASSERT_EQ(Window().PopupListCode, 2004);
    QList<qint32> path;
    // The list closing is the sign that a childless category was reached. The limit of six levels
    // ends the loop if the list stays open, and the assertion after it then fails.
    while (!Window().LS[0]->isHidden() && path.size() < 6) {
        const int row = FirstRow(0, [](qint32 id) { return id > 0; });
        ASSERT_GE(row, 0);
        // Read before the press, since the press either refills the list with the children or
        // closes it.
        path << Window().PopupList(0).itemData(row);
        PressListRow(0, row);
    }
    ASSERT_TRUE(Window().LS[0]->isHidden());
    ASSERT_GE(path.size(), 2) << "the tree's first root has no children";
    const qint32 leaf = path.last();
    EXPECT_EQ(ListFilterValues().CategoryFilter, leaf);
    // The other actions' category is none of the tree's.
    const QList<qint32> records = AddActions(DateSerial(2026, 3, 2), {98765, leaf, 98765});

    for (const bool rtl : {false, true}) {
        SCOPED_TRACE(rtl ? "right to left" : "left to right");
        FoundationUi().RightToLeftLayout = rtl;
        // The search for the path, and later the first pass, leave the leaf as the filter. Without
        // the reset the list would open with one action instead of three.
        ListFilterValues().CategoryFilter = 0;
        ChooseMenuItem(QStringLiteral("Actions"));
        ASSERT_EQ(ShownRecords().size(), 3);
        EXPECT_EQ(TitleLine().TitleItems[4], GetResourceText(212, 0));

        PressTitleItem(4);
        for (int k = 0; k < path.size(); ++k) {
            // The picture is taken before the last press, while the list with the leaf is still
            // open.
            if (k == path.size() - 1) {
                SaveWindowPicture(rtl ? QStringLiteral("selector_actions_picker_rtl.png")
                                      : QStringLiteral("selector_actions_picker.png"));
            }
            const int row = RowWithData(0, path[k]);
            ASSERT_GE(row, 0);
            PressListRow(0, row);
            if (k < path.size() - 1) {
                // One level down: the list stays, the line names the level.
                EXPECT_FALSE(Window().LS[0]->isHidden());
                // A category with children already becomes the filter when pressed, although the
                // choice goes on below it.
                EXPECT_EQ(ListFilterValues().CategoryFilter, path[k]);
            }
        }
        EXPECT_TRUE(Window().LS[0]->isHidden());
        EXPECT_TRUE(Window().InputReady);
        EXPECT_EQ(ListFilterValues().CategoryFilter, leaf);
        EXPECT_EQ(ShownRecords(), QList<qint32>{records[1]});
        EXPECT_EQ(TitleLine().TitleItems[4], GetCategoryName(leaf));
        SaveWindowPicture(rtl ? QStringLiteral("selector_actions_category_rtl.png")
                              : QStringLiteral("selector_actions_category.png"));
    }
}

TEST_F(SelectorChoicesTest, AMonthChosenUnderThePaymentsMonthItemShowsThatMonth)
{
    AddAccount();
    const double today = TodaySerial();
    const double thisMonth = DateSerial(YearOf(today), MonthOf(today), 1);
    // In January the month argument is -1, so this relies on DateSerial carrying into the year
    // before: from January 2026 it has to give 1 November 2025.
    const double twoBack = DateSerial(YearOf(today), MonthOf(today) - 2, 1);
    // The two months get different numbers of payments, two and three, so the count at the end
    // tells which month is shown.
    AddPayments(thisMonth, {1, 2});
    AddPayments(twoBack, {3, 4, 5});
    Settings().DateSelectionStyle = 0;

    for (const bool rtl : {false, true}) {
        SCOPED_TRACE(rtl ? "right to left" : "left to right");
        FoundationUi().RightToLeftLayout = rtl;
        ChooseMenuItem(QStringLiteral("Payments"));
        ASSERT_EQ(Shell().CurrentScreenType, ScreenType::Payments);
        ASSERT_EQ(ListPage().PaymentsAccount, kAccount);
        // Back on this month, whatever the last pass left.
        GoToDate(thisMonth, true);
        ASSERT_EQ(ListsState().ShownMonth, MonthOf(thisMonth));

        PressTitleItem(6);
        ASSERT_EQ(Window().PopupListCode, kPaymentsMonthListCode);
        // Six months on either side of the middle one make 13 rows, numbered 0 to 12.
        ASSERT_EQ(Window().PopupList(0).count(), 13);
        // Row 6 is this month; two rows up is two months back.
        PressListRow(0, 4);
        EXPECT_TRUE(Window().LS[0]->isHidden());
        EXPECT_EQ(ListsState().ShownMonth, MonthOf(twoBack));
        EXPECT_EQ(ListsState().ShownYear, YearOf(twoBack));
        EXPECT_EQ(TitleLine().TitleItems[6], FormatMonthYearParts(ListsState().ShownMonth, ListsState().ShownYear));
        int payments = 0;
        for (int row = FirstDataRow(); row < ListPage().RowsPainted; ++row) {
            // Rows that fail either condition are not counted as payments, so other rows in the
            // list do not upset the total.
            if (ListsState().RowCursor[std::size_t(row)] == 0 && ListsState().RowRecordID[std::size_t(row)] > 0) {
                EXPECT_GE(ListsState().RowDate[std::size_t(row)], twoBack);
                // The upper bound is the first day of the following month and is itself excluded,
                // which fits months of any length.
                EXPECT_LT(ListsState().RowDate[std::size_t(row)], DateSerial(YearOf(twoBack), MonthOf(twoBack) + 1, 1));
                ++payments;
            }
        }
        EXPECT_EQ(payments, 3);
        SaveWindowPicture(rtl ? QStringLiteral("selector_payments_month_rtl.png")
                              : QStringLiteral("selector_payments_month.png"));
    }
}

TEST_F(SelectorChoicesTest, AnAccountChosenInThePaymentsSelectorIsShownInItsCurrency)
{
    AddAccount();
    ChooseMenuItem(QStringLiteral("Payments"));
    // The account and the filter are set to something other than kAccount after the screen has
    // opened, so the values checked below must come from the press.
    ListPage().PaymentsAccount = 0;
    ListFilterValues().AccountFilter = -9999;
    ShowScreen();
    PressTitleItem(2);
    ASSERT_EQ(Window().PopupListCode, 2002);
    // Accounts are offered in popup list 2, unlike the categories and months, which use list 0.
    const int row = RowWithData(2, kAccount);
    ASSERT_GE(row, 0);
    PressListRow(2, row);
    EXPECT_TRUE(Window().LS[2]->isHidden());
    EXPECT_EQ(ListPage().PaymentsAccount, kAccount);
    EXPECT_EQ(ListFilterValues().AccountFilter, kAccount);
    EXPECT_EQ(ListsState().PaymentsDisplayCurrencyID, kCurrency);
    EXPECT_EQ(TitleLine().TitleItems[2], QStringLiteral("Bank"));
}

// The first half builds the row menu by hand and calls the handler directly; the second goes
// through the title line with the mouse.
TEST_F(SelectorChoicesTest, TheRowMenusAccountPaymentsAndTheFavouritesKindReachTheEditor)
{
    AddAccount();
    // Row command 15 on Accounts: the account buffer's payments.
    ChooseMenuItem(QStringLiteral("Accounts"));
    // No row was pressed here, so the buffer is filled by hand with the account and currency the
    // command is to carry over to Payments.
    Lookups().ScreenRecordBuffer.Account.AccountID = kAccount;
    Lookups().ScreenRecordBuffer.Account.CurrencyID = kCurrency;
    ListPage().PaymentsAccount = 0;
    platform::ListControl& menu = Window().PopupList(0);
    menu.clear();
    menu.addItem(QStringLiteral("payments"), 15);
    menu.setSelected(0, true);
    // Set before the call, together with the selected row, because the handler gets no other word
    // of which menu was open.
    Window().PopupListCode = 6000;
    ListItemChosen(0);
    EXPECT_EQ(Shell().CurrentScreenType, ScreenType::Payments);
    EXPECT_EQ(ListPage().PaymentsAccount, kAccount);
    EXPECT_EQ(ListsState().PaymentsDisplayCurrencyID, kCurrency);

    // A MyFavorites kind: the screen's kind and the editor's field 219.
    ChooseMenuItem(QStringLiteral("MyFavorites"));
    PressTitleItem(2);
    ASSERT_EQ(Window().PopupListCode, 2002);
    // Title item 2 gives code 2002 here as it does on Payments, but the rows are in list 0, so the
    // code alone does not tell which list is open.
    const int row = RowWithData(0, 2);
    ASSERT_GE(row, 0);
    PressListRow(0, row);
    EXPECT_EQ(ListPage().MyFavoritesSubScreen, 2);
    EXPECT_EQ(Fld(219).Code, 122);
    EXPECT_EQ(TitleLine().TitleItems[2], GetResourceText(189, 2));
}

TEST_F(SelectorChoicesTest, ADateFieldsMonthListIsFilledAroundItsDate)
{
    struct Case {
        qint32 date;
        int kind;
        qint32 middle;
    };
    const double today = TodaySerial();
    // The two kinds differ in the day a row stands for: with 26, 15 January 2026 gives the first
    // of its month, and with 27, 10 February 2026 gives the last, the 28th.
    const Case cases[] = {
        {qint32(DateSerial(2026, 1, 15)), 26, qint32(DateSerial(2026, 1, 1))},
        {qint32(DateSerial(2026, 2, 10)), 27, qint32(DateSerial(2026, 2, 28))},
        // An empty date field: the months around today.
        {0, 26, qint32(DateSerial(YearOf(today), MonthOf(today), 1))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.date);
        DetailServices().FillMonthDateList(c.date, c.kind);
        // The same list is filled again in each pass, so the count also shows that the rows of the
        // case before were removed.
        ASSERT_EQ(Window().PopupList(0).count(), 13);
        EXPECT_TRUE(Window().PopupList(0).isSelected(6));
        EXPECT_EQ(Window().PopupList(0).itemData(6), c.middle);
    }
}

}  // namespace
