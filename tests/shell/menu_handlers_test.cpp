// The menu bar's handlers, chosen as a user chooses them: the menu opened on
// the menu bar and the item clicked. The screens they show, the filter reset,
// the budget scale, the yields comparison, Erase All and its answer, erasing
// a finance series, and the exits.
#include "program_fixture.h"

#include "datastore/category_tree.h"
#include "datastore/datastore_seams.h"
#include "datastore/datastore_state.h"
#include "datastore/settings_state.h"
#include "datastore/settings_store.h"
#include "datastore/table_access.h"
#include "datastore/table_catalogue.h"
#include "datastore/table_modules.h"
#include "table_test_support.h"
#include "datastore/table_records.h"
#include "datastore/table_schemas.h"
#include "foundation/clock.h"
#include "language/language_state.h"
#include "money/account_tables.h"
#include "money/rates.h"
#include "platform/tablestore/tablestore.h"
#include "shell/canvas_accessors.h"
#include "shell/menu_handlers.h"
#include "shell/message_panel.h"
#include "shell/screen_switching.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"

#include <QAction>
#include <QDir>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QLabel>
#include <QTest>

#include <map>

namespace db = AFCoreDatabase;

// Readable failures of texts and lists of texts.
void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

// GoogleTest finds a PrintTo by argument-dependent lookup, so both overloads stand at global
// scope, beside QString, and not in the unnamed namespace below. There the failure output would
// miss them and fall back to its generic printing of containers.
void PrintTo(const QStringList& texts, std::ostream* os)
{
    *os << '[' << texts.join(QStringLiteral(", ")).toStdString() << ']';
}

namespace {

// Record counts of every table of the catalogue by number, of each account's
// payments and balances tables and of the finance series, by file name.
using TableCounts = std::map<std::string, qint32>;

// Opens the table read-only, counts and closes it again, so that a count never leaves a handle
// behind that would hinder a later erase. A table that cannot be opened gives -1, which keeps a
// missing file apart from an empty table, whose count is 0.
qint32 CountRecords(const QString& fileName)
{
    db::Handle h = 0;
    if (!OpenPDBFile(fileName, h, OpenModeRead, 0)) {
        return -1;
    }
    const qint32 n = db::RecordCount(h);
    db::CloseDatabase(h);
    return n;
}

}  // namespace

