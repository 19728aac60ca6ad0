// The currency line: the group and currency of each screen, the name looked
// up only when they change, the banknote icon, the data-set label, the sync
// indicator and the press ranges, both directions.
#include "program_fixture.h"

#include "lists/currency_line.h"
#include "lists/list_seams.h"
#include "lists/lists_state.h"

#include "datastore/datastore_state.h"
#include "datastore/settings_state.h"
#include "datastore/table_access.h"
#include "datastore/table_modules.h"
#include "foundation/rounding.h"
#include "foundation/text_measure.h"
#include "foundation/ui_state.h"
#include "language/language_state.h"
#include "language/language_tables.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"

#include <functional>

namespace {

namespace db = AFCoreDatabase;

// White and magenta read the same whether red or blue is the low byte, so these checks don't
// depend on the canvas's channel order.
constexpr qint32 kWhite = 0xFFFFFF;
constexpr qint32 kMagenta = 0xFF00FF;

class CurrencyLineTest : public StartedProgramTest {
protected:
    void InstallLayers() override { InstallListServices(); }

    // The direction is program-wide state, and a test may end with it set to right to left, so it
    // is put back before the base class tears down.
    void TearDown() override
    {
        FoundationUi().RightToLeftLayout = false;
        StartedProgramTest::TearDown();
    }

    // A call without a sub type sets it to 0, so nothing is left over from the case before.
    void SetScreen(qint32 screen, quint8 sub = 0)
    {
        Shell().CurrentScreenType = screen;
        Shell().CurrentScreenSubType = sub;
    }

    // The top of the band: one line height, RowMetrics[3], above the bottom of the list.
    int LineY() const { return LayoutMetrics().ListBottom - LayoutMetrics().RowMetrics[3]; }

    // The mask drops the top byte, leaving 24 bits to compare with plain colour constants.
    qint32 Pixel(int x, int y) { return Window().MainCanvas->Pixel(x, y) & 0xFFFFFF; }

    // Writes one account record: field 0 takes the id, field 1 the type and field 10 a name made
    // from the id. A failed ASSERT leaves this helper only, and the calling test goes on.
    void AddAccount(qint32 id, quint8 type)
    {
        ASSERT_TRUE(OpenAccountsDatabase(OpenModeReadWrite));
        const db::Handle h = DataStore().AccountsHandle;
        ASSERT_TRUE(db::AddNew(h));
        db::SetField(h, 0, id);
        db::SetField(h, 1, type);
        db::SetField(h, 10, QStringLiteral("Account %1").arg(id));
        ASSERT_TRUE(db::UpdateRecord(h));
        CloseAccountsDatabase();
    }

