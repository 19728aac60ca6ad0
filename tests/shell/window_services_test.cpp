// The progress bar, the chart colours, the home-currency defaults, the
// accounts' total, and the canvas accessors.
#include "program_fixture.h"

#include "datastore/datastore_state.h"
#include "datastore/settings_state.h"
#include "datastore/table_modules.h"
#include "datastore/table_records.h"
#include "platform/tablestore/tablestore.h"
#include "language/language_state.h"
#include "lookups/lookups_state.h"
#include "shell/canvas_accessors.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"
#include "shell/window_services.h"

#include <array>

namespace db = AFCoreDatabase;

class WindowServicesTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        ASSERT_TRUE(StartAndSettle());
        PlaceholderShellCalls().clear();
    }

    void AddAccounts(std::initializer_list<qint32> ids, std::initializer_list<qint32> currencies = {})
    {
        ASSERT_TRUE(OpenAccountsDatabase(db::ModeReadWrite));
        const db::Handle h = DataStore().AccountsHandle;
        auto currency = currencies.begin();
        for (const qint32 id : ids) {
            AccountRecord account;
            account.AccountID = id;
            if (currency != currencies.end()) {
                account.CurrencyID = *currency++;
            }
            ASSERT_TRUE(db::AddNew(h));
            ASSERT_TRUE(WriteRecordFrom(h, account));
            ASSERT_TRUE(db::UpdateRecord(h));
        }
        CloseAccountsDatabase();
    }
};

TEST_F(WindowServicesTest, TheProgressBarFillsOneAndAHalfPixelsAPoint)
{
    OVCanvas& canvas = *Window().MainCanvas;
    const int y = Shell().WorkHeight - 17 + 8;
    const qint32 blue = 0xFF0000;  // red in the low byte
    DrawProgressBar(120, QStringLiteral("Verifying files.."));
    EXPECT_EQ(canvas.Pixel(170, y), blue);
    EXPECT_EQ(canvas.Pixel(185, y), 0xFFFFFF);
    ClearMainCanvas();
    DrawProgressBar(0, QStringLiteral("x"));
    EXPECT_EQ(canvas.Pixel(5, y), 0xFFFFFF);
    EXPECT_EQ(canvas.Pixel(1, y), 0x808080);
    // A display of two colour levels or fewer fills it light grey.
    Shell().DisplayColorLevel = [] { return 2; };
    DrawProgressBar(40, QString());
    EXPECT_EQ(canvas.Pixel(30, y), 0xC0C0C0);
}

TEST_F(WindowServicesTest, ChartColoursAreNumberedOneToTwelve)
{
    const ChartColorTable& c = Shell().ChartColors;
    EXPECT_EQ(c[1], 0x0000FF);
    EXPECT_EQ(c[2], 0xFF0000);
    EXPECT_EQ(c[7], 0x800000);
    EXPECT_EQ(c[8], 0xC0E0FF);
    EXPECT_EQ(c[10], 0xC0C0C0);
    EXPECT_EQ(c[11], 0x808080);
    EXPECT_EQ(c[12], 0);
}