// Starts the program anew for each test and drives it through Choose or by calling a handler
// directly. What a handler did is then read from three places: the list of placeholder calls, the
// navigation log, and the record counts of the tables. The first two are cleared after the start
// and again before most steps, because many checks compare them whole.
class MenuTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        StartWide();
    }

    // The program started, its window wide enough for every menu title to
    // stand on the bar rather than in its overflow.
    void StartWide()
    {
        ASSERT_TRUE(StartAndSettle());
        // Only the width is changed. The events are settled before the logs are cleared, so that
        // whatever the resize draws does not count as the work of the first item chosen.
        Window().resize(700, Window().height());
        Settle();
        PlaceholderShellCalls().clear();
        Shell().NavigationLog.clear();
    }

    // The check that the File menu is closed again makes sure that no open popup takes the next
    // click or covers a picture taken afterwards. A fatal failure here leaves only this helper;
    // the calling test goes on.
    void Choose(const QString& itemName)
    {
        ChooseMenuItem(itemName);
        ASSERT_FALSE(Window().MenuAction(QStringLiteral("File"))->menu()->isVisible());
    }

    // A record whose first field holds the value, in a table whose record
    // structure the test does not need.
    void AddRow(int tableNumber, qint32 firstField)
    {
        db::Handle h = 0;
        // While the program holds Sync open, the row goes in through the program's own handle.
        // That handle must stay open afterwards, which is why the same flag also decides on the
        // close at the end. Other tables, and Sync when it is not held, are opened and closed
        // here.
        const bool held = tableNumber == TableNumber::Sync && DataStore().SyncTableOpen;
        if (held) {
            h = DataStore().SyncTableHandle;
        } else {
            ASSERT_TRUE(OpenTableByNumber(tableNumber, h, OpenModeReadWrite)) << tableNumber;
        }
        ASSERT_TRUE(db::AddNew(h));
        ASSERT_TRUE(db::SetField(h, 0, firstField));
        ASSERT_TRUE(db::UpdateRecord(h));
        if (!held) {
            db::CloseDatabase(h);
        }
    }

    // Writes the account's row into the table only. A test that needs the account in the picker
    // calls FillAccountsList afterwards.
    void AddAccount(qint32 id, qint32 currency, const QString& name)
    {
        AccountRecord account;
        account.AccountID = id;
        account.AccountTypeID = 1;
        account.CurrencyID = currency;
        account.Name = name;
        table_test::AddToTable(TableNumber::Accounts, account);
    }

    // A first open that fails is taken to mean that the series does not exist yet: it is created
    // and opened a second time. One record dated today is added, so a series that already has
    // records grows by one.
    void AddSeriesRecord(const QString& fileName)
    {
        db::Handle h = 0;
        if (!OpenPDBFile(fileName, h, OpenModeReadWrite, 0)) {
            CreateRatesDatabase(fileName);
            ASSERT_TRUE(OpenPDBFile(fileName, h, OpenModeReadWrite, 0)) << fileName.toStdString();
        }
        ASSERT_TRUE(db::AddNew(h));
        ASSERT_TRUE(WriteRecordFrom(h, RateRecord{TodaySerial(), 1.5f}));
        ASSERT_TRUE(db::UpdateRecord(h));
        db::CloseDatabase(h);
    }

    // Records in every table of the data folder: the catalogue's, an
    // account's payments and balances, an exchange rate and a series of
    // each kind.
    void FillEveryTable()
    {
        // The account's row comes before the making of the account tables, since the loop below
        // opens the payments and balances of account 5 and stops the test if either is not there.
        AddAccount(5, 1, QStringLiteral("Bank"));
        CreateAllAccountTables();
        // Both tables are opened while the list is built, before the first pass of the loop, and
        // each is closed at the end of its own pass.
        for (const db::Handle h : std::initializer_list<db::Handle>{OpenPaymentsDatabase(5, OpenModeReadWrite), OpenBalancesDatabase(5, OpenModeReadWrite)}) {
            ASSERT_GT(h, 0);
            ASSERT_TRUE(db::AddNew(h));
            ASSERT_TRUE(db::SetField(h, 0, TodaySerial()));
            ASSERT_TRUE(db::UpdateRecord(h));
            db::CloseDatabase(h);
        }
        // Number 1000 marks the category as the user's own in these tests: after Erase All the
        // picker may hold only numbers below 1000.
        CategoryRecord category;
        category.CategoryID = 1000;
        category.CategoryFatherID = 0;
        table_test::AddToTable(TableNumber::Categories, category);
        ASSERT_TRUE(SaveDefault(2, 5));
        // The persons' monthly sums exist only in folders that once made them.
        QString& persons = DataStore().TableFileNames[TableNumber::PersonsMSum];
        // The name is held by reference, so filling it in also enters the table in the data
        // store's list. Without that the loop below would skip it as a table without a file name,
        // and Counts would leave it out.
        if (persons.isEmpty()) {
            persons = DataStore().TableBaseNames[TableNumber::PersonsMSum];
            CreatePDBFile(persons, CategoriesMSumSchema, true);
        }
        // Table numbers run from 1 to kTableCount inclusive. Accounts and Categories are passed
        // over because they got proper records above, and a bare first field would add a second,
        // half-filled row to each.
        for (int table = 1; table <= kTableCount; ++table) {
            if (table == TableNumber::Accounts || table == TableNumber::Categories ||
                DataStore().TableFileNames[std::size_t(table)].isEmpty()) {
                continue;
            }
            // Settings rows that the program would never read.
            AddRow(table, table == TableNumber::Def || table == TableNumber::DataDef ? 90000 + table : 7);
        }
        AddSeriesRecord(RatesTableName(1, 2, 1));
        for (const QString& series : {IndexSeriesName(7), InterestSeriesName(7), StockSeriesName(7), GoodsSeriesName(7)}) {
            AddSeriesRecord(series);
        }
    }

    // Keys are file names, so two snapshots can be compared whole and a failure names the table.
    // Catalogue tables without a file name are left out, while the account's tables and the series
    // are always listed, with -1 when their file is gone.
    TableCounts Counts() const
    {
        TableCounts counts;
        for (int table = 1; table <= kTableCount; ++table) {
            const QString name = DataStore().TableFileNames[std::size_t(table)];
            // Sync is counted through the handle the program already holds, not opened a second
            // time.
            if (table == TableNumber::Sync && DataStore().SyncTableOpen) {
                counts[name.toStdString()] = db::RecordCount(DataStore().SyncTableHandle);
            } else if (!name.isEmpty()) {
                counts[name.toStdString()] = CountRecords(name);
            }
        }
        for (const QString& extra :
             {PaymentsTableFileName(5), BalancesTableFileName(5), RatesTableName(1, 2, 1), IndexSeriesName(7),
              InterestSeriesName(7), StockSeriesName(7), GoodsSeriesName(7)}) {
            counts[extra.toStdString()] = CountRecords(extra);
        }
        return counts;
    }

    static QString TableName(int table) { return DataStore().TableFileNames[std::size_t(table)]; }
    static std::string Key(int table) { return TableName(table).toStdString(); }

    // Gives the position of the first logged call whose text matches exactly, arguments included,
    // or -1. Hence a result of 0 or more means that the call was made, a negative one that it was
    // not, and two positions can be compared for order.
    int At(const QString& call) const { return int(PlaceholderShellCalls().indexOf(call)); }
};