    // Scans the full screen width and stops at the first pixel that isn't white. The band's top
    // row, dy = 0, is left out of the check.
    bool BandIsWhite(int y)
    {
        for (int x = 0; x < Shell().ScreenSize.width(); ++x) {
            for (int dy = 1; dy < LayoutMetrics().RowMetrics[3]; ++dy) {
                if (Pixel(x, y + dy) != kWhite) {
                    return false;
                }
            }
        }
        return true;
    }
};

// Group 0 means the screen has no currency part. The rates view needs two different currencies:
// {3, 0} and {3, 3} give 0, {3, 4} gives 46. The cases run in order on shared state, so the
// balances case without accounts empties the popup list before the next one adds an entry.
TEST_F(CurrencyLineTest, EachScreenHasItsGroup)
{
    struct Case {
        const char* name;
        qint32 screen;
        quint8 sub;
        std::function<void()> setUp;
        quint8 group;
    };
    platform::ListControl& accounts = Window().PopupList(2);
    const QList<Case> cases{
        {"actions without any action", 3, 2, {}, 0},
        {"category list", 4, 1, {}, 0},
        {"category report", 4, 2, {}, 58},
        {"budget status", 4, 3, {}, 58},
        {"balances without accounts", 6, 0, [&] { accounts.clear(); }, 0},
        {"balances with accounts", 6, 0, [&] { accounts.addItem(QStringLiteral("A"), 1); }, 58},
        {"rates with one currency", 7, 1, [] { ListFilterValues().RateCurrencyIDs = {3, 0}; }, 0},
        {"rates with the same currency twice", 7, 1, [] { ListFilterValues().RateCurrencyIDs = {3, 3}; }, 0},
        {"rates with a pair", 7, 1, [] { ListFilterValues().RateCurrencyIDs = {3, 4}; }, 46},
        {"index", 7, 2, {}, 0},
        {"payments without an account", 9, 0, [] { ListPage().PaymentsAccount = 0; }, 0},
        {"payments of an account", 9, 0, [] { ListPage().PaymentsAccount = 5; }, 58},
        {"forecast", 31, 0, {}, 58},
        {"person bars", 35, 0, {}, 58},
        {"accounts", 1, 0, {}, 0},
        {"options", 10, 0, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cases given {} hold an empty std::function, and calling one would throw.
        if (c.setUp) {
            c.setUp();
        }
        SetScreen(c.screen, c.sub);
        EXPECT_EQ(GetCurrencyLineGroup(), c.group);
    }
}

TEST_F(CurrencyLineTest, EachScreenNamesItsCurrency)
{
    // Four different ids, so a currency taken from the wrong setting shows up as a wrong number.
    Settings().SecondAmountCurrencyID = 11;
    Settings().DisplayCurrencyID = 12;
    ListsState().PaymentsDisplayCurrencyID = 13;
    ListFilterValues().RatesSource = 14;
    const QList<QPair<QPair<qint32, quint8>, qint32>> cases{
        {{3, 2}, 11}, {{6, 0}, 11}, {{9, 0}, 13}, {{7, 1}, 14}, {{7, 2}, 12}, {{31, 0}, 12}, {{4, 2}, 12},
    };
    for (const auto& [screen, id] : cases) {
        SetScreen(screen.first, screen.second);
        EXPECT_EQ(GetLineCurrencyID(), id) << screen.first << "/" << int(screen.second);
    }
}

TEST_F(CurrencyLineTest, TheNameIsLookedUpOnlyWhenTheCurrencyOrGroupChange)
{
    SetScreen(31);
    Settings().DisplayCurrencyID = -1;
    // Counting starts here, so lookups made before this point don't matter.
    CurrencyLine().NameLookups = 0;
    DrawCurrencyLine(LineY(), false);
    EXPECT_EQ(CurrencyLine().NameLookups, 1);
    EXPECT_EQ(CurrencyLine().CachedName, GetResourceText(61, 13));
    DrawCurrencyLine(LineY(), false);
    // Asking for the sync part as well must not cost another lookup.
    DrawCurrencyLine(LineY(), true);
    EXPECT_EQ(CurrencyLine().NameLookups, 1);

    // Another currency: looked up again; the hit range follows its name.
    Settings().DisplayCurrencyID = 0;
    DrawCurrencyLine(LineY(), false);
    EXPECT_EQ(CurrencyLine().NameLookups, 2);
    // The range covers the equals sign, the name and 14 pixels more. The value is used again at
    // the end of the test, where the same currency is drawn from the other side.
    const int span = GetTextWidth(QStringLiteral("=")) + GetTextWidth(CurrencyLine().CachedName) + 14;
    EXPECT_EQ(CurrencyLine().CurrencyHitLeft, 0);
    EXPECT_EQ(CurrencyLine().CurrencyHitRight, span);

    // The same id in another group (a rate source) is another name.
    SetScreen(7, 1);
    ListFilterValues().RateCurrencyIDs = {3, 4};
    // The id stays 0, as it was for the display currency, so the group going from 58 to 46 is the
    // one thing that can force the third lookup.
    ListFilterValues().RatesSource = 0;
    DrawCurrencyLine(LineY(), false);
    EXPECT_EQ(CurrencyLine().NameLookups, 3);
    EXPECT_EQ(CurrencyLine().CachedGroup, 46);

    // A language or font change forgets the name and the range.
    SetScreen(31);
    DrawCurrencyLine(LineY(), false);
    // Going back to the forecast changes the group again, so the count is read after that draw.
    // The one further lookup expected below then comes from forgetting alone.
    const int lookups = CurrencyLine().NameLookups;
    ShellServices().ForgetCurrencyLine();
    EXPECT_EQ(CurrencyLine().CurrencyHitRight, 0);
    DrawCurrencyLine(LineY(), false);
    EXPECT_EQ(CurrencyLine().NameLookups, lookups + 1);

    // Right to left the range ends at the list's edge.
    FoundationUi().RightToLeftLayout = true;
    // Turning the layout round changes neither the currency nor the group, so the line is
    // forgotten to make the next draw start afresh.
    ForgetCurrencyLine();
    DrawCurrencyLine(LineY(), false);
    EXPECT_EQ(CurrencyLine().CurrencyHitRight, Shell().ListWidth);
    EXPECT_EQ(CurrencyLine().CurrencyHitLeft, Shell().ListWidth - span);
}

TEST_F(CurrencyLineTest, BanknoteIconInColourAndMonochrome)
{
    struct Case {
        bool colour;
        qint32 box;
        qint32 marks;
    };
    // The colour depth is fixed at 24 for both cases, which leaves ColorDisplay to decide between
    // them.
    Shell().DisplayColorLevel = [] { return 24; };
    for (const Case& c : {Case{true, kMagenta, Shell().DarkGreyColor}, Case{false, kWhite, Shell().BlackColor}}) {
        SCOPED_TRACE(c.colour ? "colour" : "monochrome");
        Settings().ColorDisplay = c.colour;
        OVCanvas& canvas = *Window().MainCanvas;
        canvas.SetBrushStyle(0);
        // A background unlike any colour expected of the icon. The icon covers x 20 to 31 and y 10
        // to 17, so the pixel at x = 32 must still show it.
        canvas.SetBrushColor(0x123456);
        canvas.DrawRectangle(0, 0, 60, 30);
        DrawCurrencyIcon(canvas, 20, 10);
        EXPECT_EQ(Pixel(20, 10), Shell().BlackColor);
        EXPECT_EQ(Pixel(31, 17), Shell().BlackColor);
        EXPECT_EQ(Pixel(21, 16), c.box);
        EXPECT_EQ(Pixel(30, 11), c.box);
        EXPECT_EQ(Pixel(22, 12), c.marks);
        EXPECT_EQ(Pixel(22, 13), c.marks);
        EXPECT_EQ(Pixel(29, 14), c.marks);
        EXPECT_EQ(Pixel(29, 15), c.marks);
        EXPECT_EQ(Pixel(26, 14), c.marks);
        EXPECT_EQ(Pixel(32, 14), 0x123456);
    }
}

TEST_F(CurrencyLineTest, ActionsShowTheDataSetLabelAtTheFarEnd)
{
    SetScreen(3, 2);
    for (const bool rtl : {false, true}) {
        for (const bool second : {false, true}) {
            SCOPED_TRACE(QStringLiteral("rtl %1 second %2").arg(rtl).arg(second).toStdString());
            FoundationUi().RightToLeftLayout = rtl;
            Settings().SecondSetActive[0] = second;
            DrawCurrencyLine(LineY(), false);
            const QString text = GetResourceText(171, second ? 2 : 1);
            EXPECT_EQ(CurrencyLine().DataSetLabelWidth, GetTextWidth(text) + 15);
            // The icon is 12 pixels wide: left to right it ends on the list's last column, right
            // to left it starts one pixel in.
            const int iconX = rtl ? 1 : Shell().ListWidth - 12;
            // Centres the 8 pixel icon, with halves going to the even number: a line height of 13
            // gives 2.5 and so 2, while 15 gives 3.5 and so 4.
            const int iconY = LineY() + int(RoundHalfEven((LayoutMetrics().RowMetrics[3] - 8) / 2.0));
            EXPECT_EQ(Pixel(iconX, iconY), Shell().BlackColor);
            EXPECT_EQ(Pixel(iconX + 11, iconY + 7), Shell().BlackColor);
        }
    }
    // Without actions no currency part: the name's end of the band stays white.
    FoundationUi().RightToLeftLayout = false;
    DrawCurrencyLine(LineY(), false);
    for (int x = 0; x < 40; ++x) {
        EXPECT_EQ(Pixel(x, LineY() + 4), kWhite) << x;
    }
}

TEST_F(CurrencyLineTest, ASyncableViewShowsItsBoxTickedOnlyWhenRegistered)
{
    SetScreen(7, 2);
    ListFilterValues().FinanceItemIDs[2] = 0;
    EXPECT_FALSE(IsSyncableView());
    ListFilterValues().FinanceItemIDs[2] = 8;
    ASSERT_TRUE(IsSyncableView());
    const int d = int(RoundHalfEven((LayoutMetrics().RowMetrics[3] - 9) / 2.0));
    for (const bool rtl : {false, true}) {
        // State -1 stands for a view that isn't registered: it shows "www" and an empty box. State
        // 100 shows the status text and a tick.
        for (const qint32 state : {qint32(-1), qint32(100)}) {
            SCOPED_TRACE(QStringLiteral("rtl %1 state %2").arg(rtl).arg(state).toStdString());
            FoundationUi().RightToLeftLayout = rtl;
            // The state is captured by value because the handler stays installed after this pass
            // of the loop has ended.
            ListServices().QuerySyncState = [state] { return state; };
            ListServices().GetRequestStatusText = [](qint32, qint32) { return QStringLiteral("done"); };
            DrawCurrencyLine(LineY(), true);
            const int box = rtl ? 2 : Shell().ListWidth - 12;
            EXPECT_EQ(CurrencyLine().SyncBoxX, box);
            const QString text = state < 0 ? QStringLiteral("www") : QStringLiteral("done");
            // Two pixels stay free between text and box. In a list 363 wide the box starts at 351
            // and the text ends before 349; right to left the box covers 2 to 12 and the text
            // starts at 15.
            EXPECT_EQ(CurrencyLine().SyncTextX, rtl ? 15 : Shell().ListWidth - GetTextWidth(text) - 14);
            // The box's frame, and the tick's first stroke inside it.
            EXPECT_EQ(Pixel(box, LineY() + d), Shell().BlackColor);
            EXPECT_EQ(Pixel(box + 10, LineY() + d + 8), Shell().BlackColor);
            EXPECT_EQ(Pixel(box + 3, LineY() + d + 3), state < 0 ? kWhite : Shell().BlackColor);
        }
    }
}

TEST_F(CurrencyLineTest, TheSyncStateIsAskedOnlyOfSyncableViews)
{
    // The two accounts differ in type: payments of the type 3 account are not syncable, those of
    // type 2 are.
    AddAccount(5, 3);
    AddAccount(6, 2);
    SetScreen(9);
    struct Case {
        qint32 account;
        bool asked;
    };
    for (const Case& c : {Case{0, false}, Case{5, false}, Case{6, true}}) {
        ListPage().PaymentsAccount = c.account;
        RecordedListCalls().clear();
        // A value no drawn box can have, so a position of 0 or more afterwards proves that this
        // draw placed the box.
        CurrencyLine().SyncBoxX = -1;
        DrawCurrencyLine(LineY(), true);
        bool asked = false;
        for (const RecordedListCall& call : RecordedListCalls()) {
            asked = asked || call.what == QStringLiteral("QuerySyncState");
        }
        EXPECT_EQ(asked, c.asked) << c.account;
        EXPECT_EQ(CurrencyLine().SyncBoxX >= 0, c.asked) << c.account;
    }
    // Asked without a redraw of the sync part, nothing is asked.
    RecordedListCalls().clear();
    // Account 6 is still selected, so the view remains syncable and the empty record is due to the
    // false argument alone.
    DrawCurrencyLine(LineY(), false);
    EXPECT_TRUE(RecordedListCalls().empty());
}

TEST_F(CurrencyLineTest, AScreenWithoutCurrencyPartOnlyClearsTheBand)
{
    SetScreen(31);
    // The forecast is drawn first to put ink in the band; otherwise the white check below could
    // pass without any clearing.
    DrawCurrencyLine(LineY(), false);
    EXPECT_FALSE(BandIsWhite(LineY()));
    SetScreen(9);
    ListPage().PaymentsAccount = 0;
    DrawCurrencyLine(LineY(), true);
    EXPECT_TRUE(BandIsWhite(LineY()));
    // The line's position is recorded even when there is nothing to show on it.
    EXPECT_EQ(CurrencyLine().CurrencyLineY, LineY());
}

}  // namespace