TEST_F(WindowServicesTest, HomeCurrencyPlaceholdersTakeTheHomeCurrency)
{
    struct Case {
        const char* name;
        qint32 home;
        std::array<qint32, 3> before;  // display, new record, second amount
        std::array<qint32, 3> after;
    };
    const Case cases[] = {
        {"a home currency chosen", 5, {999, 3, 999}, {5, 3, 5}},
        // Nothing to convert into: the lists show each amount in its own
        // currency, and a new action's editor reads 999 as its account's.
        {"none chosen", 999, {999, 999, 3}, {-1, 999, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SettingsState& s = Settings();
        s.HomeCurrencyID = c.home;
        s.DisplayCurrencyID = c.before[0];
        s.NewRecordCurrencyID = c.before[1];
        s.SecondAmountCurrencyID = c.before[2];
        ApplyMainCurrencyDefaults();
        EXPECT_EQ((std::array<qint32, 3>{s.DisplayCurrencyID, s.NewRecordCurrencyID, s.SecondAmountCurrencyID}),
                  c.after);
    }
    EXPECT_TRUE(PlaceholderShellCalls().contains(QStringLiteral("ValidatePeriod(1)")));
}

TEST_F(WindowServicesTest, TheAccountsTotalTakesPaintedAmountsAndSaysWhenABalanceIsUnknown)
{
    // Record IDs 1 to 3 in the store; AccountIDs that are not.
    AddAccounts({11, 12, 13});
    int computed = 0;
    ShellServices().AccountBalance = [&computed](bool& known, double& amount) {
        ++computed;
        const qint32 id = Lookups().ScreenRecordBuffer.Account.AccountID;
        known = id != 13;
        amount = id == 12 ? 20.25 : 1000;
    };
    Shell().CurrentScreenType = ScreenType::Balances;
    ListPage().RowRecordIds = {1, 2, 3};
    ListPage().RowAmounts = {1.5, 2.5, 3.5};
    ListPage().RowAmountsKnown = {true, true, true};
    bool allKnown = false;
    EXPECT_EQ(SumAccountBalances(allKnown), 7.5);
    EXPECT_TRUE(allKnown);
    EXPECT_EQ(computed, 0);

    // A painted "?" row makes the total unknown as a computed one does.
    ListPage().RowAmountsKnown = {true, false, true};
    EXPECT_EQ(SumAccountBalances(allKnown), 5);
    EXPECT_FALSE(allKnown);
    EXPECT_EQ(computed, 0);

    ListPage().RowRecordIds = {1};
    ListPage().RowAmounts = {1.5};
    ListPage().RowAmountsKnown = {true};
    EXPECT_EQ(SumAccountBalances(allKnown), 1.5 + 20.25);
    EXPECT_FALSE(allKnown);
    EXPECT_EQ(computed, 2);

    // Rows of another screen are not balances: every balance is computed.
    Shell().CurrentScreenType = ScreenType::Persons;
    computed = 0;
    EXPECT_EQ(SumAccountBalances(allKnown), 1000 + 20.25);
    EXPECT_EQ(computed, 3);
}

TEST_F(WindowServicesTest, TheAccountsTotalIsTheSumOfTheShownCents)
{
    // Three balances of 0.0134 each show as 0.01: the total shows 0.03, not
    // the 0.04 their unrounded sum rounds to.
    AddAccounts({1, 2, 3});
    ShellServices().AccountBalance = [](bool& known, double& amount) {
        known = true;
        amount = 0.0134;
    };
    Shell().CurrentScreenType = ScreenType::Balances;
    ListPage().RowRecordIds.clear();
    bool allKnown = false;
    EXPECT_EQ(SumAccountBalances(allKnown), 0.03);
    EXPECT_TRUE(allKnown);
}

TEST_F(WindowServicesTest, BalancesInTheirOwnCurrenciesAddUpOnlyInOneCurrency)
{
    // Accounts 21 to 23: euros (2), dollars (1), and 999, the home currency.
    AddAccounts({21, 22, 23}, {2, 1, 999});
    Shell().CurrentScreenType = ScreenType::Balances;
    ListPage().RowRecordIds.clear();
    struct Case {
        const char* name;
        qint32 home;
        qint32 shown;  // the lists' currency, -1 each amount in its own
        std::array<double, 3> balances;
        bool known;
        bool several;
        double total;
    };
    const Case cases[] = {
        {"euros and dollars, no home currency", 999, -1, {10, 5, 0}, false, true, 15},
        // A zero balance is the same nothing in any currency.
        {"only euros are not zero", 999, -1, {10, 0, 0}, true, false, 10},
        {"999 read as euros once euros are home", 2, -1, {10, 0, 4}, true, false, 14},
        {"999 without a home currency is none of them", 999, -1, {10, 0, 4}, false, true, 14},
        // Converted into one currency the balances always add up.
        {"all in the display currency", 2, 2, {10, 5, 4}, true, false, 19},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Settings().HomeCurrencyID = c.home;
        Settings().SecondAmountCurrencyID = c.shown;
        ShellServices().AccountBalance = [&c](bool& known, double& amount) {
            known = true;
            amount = c.balances[std::size_t(Lookups().ScreenRecordBuffer.Account.AccountID - 21)];
        };
        bool known = !c.known;
        bool several = !c.several;
        EXPECT_EQ(SumAccountBalances(known, &several), c.total);
        EXPECT_EQ(known, c.known);
        EXPECT_EQ(several, c.several);
    }
}

TEST_F(WindowServicesTest, TheCanvasAccessorsReadAndWriteWholePixels)
{
    EXPECT_FALSE(IsAboutCanvasVisible());
    PlacePopupCanvas(10, 20, 100, -5);
    EXPECT_EQ(AboutCanvasWidth(), 100);
    EXPECT_EQ(AboutCanvasHeight(), 0);
    SetAboutCanvasLeft(12.5);
    SetAboutCanvasTop(30.6);
    EXPECT_EQ(AboutCanvasLeft(), 12);
    EXPECT_EQ(AboutCanvasTop(), 31);
    ShowAboutCanvas();
    EXPECT_TRUE(IsAboutCanvasVisible());
    HideAboutCanvas();
    EXPECT_FALSE(IsAboutCanvasVisible());
    SetDetailedCanvasLeft(7.5);
    EXPECT_EQ(DetailedCanvasLeft(), 8);
}
