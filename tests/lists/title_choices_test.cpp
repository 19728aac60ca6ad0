// Choices made in the title line's and the currency line's lists: the value
// each screen's selector sets, the list hidden or kept open one level on,
// and what is drawn again afterwards.
#include "program_fixture.h"

#include "bars_test_support.h"

#include "lists/canvas_mouse.h"
#include "lists/currency_line.h"
#include "lists/list_seams.h"
#include "lists/lists_state.h"
#include "lists/selector_popups.h"
#include "lists/title_choices.h"
#include "lists/title_line.h"

#include "datastore/settings_state.h"
#include "datastore/table_modules.h"
#include "foundation/ui_state.h"
#include "language/language_state.h"
#include "language/language_tables.h"
#include "lookups/lookups_state.h"
#include "shell/screen_switching.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"

#include <QListWidget>

#include <functional>

namespace {

// The tests call the choice handlers directly with a selector, a list index and a row id, without
// a click. What follows is seen in the filter values and in two logs, PlaceholderShellCalls for
// the shell's drawing and RecordedListCalls for the list layer's calls. Both logs keep growing, so
// a test clears them just before the step it wants to judge.
class TitleChoicesTest : public StartedProgramTest {
protected:
    void InstallLayers() override { InstallListServices(); }

    void SetUp() override
    {
        StartedProgramTest::SetUp();
        Window().InputReady = true;
    }

    void TearDown() override
    {
        // Several cases run mirrored and a failed ASSERT can leave them early, so the program-wide
        // direction is put back here.
        FoundationUi().RightToLeftLayout = false;
        StartedProgramTest::TearDown();
    }

    // Puts the program on a screen without opening a popup, so that a test can supply its own
    // rows. The title line is drawn last because its items depend on the three values set before
    // it.
    void On(qint32 screen, quint8 sub, bool rtl = false)
    {
        Shell().CurrentScreenType = screen;
        Shell().CurrentScreenSubType = sub;
        FoundationUi().RightToLeftLayout = rtl;
        RedrawTitleLine();
    }

    // A list shown as a selector's: one row of the id, chosen.
    void ShowChosenRow(int list, qint32 id)
    {
        // The handlers are given a list in the state a click leaves it: filled, one row selected,
        // visible. Showing the widget matters most, since a later check that it is hidden would
        // otherwise pass without the handler doing anything.
        platform::ListControl& rows = Window().PopupList(list);
        rows.clear();
        rows.addItem(QStringLiteral("row"), id);
        rows.setSelected(0, true);
        Window().ShowPopupRows(list);
        Window().LS[std::size_t(list)]->show();
    }

    // Matches a whole log entry, arguments included, so "ShowChartScreen(32)" is not met by a call
    // for screen 33.
    bool ShellLogged(const QString& call) const { return PlaceholderShellCalls().contains(call); }

    // Name and id have to match in the same call; calls such as DrawMonthlyBars are looked for
    // with id 0.
    bool ListRecorded(const QString& what, qint32 recordId) const
    {
        for (const RecordedListCall& call : RecordedListCalls()) {
            if (call.what == what && call.recordId == recordId) {
                return true;
            }
        }
        return false;
    }