TEST_F(MenuTest, EachScreenItemShowsItsScreenAndLogsIt)
{
    struct Case {
        const char* item;
        qint32 screen;
        int subMode;  // -1: the item sets none
    };
    const Case cases[] = {
        {"Actions", 3, 2},        {"Payments", 9, -1},     {"Accounts", 1, -1},     {"Categories", 4, 1},
        {"Persons", 8, -1},       {"Vendors", 2, -1},      {"ReportByCategories", 4, 2},
        {"BudgetStatus", 4, 3},   {"Balances", 6, -1},     {"Rates", 7, 1},         {"IndexVals", 7, 2},
        {"InterestVals", 7, 3},   {"StockVals", 7, 4},     {"GoodsVals", 7, 5},     {"Yields", 7, 6},
        {"MyFavorites", 5, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        // No row of the table sets sub type 9, so a 9 still standing afterwards shows that the
        // item left the sub type alone. Vendors, for example, ends with screen 2 and sub type 9,
        // IndexVals with screen 7 and sub type 2.
        Shell().CurrentScreenSubType = 9;
        Shell().NavigationLog.clear();
        PlaceholderShellCalls().clear();
        Choose(QString::fromLatin1(c.item));
        EXPECT_EQ(Shell().CurrentScreenType, c.screen);
        EXPECT_EQ(Shell().CurrentScreenSubType, c.subMode < 0 ? 9 : c.subMode);
        // The log was cleared just before, so equality also proves that the screen was logged once
        // only: Rates gives "I7", not "I7" twice.
        EXPECT_EQ(Shell().NavigationLog, QStringLiteral("I%1").arg(c.screen));
        // ShowScreen ran to its end: the list area was drawn.
        EXPECT_GE(At(QStringLiteral("RedrawTitleLine")), 0);
        EXPECT_TRUE(ListPage().BottomBarActive);
    }
}

TEST_F(MenuTest, ItemsOfScreensBuiltElsewhereCallTheirOwners)
{
    struct Case {
        const char* item;
        const char* call;
    };
    const Case cases[] = {
        {"CategoriesPie", "ShowChartScreen(32)"}, {"CategoriesBar", "ShowChartScreen(34)"},
        {"PersonsPie", "ShowChartScreen(33)"},    {"Forecast", "ShowChartScreen(31)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        PlaceholderShellCalls().clear();
        Choose(QString::fromLatin1(c.item));
        // The whole list is compared, so the item must make this one call and no other; a drawing
        // call of the shell beside it would fail the test.
        EXPECT_EQ(PlaceholderShellCalls(), QStringList{QString::fromLatin1(c.call)});
    }
}

TEST_F(MenuTest, ActionsShowsTheSavedTransactionSetWithoutTextFilter)
{
    // In both rounds the first element starts opposite to the second and must end equal to it:
    // {true, false} gives false here, {false, true} gives true below. Running both directions
    // rules out a handler that just writes a constant.
    Settings().SecondSetActive = {true, false};
    ListFilterValues().ActionsTextFilterKind = 3;
    Choose(QStringLiteral("Actions"));
    EXPECT_FALSE(Settings().SecondSetActive[0]);
    EXPECT_EQ(ListFilterValues().ActionsTextFilterKind, 0);

    Settings().SecondSetActive = {false, true};
    Choose(QStringLiteral("Actions"));
    EXPECT_TRUE(Settings().SecondSetActive[0]);
}

TEST_F(MenuTest, ReportsAreComputedForTheAnalysisPeriodBeforeTheScreenShows)
{
    // The two dates come back as the arguments of the logged report call, which shows that the
    // report is worked out for this period and not for a default one.
    Settings().AnalysisPeriodStart = 46000;
    Settings().AnalysisPeriodEnd = 46030;
    for (const char* item : {"ReportByCategories", "BudgetStatus"}) {
        SCOPED_TRACE(item);
        PlaceholderShellCalls().clear();
        PlaceholderWaitLabel().clear();
        Choose(QString::fromLatin1(item));
        const int report = At(QStringLiteral("DrawCategoriesReport(46000,46030)"));
        // This has to be a hard stop: with the report call missing the position would be -1, and
        // the comparison of order that follows could pass all the same.
        ASSERT_GE(report, 0);
        EXPECT_LT(report, At(QStringLiteral("SetColumnPositions")));
        // The wait label shown while the report is worked out is gone again.
        const auto* wait = Window().findChild<QLabel*>(QStringLiteral("WaitLabel"));
        ASSERT_NE(wait, nullptr);
        EXPECT_TRUE(wait->isHidden());
    }
}

TEST_F(MenuTest, BudgetScaleIsTheLargestAbsoluteBudgetOrTotal)
{
    // Two categories per case, each with a budget and a total, then the three expected maxima. In
    // the first case the budgets -500 and 120 give 500, the totals 300 and -80 give 300, and the
    // scale is the larger, 500. In the second the budgets give 200, the totals 700, and the scale
    // is 700. The signs vary so that a maximum taken without the absolute value fails.
    struct Case {
        double budget1, total1, budget2, total2;
        double scale, budgetMax, totalMax;
    };
    const Case cases[] = {
        {-500, 300, 120, -80, 500, 500, 300},
        {200, -700, -50, 10, 700, 200, 700},
    };
    // The number runs on across the cases (1000 and 1001, then 1002 and 1003), so no category
    // number is used twice.
    qint32 id = 1000;
    for (const Case& c : cases) {
        // Each case on categories of its own: the previous case's are gone.
        DeleteUserCategoryRecords();
        for (const auto& [budget, total] : {std::pair{c.budget1, c.total1}, std::pair{c.budget2, c.total2}}) {
            CategoryRecord category;
            category.CategoryID = id++;
            category.MonthlyBudget = budget;
            category.TotalAmount = total;
            table_test::AddToTable(TableNumber::Categories, category);
        }
        Choose(QStringLiteral("BudgetStatus"));
        EXPECT_DOUBLE_EQ(Window().BudgetScaleMax, c.scale);
        EXPECT_DOUBLE_EQ(Window().BudgetScaleMonthlyMax, c.budgetMax);
        EXPECT_DOUBLE_EQ(Window().BudgetScaleTotalMax, c.totalMax);
    }
}

TEST_F(MenuTest, PaymentsTakesTheOnlyListedAccount)
{
    AddAccount(5, 3, QStringLiteral("Bank"));
    // The account was written to the table only, so the picker is filled by hand before the item
    // is chosen; the handler is expected to take the account when the list holds just this one.
    FillAccountsList(Window().PopupList(2));
    ListFilterValues().AccountFilter = -1;
    // A value other than 0 is planted so that the 0 expected below can only come from the handler.
    // The filter's -1 above serves the same purpose.
    ListPage().HeldPaymentRecord = 12;
    Choose(QStringLiteral("Payments"));
    EXPECT_EQ(ListPage().PaymentsAccount, 5);
    EXPECT_EQ(ListFilterValues().AccountFilter, 0);
    EXPECT_EQ(ListPage().PaymentsCurrency, 3);
    EXPECT_EQ(ListPage().HeldPaymentRecord, 0);
    // The title line is drawn again after the screen: the account has no
    // payments yet, so its hint stands in for the list.
    EXPECT_EQ(PlaceholderShellCalls().last(), QStringLiteral("RedrawTitleLine"));
    EXPECT_GT(PlaceholderShellCalls().lastIndexOf(QStringLiteral("RedrawTitleLine")),
              At(QStringLiteral("SetPaymentsCurrency")));
}

TEST_F(MenuTest, PaymentsWithSeveralAccountsListedShowsNoAccount)
{
    // Two accounts in the same picker leave nothing to take by default: the account stays 0, the
    // filter keeps its -1 and no payments are shown, but the screen itself still opens and is
    // logged.
    AddAccount(5, 3, QStringLiteral("Bank"));
    AddAccount(6, 3, QStringLiteral("Card"));
    FillAccountsList(Window().PopupList(2));
    ListFilterValues().AccountFilter = -1;
    Choose(QStringLiteral("Payments"));
    EXPECT_EQ(ListPage().PaymentsAccount, 0);
    EXPECT_EQ(ListFilterValues().AccountFilter, -1);
    EXPECT_LT(At(QStringLiteral("ShowAccountPayments")), 0);
    EXPECT_EQ(Shell().NavigationLog, QStringLiteral("I9"));
    // The list's buttons are off without an account.
    EXPECT_EQ(ListPage().ToolbarButtonStates[7], 2);

    // An account already chosen gets its currency when none is known.
    ListPage().PaymentsAccount = 6;
    // Currency 0 stands for not known yet. Account 6 was added with currency 3, and that is what
    // must be looked up.
    ListPage().PaymentsCurrency = 0;
    Choose(QStringLiteral("Payments"));
    EXPECT_EQ(ListPage().PaymentsCurrency, 3);
}

TEST_F(MenuTest, ResetListFiltersSetsEveryFilterBack)
{
    Settings().CountryID = 4;
    Settings().RatesSource = 2;
    ListFilters& f = ListFilterValues();
    // The values are given in the order in which the fields are declared, so a field added to or
    // moved within ListFilters shifts this line. Each checked filter starts with a value other
    // than its reset value; the reference then shows what the reset wrote.
    f = ListFilters{1, 2, 3, {9, 9, 9, 9, 9, 9, 9}, 8, 7, 6, 5, 4, QStringLiteral("x"), 3, 2};
    ListPage().PaymentsAccount = 5;
    ListPage().BalanceDate = 1;
    ResetListFilters();
    EXPECT_EQ(f.AccountFilter, -9999);
    EXPECT_EQ(f.CategoryFilter, 0);
    EXPECT_EQ(f.SyncListFilter, 0);
    // The countries are checked for sub types 1 to 6, which index the array directly; element 0 is
    // not checked.
    for (int sub = 1; sub <= 6; ++sub) {
        EXPECT_EQ(f.FinanceCountry[std::size_t(sub)], 4) << sub;
    }
    EXPECT_EQ(f.YieldsCountry, 4);
    EXPECT_EQ(f.YieldsFundType, 1);
    EXPECT_EQ(f.RatesSource, 2);
    EXPECT_EQ(f.OptionGroup, 0);
    EXPECT_EQ(f.ActionsTextFilterKind, 0);
    EXPECT_EQ(ListPage().PaymentsAccount, 0);
    EXPECT_DOUBLE_EQ(ListPage().BalanceDate, TodaySerial());
}

TEST_F(MenuTest, StartUpResetsTheFilters)
{
    // The start ran the reset: the Balances screen stands on today.
    EXPECT_DOUBLE_EQ(ListPage().BalanceDate, TodaySerial());
}

TEST_F(MenuTest, ClearFiltersRedrawsWhatEachScreenNeeds)
{
    struct Case {
        qint32 screen;
        QStringList calls;
    };
    const LayoutMetricsState& m = LayoutMetrics();
    // The first argument is worked out from the current metrics, once, when this list is built. It
    // must therefore match the layout that the handler finds later, so nothing in the loop may
    // resize the window.
    const QStringList settingsPage{QStringLiteral("RedrawTitleLine"),
                                   QStringLiteral("DrawCurrencyLine(%1,0)").arg(m.ListBottom - m.RowMetrics[3])};
    const Case cases[] = {
        {1, {}},
        {2, {}},
        {4, {}},
        {8, {}},
        {20, {}},
        {10, settingsPage},
        {11, settingsPage},
        {31, {"RedrawTitleLine", "DrawForecast"}},
        {32, {"ShowChartScreen(32)"}},
        {33, {"ShowChartScreen(33)"}},
        {34, {"ShowChartScreen(34)"}},
        {35, {"ShowPersonsBar"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        // Only the number of the screen is set; the screen is not shown. The handler decides by
        // this number, so every case runs on the same window and the picture of the canvas can be
        // compared.
        Shell().CurrentScreenType = c.screen;
        ListFilterValues().CategoryFilter = 77;
        PlaceholderShellCalls().clear();
        Shell().NavigationLog.clear();
        // Taken before the item is chosen, for the cases that expect no call: there the canvas
        // must look exactly the same afterwards, which also catches drawing that leaves no entry
        // in the log.
        const QImage before = Window().MainCanvas->grab().toImage();
        Choose(QStringLiteral("ClearFilters"));
        EXPECT_EQ(ListFilterValues().CategoryFilter, 0);
        // The bottom bar of the settings screens is set up again (and logged).
        EXPECT_EQ(Shell().NavigationLog,
                  c.screen == 10 || c.screen == 11 ? QStringLiteral("I%1").arg(c.screen) : QString());
        QStringList calls = PlaceholderShellCalls();
        // The toolbar's own drawing calls are taken out before the comparison, so the expected
        // lists name only what is particular to the screen.
        calls.removeAll(QStringLiteral("DrawToolbarFrames"));
        calls.removeAll(QStringLiteral("DrawToolbarButtons"));
        EXPECT_EQ(calls, c.calls);
        if (c.calls.isEmpty()) {
            EXPECT_EQ(Window().MainCanvas->grab().toImage(), before);
        }
    }
}

TEST_F(MenuTest, ClearFiltersRedrawsAListScreenInPlace)
{
    Shell().CurrentScreenType = 3;
    const LayoutMetricsState& m = LayoutMetrics();
    OVCanvas& canvas = *Window().MainCanvas;
    // A black line five pixels below the top of the list serves as a mark. It spans 10 to 60, so
    // the pixel at 20 lies on it: black now, and white again once the list area has been painted
    // over.
    const int y = m.ListTop + 5;
    canvas.SetPenColor(0);
    canvas.DrawHorizontalLine(y, 10, 60);
    ASSERT_EQ(canvas.Pixel(20, y), 0);
    // On the empty data set the hints stand in for the list.
    ListFilterValues().AccountFilter = 5;
    Choose(QStringLiteral("ClearFilters"));
    EXPECT_EQ(ListFilterValues().AccountFilter, -9999);
    // Only the first two calls are compared on the empty data set. That the list itself is not
    // refreshed is checked on its own in the next step.
    EXPECT_EQ(PlaceholderShellCalls().mid(0, 2),
              (QStringList{"RedrawTitleLine", QStringLiteral("DrawCurrencyLine(%1,1)").arg(m.ListBottom - m.RowMetrics[3])}));
    EXPECT_LT(At(QStringLiteral("RefreshList(0,1)")), 0);

    // With data the list is drawn again in place.
    FillEveryTable();
    // FillEveryTable writes to the tables, not to the pickers, so both are filled again here, as
    // the following test steps expect a program that knows its categories and accounts.
    FillSubCategories(Window().PopupList(1), 0, true, QString());
    FillAccountsList(Window().PopupList(2));
    canvas.SetPenColor(0);
    canvas.DrawHorizontalLine(y, 10, 60);
    PlaceholderShellCalls().clear();
    Choose(QStringLiteral("ClearFilters"));
    EXPECT_EQ(canvas.Pixel(20, y), 0xFFFFFF);
    EXPECT_EQ(PlaceholderShellCalls(),
              (QStringList{"RedrawTitleLine",
                           QStringLiteral("DrawCurrencyLine(%1,1)").arg(m.ListBottom - m.RowMetrics[3]),
                           "RefreshList(0,1)"}));
    // No screen switch: nothing logged, the Actions table not held.
    EXPECT_TRUE(Shell().NavigationLog.isEmpty());
    EXPECT_FALSE(DataStore().ActionsOpenedForScreen);
}

TEST_F(MenuTest, CompareYieldsDrawsItsChartWithoutShowScreen)
{
    Shell().CurrentScreenType = 3;
    ShowScreen();
    // The log is remembered after the ordinary switch to screen 3. Finding it unchanged later
    // shows that the comparison did not go through ShowScreen, which would have added an entry.
    const QString log = Shell().NavigationLog;
    PlaceholderShellCalls().clear();
    // The popup list is shown and the button's state set to 2 on purpose, so that the handler has
    // something to put back; otherwise the last two checks would hold without it.
    Window().LS[1]->show();
    ListPage().ToolbarButtonStates[5] = 2;
    Choose(QStringLiteral("CompareYields"));
    EXPECT_EQ(Shell().CurrentScreenType, 15);
    EXPECT_EQ(Shell().CurrentScreenSubType, 1);
    EXPECT_EQ(Shell().NavigationLog, log);
    EXPECT_EQ(PlaceholderShellCalls(), QStringList{QStringLiteral("DrawYieldsComparison")});
    EXPECT_TRUE(Window().LS[1]->isHidden());
    EXPECT_EQ(ListPage().ToolbarButtonStates[5], 0);
}

TEST_F(MenuTest, EraseAllOnlyAsks)
{
    FillEveryTable();
    const TableCounts before = Counts();
    Choose(QStringLiteral("EraseAll"));
    // The question is open and the menu handler has returned: nothing erased.
    EXPECT_EQ(MessagePanel().PendingMsgAction, QStringLiteral("EA"));
    EXPECT_TRUE(IsAboutCanvasVisible());
    EXPECT_FALSE(ListPage().BottomBarActive);
    EXPECT_EQ(Counts(), before);
    SaveWindowPicture(QStringLiteral("erase_all_question.png"));

    // The first button erases: the answer runs from the click.
    const MessagePanelState& panel = MessagePanel();
    // The click lands 10 pixels inside the first button and halfway down its height. The place is
    // read from the panel's state after the question was drawn, so it follows the layout of the
    // text.
    QTest::mouseClick(Window().AboutCanvas, Qt::LeftButton, {},
                      QPoint(panel.MsgButton1Left + 10, panel.MsgButtonTop + panel.MsgButtonHeight / 2));
    Settle();
    EXPECT_FALSE(IsAboutCanvasVisible());
    // The counts are looked up by file name, and at() throws for an unknown name, so a renamed
    // table fails loudly here. Currencies stands for the tables that Erase All must leave alone.
    EXPECT_EQ(Counts().at("Actions"), 0);
    EXPECT_EQ(Counts().at("Currencies"), before.at("Currencies"));
}

TEST_F(MenuTest, EraseAllDataEmptiesTheDataSetAndKeepsTheRest)
{
    FillEveryTable();
    FillSubCategories(Window().PopupList(1), 0, true, QString());
    FillAccountsList(Window().PopupList(2));
    ASSERT_EQ(Window().PopupList(2).count(), 1);
    // FillEveryTable added one category of its own, so everything but that one record is built in
    // and must survive.
    const qint32 builtInCategories = CountRecords(TableName(TableNumber::Categories)) - 1;
    const TableCounts before = Counts();
    // Each table has to hold something first. For an empty one the later 0 would prove nothing,
    // and a missing one would show here as -1.
    for (const auto& [name, count] : before) {
        ASSERT_GT(count, 0) << name;
    }
    Shell().CurrentScreenType = 1;
    // Switched on beforehand, so that finding it off afterwards is the doing of the erase.
    Window().AFTimerSync.SetEnabled(true);
    PlaceholderShellCalls().clear();
    Shell().NavigationLog.clear();

    EraseAllData();

    // The expectation starts as a copy of the counts before and only the tables named below are
    // changed. Comparing the whole map then also proves that every other table, the rates and
    // finance series included, kept its records.
    TableCounts expected = before;
    for (int table : {TableNumber::Actions, TableNumber::ActionCategories, TableNumber::ActionPersons,
                      TableNumber::NActions, TableNumber::NActionCategories, TableNumber::NActionPersons,
                      TableNumber::CBActionFields, TableNumber::CBNActionFields, TableNumber::CategoriesMSum,
                      TableNumber::PersonsMSum, TableNumber::Accounts, TableNumber::CBAccountFields,
                      TableNumber::UserCategories, TableNumber::CBCategoryFields, TableNumber::Persons,
                      TableNumber::CBPersonFields, TableNumber::UserVendors, TableNumber::CBVendorFields,
                      TableNumber::Sync}) {
        expected[Key(table)] = 0;
    }
    expected[Key(TableNumber::Categories)] = builtInCategories;
    // The account's tables are gone.
    expected[PaymentsTableFileName(5).toStdString()] = -1;
    expected[BalancesTableFileName(5).toStdString()] = -1;
    EXPECT_EQ(Counts(), expected);

    EXPECT_EQ(Settings().DefaultAccountID, 0);
    EXPECT_EQ(Window().PopupList(2).count(), 0);
    // The categories picker lists the built-in tree only.
    const platform::ListControl& categories = Window().PopupList(1);
    EXPECT_GT(categories.count(), 0);
    for (int row = 0; row < categories.count(); ++row) {
        EXPECT_LT(categories.itemData(row), 1000) << row;
    }
    EXPECT_FALSE(Window().AFTimerSync.Enabled());
    EXPECT_TRUE(PlaceholderShellCalls().contains(QStringLiteral("ReleaseRequestSlots")));
    // Sync is open again for the rest of the run; the screen shown again.
    EXPECT_TRUE(DataStore().SyncTableOpen);
    EXPECT_EQ(Shell().NavigationLog, QStringLiteral("I1"));
}

TEST_F(MenuTest, EraseAllDataShowsTheScreenAgainAsItWasShown)
{
    struct Case {
        qint32 screen;
        QString log;     // the screen logged by ShowScreen
        QString call;    // or the owner's handler called
    };
    // A row names either the log entry or the owner's call that brings the screen back. Rows with
    // neither (5, 15 and 10) expect no entry in the log and no chart call.
    const Case cases[] = {
        {3, "I3", {}},
        {9, "I9", {}},
        {14, "I14", {}},
        {11, "I11", {}},
        {31, {}, "ShowChartScreen(31)"},
        {34, {}, "ShowChartScreen(34)"},
        {5, {}, {}},
        {15, {}, {}},
        {10, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        Shell().CurrentScreenType = c.screen;
        Shell().NavigationLog.clear();
        PlaceholderShellCalls().clear();
        EraseAllData();
        EXPECT_EQ(Shell().NavigationLog, c.log);
        for (const char* owner : {"ShowChartScreen(31)", "ShowChartScreen(34)"}) {
            // Both chart calls are checked in every case, so screen 31 must call its own and must
            // not call that of 34.
            EXPECT_EQ(PlaceholderShellCalls().contains(QString::fromLatin1(owner)), c.call == QLatin1String(owner))
                << owner;
        }
        EXPECT_LT(At(QStringLiteral("ArrangePagePanes(1,1)")), 0);
    }

    // On a dashboard page the page is laid out again.
    Choose(QStringLiteral("ViewEnhanced"));
    // The same call that had to be absent in the loop must now be present, with the page as the
    // only thing changed. This stops the test if the item did not lead to the page.
    ASSERT_EQ(Window().MainView, 1);
    PlaceholderShellCalls().clear();
    EraseAllData();
    EXPECT_GE(At(QStringLiteral("ArrangePagePanes(1,1)")), 0);
}

TEST_F(MenuTest, EraseAllDataWithoutPersonsMonthlySumsStillEmptiesCategorySums)
{
    AddRow(TableNumber::CategoriesMSum, 7);
    AddRow(TableNumber::CategoriesMSum, 8);
    // A copy of the name, taken while the store still has it: it is needed to delete the file and,
    // after the store's entry is cleared, to check that the file is gone.
    const QString persons = TableName(TableNumber::PersonsMSum);
    DeletePDBFile(persons, true);
    DataStore().TableFileNames[TableNumber::PersonsMSum].clear();
    ASSERT_EQ(CountRecords(persons), -1);

    EraseAllData();
    EXPECT_EQ(CountRecords(TableName(TableNumber::CategoriesMSum)), 0);
    EXPECT_TRUE(messages_.Texts().isEmpty());
}

TEST_F(MenuTest, EraseFinanceSeriesEmptiesTheChosenSeriesOnly)
{
    FillEveryTable();
    // The pair is handed over as 2 and 1, yet the series expected to be emptied is the one named
    // for 1 and 2. The handler has to put the two currencies in the order of the file name.
    ShellServices().ChosenRatesPair = [](qint32& c1, qint32& c2, qint32& source) {
        c1 = 2;
        c2 = 1;
        source = 1;
    };
    // Every kind of series answers with item 7, so only the sub type decides which of the four
    // files is emptied.
    ShellServices().ChosenFinanceItem = [](int) { return qint32(7); };
    const TableCounts before = Counts();
    struct Case {
        qint32 screen;
        quint8 sub;
        QString emptied;  // empty: nothing
    };
    const Case cases[] = {
        {3, 1, {}},
        {7, 6, {}},
        {7, 1, RatesTableName(1, 2, 1)},
        {7, 2, IndexSeriesName(7)},
        {7, 3, InterestSeriesName(7)},
        {7, 4, StockSeriesName(7)},
        {7, 5, GoodsSeriesName(7)},
    };
    // Carried from case to case, since a series once emptied stays empty: by the last case all
    // five stand at 0. The first two cases, another screen and the yields, must change no count
    // and log nothing.
    TableCounts expected = before;
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1/%2").arg(c.screen).arg(c.sub).toStdString());
        Shell().CurrentScreenType = c.screen;
        Shell().CurrentScreenSubType = c.sub;
        Shell().NavigationLog.clear();
        EraseFinanceSeries();
        if (!c.emptied.isEmpty()) {
            expected[c.emptied.toStdString()] = 0;
        }
        EXPECT_EQ(Counts(), expected);
        EXPECT_EQ(Shell().NavigationLog, c.emptied.isEmpty() ? QString() : QStringLiteral("I7"));
    }
}

TEST_F(MenuTest, ExitItemsCloseTheWindowInOrder)
{
    for (const char* item : {"ExitProg", "FileExit"}) {
        SCOPED_TRACE(item);
        // The first round closed the window, so the second needs a program started again and
        // widened before its item can be clicked.
        if (QLatin1String(item) == QLatin1String("FileExit")) {
            Restart();
            StartWide();
            // The start menu, as the first-run wizard shows it.
            Window().MenuAction(QStringLiteral("StartFile"))->setVisible(true);
        }
        // Looks into the data folder each time it is called, hidden files included, so it can be
        // asked before and after the exit.
        const auto journals = [] {
            return QDir(DataStore().DataFolder)
                .entryList({QStringLiteral("*") + QLatin1String(db::JournalSuffix)}, QDir::Files | QDir::Hidden);
        };
        AddAccount(5, 1, QStringLiteral("Bank"));
        // The account just written must have left a journal behind. Without one the empty list
        // expected after the exit would not show that closing the program finished its tables.
        ASSERT_FALSE(journals().isEmpty());
        Choose(QString::fromLatin1(item));
        EXPECT_FALSE(Window().isVisible());
        EXPECT_FALSE(DataStore().SyncTableOpen);
        EXPECT_EQ(journals(), QStringList());
    }
}

TEST_F(MenuTest, TransferPrintAndSiteItemsGoToTheirSeams)
{
    for (const char* item :
         {"Import", "Export", "PrintMenu", "InternetSync", "UpdateSite", "OnLineHelp", "OnlineUpgrade"}) {
        SCOPED_TRACE(item);
        PlaceholderShellCalls().clear();
        Choose(QString::fromLatin1(item));
        // The name of the expected call is the item's name followed by "Click", for example
        // "ImportClick", and it must be the only call.
        EXPECT_EQ(PlaceholderShellCalls(), QStringList{QString::fromLatin1(item) + QStringLiteral("Click")});
    }
}

TEST_F(MenuTest, ScrollingTheFirstPopupListHidesTheSecondOnlyOnTheCategorySetPage)
{
    struct Case {
        qint32 screen;
        int wizardKind;
        int page;
        bool secondHidden;
    };
    // The first row meets all three conditions. Each of the others changes just one of them, the
    // page, the wizard's kind or the screen, so a handler that forgets one of the checks fails in
    // the row for it.
    const Case cases[] = {
        {20, 19, 3, true},
        {20, 19, 2, false},
        {20, 1, 3, false},
        {3, 19, 3, false},
    };
    QListWidget& first = *Window().LS[0];
    QListWidget& second = *Window().LS[1];
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1/%2/%3").arg(c.screen).arg(c.wizardKind).arg(c.page).toStdString());
        Shell().CurrentScreenType = c.screen;
        WizardState().Kind = c.wizardKind;
        WizardState().Page = c.page;
        first.clear();
        // Sixty rows are far more than a list 100 pixels high can show, so paging down really
        // moves the scroll bar.
        for (int row = 0; row < 60; ++row) {
            first.addItem(QStringLiteral("Row %1").arg(row));
        }
        first.setGeometry(10, 40, 150, 100);
        second.setGeometry(170, 40, 150, 100);
        first.show();
        second.show();
        Settle();
        first.setFocus();
        first.setCurrentRow(0);
        QTest::keyClick(&first, Qt::Key_PageDown);
        QTest::keyClick(&first, Qt::Key_PageDown);
        Settle();
        // Guards the rows that expect the second list to stay: if the first had not scrolled, they
        // would pass without the handler having run at all.
        ASSERT_GT(first.verticalScrollBar()->value(), 0);
        EXPECT_EQ(second.isHidden(), c.secondHidden);
        first.hide();
        second.hide();
    }
}

TEST_F(MenuTest, AFreshDataSetShowsItsHintBothBarsAndTheEraseAllQuestion)
{
    // The order matters: the page view first, then Actions, then the question, so that the
    // question opens over a screen already drawn with both bars.
    Choose(QStringLiteral("ViewEnhanced"));
    ASSERT_EQ(Window().MainView, 1);
    Choose(QStringLiteral("Actions"));
    Choose(QStringLiteral("EraseAll"));
    EXPECT_TRUE(Window().FBCanvas->isVisible());
    EXPECT_TRUE(Window().FB2Canvas->isVisible());
    EXPECT_TRUE(IsAboutCanvasVisible());
    // The Actions hint is written on the list's white ground.
    const QImage list = Window().MainCanvas->grab().toImage();
    bool written = false;
    // Searches 60 pixel rows below the top of the list, from 15 to 199 across, and leaves both
    // loops at the first dark pixel. Lightness runs from 0 to 255, so below 100 it is writing and
    // not the white ground.
    for (int y = LayoutMetrics().ListTop; y < LayoutMetrics().ListTop + 60 && !written; ++y) {
        for (int x = 15; x < 200 && !written; ++x) {
            written = list.pixelColor(x, y).lightness() < 100;
        }
    }
    EXPECT_TRUE(written);
    SaveWindowPicture(QStringLiteral("fresh-window-erase-all.png"));
}