    // Gives the first match from the top, or -1 when no row's id fits.
    int RowIndexOf(int list, const std::function<bool(qint32)>& match)
    {
        const platform::ListControl& rows = Window().PopupList(list);
        for (int i = 0; i < rows.count(); ++i) {
            if (match(rows.itemData(i))) {
                return i;
            }
        }
        return -1;
    }
};

TEST_F(TitleChoicesTest, EachSelectorSetsItsValueAndHidesItsList)
{
    struct Case {
        const char* name;
        qint32 screen;
        quint8 sub;
        bool rtl;
        // The title-line item as it stands on the screen; in a mirrored case the same number may
        // belong to the other selector of a pair.
        int n;
        qint32 id;
        std::function<bool()> chosen;
        // A call of the placeholders that draws the screen again ("" none).
        QString redraw;
    };
    ListFilters& f = ListFilterValues();
    // The order of the cases matters, as the filters are not reset between them. "index item"
    // expects country 3 from the case before it, and "yields group" expects country 4 in the same
    // way. The mirrored cases show the swap: item 2 of the rates sets RateCurrencyIDs[0] left to
    // right and RateCurrencyIDs[1] right to left.
    const QList<Case> cases{
        {"favourites kind", 5, 0, false, 2, 3, [] { return ListPage().MyFavoritesSubScreen == 3; }, {}},
        {"sync kind", 14, 0, false, 2, 200, [&] { return f.SyncListFilter == 200; }, {}},
        {"options group", 10, 0, false, 2, 4, [&] { return f.OptionGroup == 4; }, {}},
        {"rates first currency", 7, 1, false, 2, 5, [&] { return f.RateCurrencyIDs[0] == 5; }, {}},
        {"rates second currency", 7, 1, false, 4, 6, [&] { return f.RateCurrencyIDs[1] == 6; }, {}},
        {"rates mirrored: item 2 is the second", 7, 1, true, 2, 8, [&] { return f.RateCurrencyIDs[1] == 8; }, {}},
        // No stock has a built-in name: the screen drawn again names none.
        {"stock item without a name", 7, 4, false, 2, 1001,
         [&] { return f.FinanceItemIDs[4] == 0 && TitleLine().TitleItems[2] == GetResourceText(61, 10); }, {}},
        {"index country clears the item", 7, 2, false, 2, 3,
         [&] { return f.FinanceCountry[2] == 3 && f.FinanceItemIDs[2] == 0; }, {}},
        {"index item", 7, 2, false, 4, 12, [&] { return f.FinanceItemIDs[2] == 12 && f.FinanceCountry[2] == 3; },
         {}},
        {"index mirrored: item 2 is the item", 7, 2, true, 2, 14, [&] { return f.FinanceItemIDs[2] == 14; }, {}},
        {"a fund, not a group", 7, 6, false, 4, 101, [&] { return f.FinanceItemIDs[6] == 101; }, {}},
        {"yields country clears the group", 15, 1, false, 2, 4,
         [&] { return f.YieldsCountry == 4 && f.YieldsFundType == 0; }, QStringLiteral("DrawYieldsComparison")},
        {"yields group", 15, 1, false, 4, 2, [&] { return f.YieldsCountry == 4 && f.YieldsFundType == 2; },
         QStringLiteral("DrawYieldsComparison")},
        {"yields mirrored: item 4 is the country", 15, 1, true, 4, 7, [&] { return f.YieldsCountry == 7; },
         QStringLiteral("DrawYieldsComparison")},
        {"person bars: a person", 35, 0, false, 2, 7, [&] { return f.PersonFilter == 7; },
         QStringLiteral("ShowPersonsBar")},
        {"person bars: below 1 is every person", 35, 0, false, 2, -5, [&] { return f.PersonFilter == 0; },
         QStringLiteral("ShowPersonsBar")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        On(c.screen, c.sub, c.rtl);
        ShowChosenRow(0, c.id);
        // Cleared after On has drawn the title line, so that a redraw found in the log comes from
        // the choice; the three yields cases all look for the same entry.
        PlaceholderShellCalls().clear();
        TitleSelectorChosen(c.n, 0, c.id);
        EXPECT_TRUE(c.chosen());
        EXPECT_TRUE(Window().LS[0]->isHidden());
        // A case that names no redraw leaves the log unchecked; it doesn't claim that nothing was
        // drawn.
        if (!c.redraw.isEmpty()) {
            EXPECT_TRUE(ShellLogged(c.redraw)) << PlaceholderShellCalls().join(' ').toStdString();
        }
    }
    // The title line shows what was chosen.
    On(5, 0);
    // The first case above left the kind at 3, which is also the number of its text in section
    // 189. The options group, left at 4, is read from section 186 in the same way.
    EXPECT_EQ(TitleLine().TitleItems[2], GetResourceText(189, 3));
    On(10, 0);
    EXPECT_EQ(TitleLine().TitleItems[2], GetResourceText(186, 4));
}

TEST_F(TitleChoicesTest, AccountChoicesGoThroughTheAccountFilter)
{
    // The forecast: the filter, the line and the chart; command rows go.
    On(31, 0);
    ShowChosenRow(0, -2);
    // A second row beside the chosen one, so that the count of 0 below shows the whole list being
    // emptied and not just one row removed.
    Window().PopupList(0).addItem(QStringLiteral("command"), -50);
    PlaceholderShellCalls().clear();
    TitleSelectorChosen(2, 0, -2);
    EXPECT_TRUE(ListRecorded(QStringLiteral("SetAccountFilter"), -2));
    EXPECT_TRUE(ShellLogged(QStringLiteral("DrawForecast")));
    EXPECT_EQ(Window().PopupList(0).count(), 0);
    EXPECT_TRUE(Window().LS[0]->isHidden());

    // Payments: the accounts list itself; the held payment is let go.
    On(ScreenType::Payments, 0);
    // Values other than 0, so that letting the payment go can be seen in both fields.
    ListPage().HeldPaymentRecord = 77;
    ListPage().HeldPaymentStatus = 3;
    ShowChosenRow(2, 4);
    RecordedListCalls().clear();
    // The second argument is the list the choice was made in: payments use the accounts in list 2,
    // the forecast list 0.
    TitleSelectorChosen(2, 2, 4);
    EXPECT_TRUE(ListRecorded(QStringLiteral("SetAccountFilter"), 4));
    EXPECT_EQ(ListPage().HeldPaymentRecord, 0);
    EXPECT_EQ(ListPage().HeldPaymentStatus, 0);
    EXPECT_TRUE(Window().LS[2]->isHidden());
}

TEST_F(TitleChoicesTest, CategoryWithChildrenKeepsThePickerOpenOneLevelDown)
{
    for (const qint32 screen : {qint32(ScreenType::Actions), qint32(ShellScreen::CategoriesPie)}) {
        SCOPED_TRACE(screen);
        // The category selector is item 4 on Actions and item 2 on the pie.
        const int n = screen == ScreenType::Actions ? 4 : 2;
        ListFilterValues().CategoryFilter = 0;
        On(screen, screen == ScreenType::Actions ? 2 : 0);
        // The program fills this list itself, unlike the one-row lists of ShowChosenRow, because
        // the test needs real parents and leaves from the category tree.
        ShowFilterPopup(n);
        ASSERT_FALSE(Window().LS[0]->isHidden());
        // A row with sub-categories carries a positive id.
        const int parentRow = RowIndexOf(0, [](qint32 id) { return id > 0; });
        ASSERT_GE(parentRow, 0) << "the fresh folder's tree has no parent category";
        const qint32 parent = Window().PopupList(0).itemData(parentRow);
        // Leaves the parent as the one selected row, since opening the list has already selected a
        // row for the current filter.
        Window().PopupList(0).clearSelection();
        Window().PopupList(0).setSelected(parentRow, true);
        // Switched off first, so that finding it enabled below proves that staying open starts the
        // timer again.
        Window().AFTimer2.SetEnabled(false);
        TitleSelectorChosen(n, 0, parent);
        // The parent becomes the filter at once, even though the list stays open for a narrower
        // choice.
        EXPECT_EQ(ListFilterValues().CategoryFilter, parent);
        EXPECT_FALSE(Window().LS[0]->isHidden());
        EXPECT_TRUE(Window().AFTimer2.Enabled());
        // The parent's children, and the way back up.
        EXPECT_GE(RowIndexOf(0, [](qint32 id) { return id < 0 && id != -9999; }), 0);

        // A leaf: the filter, the list gone, the screen drawn again.
        const int leafRow = RowIndexOf(0, [](qint32 id) { return id < 0 && id != -9999; });
        // The sign of an id tells the kinds of row apart: a parent is positive, a leaf is its
        // category's id negated, and -9999 stands for every category. A row of -12 gives leaf 12;
        // -12 is passed to the handler, and the filter must become 12.
        const qint32 leaf = -Window().PopupList(0).itemData(leafRow);
        Window().PopupList(0).clearSelection();
        Window().PopupList(0).setSelected(leafRow, true);
        // Choosing the parent may already have logged a chart, so the log is emptied before the
        // leaf is chosen.
        PlaceholderShellCalls().clear();
        TitleSelectorChosen(n, 0, -leaf);
        EXPECT_EQ(ListFilterValues().CategoryFilter, leaf);
        EXPECT_TRUE(Window().LS[0]->isHidden());
        if (screen == ScreenType::Actions) {
            // The title may be cut to fit its item, so only as much of the category's name is
            // compared as the line shows.
            EXPECT_EQ(TitleLine().TitleItems[4], GetCategoryName(leaf).left(TitleLine().TitleItems[4].size()));
        } else {
            EXPECT_TRUE(ShellLogged(QStringLiteral("ShowChartScreen(32)")));
        }

        // "All categories" clears the filter.
        ShowChosenRow(0, -9999);
        TitleSelectorChosen(n, 0, -9999);
        EXPECT_EQ(ListFilterValues().CategoryFilter, 0);
    }
    On(ScreenType::Actions, 2);
    // The last step of the loop cleared the filter, so the item is back to its general text.
    EXPECT_EQ(TitleLine().TitleItems[4], GetResourceText(212, 0));
}

TEST_F(TitleChoicesTest, CurrencyLineChoices)
{
    FrmMain& w = Window();
    // A display currency goes to the editor's SetDisplayCurrency.
    On(ScreenType::Accounts, 0);
    RecordedListCalls().clear();
    // The first argument says which list the choice belongs to: 3000 is the display currencies,
    // 3001 the rate sources. The last is the row's id.
    CurrencyLineChosen(3000, 0, 5);
    EXPECT_TRUE(ListRecorded(QStringLiteral("SetDisplayCurrency"), 5));

    // "More" currencies: MyFavorites' first kind, where they are added.
    ListPage().MyFavoritesSubScreen = 3;
    // Set to false so that the check below shows the change of screen turning input on again. The
    // kind of 3 set just before serves the same end for the change to 1.
    w.InputReady = false;
    RecordedListCalls().clear();
    CurrencyLineChosen(3000, 0, -100);
    EXPECT_EQ(Shell().CurrentScreenType, ScreenType::MyFavorites);
    EXPECT_EQ(ListPage().MyFavoritesSubScreen, 1);
    EXPECT_TRUE(w.InputReady);
    // The id -100 is the "More" row and no currency, so it must not be passed on as one.
    EXPECT_FALSE(ListRecorded(QStringLiteral("SetDisplayCurrency"), -100));

    // A rate source on the rates: kept, and the line names it again.
    On(ScreenType::FinanceValues, 1);
    ListFilterValues().RateCurrencyIDs = {1, 2};
    DrawCurrencyLine(CurrencyLine().CurrencyLineY, false);
    // Read after a first drawing of the line, so that a higher count later means the choice made
    // the line look its names up again.
    const int lookups = CurrencyLine().NameLookups;
    CurrencyLineChosen(3001, 0, 7);
    EXPECT_EQ(ListFilterValues().RatesSource, 7);
    EXPECT_GT(CurrencyLine().NameLookups, lookups);

    // "More" sources: every rate source, shown again in place.
    w.PopupList(0).clear();
    // The list starts empty and hidden, so the rows and the visibility checked below both come
    // from the "More" choice.
    w.LS[0]->hide();
    CurrencyLineChosen(3001, 0, -100);
    EXPECT_GT(w.PopupList(0).count(), 0);
    EXPECT_FALSE(w.LS[0]->isHidden());
    // Asking for more sources is not a choice of source: the 7 chosen above must stay and not
    // become -100.
    EXPECT_EQ(ListFilterValues().RatesSource, 7);
}

TEST_F(TitleChoicesTest, AfterACurrencyLineChoiceEachScreenIsDrawnAgain)
{
    struct Case {
        const char* name;
        qint32 screen;
        quint8 sub;
        qint32 code;
        std::function<bool()> drawn;
    };
    // Most cases look for a drawing call in the logs. The report must be drawn exactly once and
    // keep sub type 2, Actions must go from sub type 5 to 2 after a data-set choice, and payments
    // are judged by the balance values alone.
    const QList<Case> cases{
        {"forecast", 31, 0, 3000, [this] { return ShellLogged(QStringLiteral("DrawForecast")); }},
        {"categories pie", 32, 0, 3000, [this] { return ShellLogged(QStringLiteral("ShowChartScreen(32)")); }},
        {"persons pie", 33, 0, 3000, [this] { return ShellLogged(QStringLiteral("ShowChartScreen(33)")); }},
        {"category bars", 34, 0, 3000, [this] { return ListRecorded(QStringLiteral("DrawMonthlyBars"), 0); }},
        {"person bars", 35, 0, 3000, [this] { return ListRecorded(QStringLiteral("DrawMonthlyBars"), 0); }},
        {"report by categories", 4, 2, 3000,
         [this] {
             return PlaceholderShellCalls().filter(QStringLiteral("DrawCategoriesReport")).size() == 1 &&
                    Shell().CurrentScreenSubType == 2;
         }},
        {"actions after the data set", 3, 5, 3002,
         [] { return Shell().CurrentScreenType == 3 && Shell().CurrentScreenSubType == 2; }},
        {"payments forget their balance", 9, 0, 3000,
         [] {
             return ListsState().KnownBalance == 0 && ListsState().KnownBalanceDate == 18264 &&
                    !ListsState().RunningBalanceSet;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        On(c.screen, c.sub);
        // Written before every case though only the payments check reads them; they differ from
        // the expected 0, 18264 and false, so the reset can be seen.
        ListsState().KnownBalance = 12;
        ListsState().KnownBalanceDate = 40000;
        ListsState().RunningBalanceSet = true;
        // Category bars and person bars wait for the same DrawMonthlyBars entry, so without
        // clearing the second could pass on the first one's call.
        PlaceholderShellCalls().clear();
        RecordedListCalls().clear();
        RedrawAfterCurrencyLine(c.code);
        EXPECT_TRUE(c.drawn());
    }
}

TEST_F(TitleChoicesTest, TheSelectedAccountsPaymentsAreShownInItsCurrency)
{
    // The selected account is written into the record buffer by hand. Its id 4 must come back as
    // the account filter and its currency 2 as the payments' display currency, so the two differ
    // to show that they are not mixed up.
    AccountRecord& account = Lookups().ScreenRecordBuffer.Account;
    account.AccountID = 4;
    account.CurrencyID = 2;
    On(ScreenType::Accounts, 0);
    RecordedListCalls().clear();
    ShowSelectedAccountPayments();
    EXPECT_TRUE(ShellLogged(QStringLiteral("ReloadSelectedRecord")));
    EXPECT_TRUE(ListRecorded(QStringLiteral("SetAccountFilter"), 4));
    EXPECT_EQ(ListsState().PaymentsDisplayCurrencyID, 2);
    EXPECT_EQ(Shell().CurrentScreenType, ScreenType::Payments);
}

}  // namespace

namespace {

// Builds on the fixture above for its helpers and clean-up, but goes in one step earlier: a press
// on the canvas must find the right part of the line by itself, where the tests above name the
// list.
class CurrencyLinePressTest : public TitleChoicesTest {
protected:
    // A press in the currency line's band through the canvas's handler.
    void PressLine(int x)
    {
        const LayoutMetricsState& m = LayoutMetrics();
        // The band begins RowMetrics[3] above ListBottom, and one pixel more puts the press inside
        // it: with 600 and 24 the press is at y 577.
        ListCanvasMouseDown(x, m.ListBottom - m.RowMetrics[3] + 1);
    }
};

TEST_F(CurrencyLinePressTest, EachPartOfTheBandOpensItsOwnList)
{
    // Payments of account 4 are shown below, and the currency part is expected only while an
    // account is set.
    bars_test::AddAccount(4, QStringLiteral("Bank"));
    for (const bool rtl : {false, true}) {
        SCOPED_TRACE(rtl ? "right to left" : "left to right");
        FoundationUi().RightToLeftLayout = rtl;
        // As a change of language does: the line's hit ranges are measured
        // again in the new direction.
        ForgetCurrencyLine();
        const int width = Shell().ListWidth;

        // Actions: the data-set label at the far end.
        Show(ScreenType::Actions, 2);
        // Makes sure that the label is there and wide enough for a press 3 pixels from the edge to
        // land on it.
        ASSERT_GT(CurrencyLine().DataSetLabelWidth, 15);
        // The far end depends on the direction: in a width of 1000 the press is at 997, or at 3
        // when mirrored.
        PressLine(rtl ? 3 : width - 3);
        EXPECT_EQ(Window().PopupListCode, 3002);
        EXPECT_FALSE(Window().LS[0]->isHidden());
        HidePopupLists();

        // Payments of an account: the currency part, and the sync box.
        ListPage().PaymentsAccount = 4;
        Show(ScreenType::Payments);
        ASSERT_EQ(GetCurrencyLineGroup(), 58);
        // A reference to the live record, read after Show has drawn the line, so the hit ranges
        // are those of this screen and direction.
        const CurrencyLineRecord& c = CurrencyLine();
        ASSERT_LT(c.CurrencyHitLeft, c.CurrencyHitRight);
        // The data-set list above left its code behind; -1 makes sure that the 3000 checked next
        // was set by this press.
        Window().PopupListCode = -1;
        // The middle of the range is inside it in both directions, which is why the range is first
        // checked not to be empty. A range from 40 to 140 is pressed at 90.
        PressLine((c.CurrencyHitLeft + c.CurrencyHitRight) / 2);
        EXPECT_EQ(Window().PopupListCode, 3000);
        EXPECT_FALSE(Window().LS[0]->isHidden());
        HidePopupLists();
        // The box must have been given a place on this line, since the press is aimed 5 pixels in
        // from its x.
        ASSERT_GE(c.SyncBoxX, 0);
        RecordedListCalls().clear();
        PressLine(c.SyncBoxX + 5);
        EXPECT_TRUE(ListRecorded(QStringLiteral("SyncIndicatorClick"), 0));

        // Without an account there is no currency part to press.
        ListPage().PaymentsAccount = 0;
        Show(ScreenType::Payments);
        Window().PopupListCode = -1;
        // Pressed 20 pixels in from the side where reading starts, the end where the currency list
        // opens when there is one. The code staying at -1 shows that no list was asked for, not
        // merely that none is visible.
        PressLine(rtl ? width - 20 : 20);
        EXPECT_EQ(Window().PopupListCode, -1);
        EXPECT_TRUE(Window().LS[0]->isHidden());
    }
}

}  // namespace
