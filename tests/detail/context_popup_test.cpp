// Bottom-bar button 5: the commands offered on each screen, the Options
// screen where a screen has none, and the comparison-graph series list that
// decides the finance screen's graph commands.
#include "detail_fixture.h"

#include "detail/context_popup.h"

#include "analysis/analysis_state.h"
#include "detail/detail_seams.h"
#include "detail/list_item_chosen.h"

#include "datastore/settings_state.h"
#include "language/fonts_state.h"
#include "language/language_state.h"
#include "shell/frm_main.h"
#include "shell/popup_rows.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"

#include <QListWidget>

#include <gtest/gtest.h>

namespace {

// Each test sets the screen and its filters, opens the popup and compares the command ids in the
// list, in order. The filters, the series list and the service hooks are shared state that
// outlasts a case, so the loops set them again.
class ContextPopupTest : public DetailTest {
protected:
    void SetUp() override
    {
        DetailTest::SetUp();
        // The commands for the graph depend on whether this canvas is shown, so each test starts
        // with it hidden.
        Window().DetailedCanvas->hide();
    }

    // Takes the ids kept with the rows and not their texts, so the checks do not depend on the
    // language.
    QList<qint32> Rows()
    {
        QList<qint32> ids;
        const platform::ListControl& list = Window().PopupList(0);
        for (int i = 0; i < list.count(); ++i) {
            ids << list.itemData(i);
        }
        return ids;
    }

    // Sub-screen 1 is chosen by a currency pair, the others by one item kept at their own index.
    // All items are cleared first, so nothing chosen for another sub-screen remains.
    static void SetFinance(int sub, std::array<qint32, 2> pair, qint32 item)
    {
        ListFilters& f = ListFilterValues();
        f.RateCurrencyIDs = pair;
        f.FinanceItemIDs = {};
        if (sub > 1) {
            f.FinanceItemIDs[std::size_t(sub)] = item;
        }
    }
};

TEST_F(ContextPopupTest, EachScreenOffersItsCommandsAndTheOptionsRowLast)
{
    struct Case {
        const char* name;
        qint32 screen;
        quint8 sub;
        std::function<void()> arrange;
        QList<qint32> rows;
    };
    // Gives back a function that is run later by the case; the hook is therefore replaced only
    // when that case's turn comes.
    const auto favorites = [](quint8 kind) {
        return [kind] { DetailServices().FavoritesKind = [kind] { return kind; }; };
    };
    const auto yields = [](qint32 country, qint32 fundType) {
        return [country, fundType] {
            ListFilterValues().YieldsCountry = country;
            ListFilterValues().YieldsFundType = fundType;
        };
    };
    const auto nothing = [] {};
    // The rates rows show what a pair decides: 3 and 5 give both -1 and -15, 3 twice gives only
    // -15, and 3 with 0 gives neither. 999 ends each list but that of the options screen.
    const Case cases[] = {
        {"accounts", 1, 0, nothing, {-10, -12, 999}},
        {"vendors", 2, 0, nothing, {-10, -12, 999}},
        {"categories", 4, 0, nothing, {-10, -12, 999}},
        {"persons", 8, 0, nothing, {-10, -12, 999}},
        {"actions", 3, 2, nothing, {-1, 85, 70, 42, 97, -10, -11, -12, 999}},
        {"favourite currencies", 5, 0, favorites(1), {8, 999}},
        {"favourite funds", 5, 0, favorites(8), {37, 999}},
        {"payments", 9, 0, nothing, {1, 2, 73, 87, 88, 999}},
        {"options: no options row", 10, 0, nothing, {89}},
        {"yields compared, fund group 2", 15, 0, yields(4, 2), {-4, -5, -1, -2, -3, 999}},
        {"yields compared, fund group 3", 15, 0, yields(4, 3), {-4, -5, -1, -2, 999}},
        {"yields of another country", 15, 0, yields(1, 1), {-2, 999}},
        {"rates with a pair", 7, 1, [this] { SetFinance(1, {3, 5}, 0); }, {-1, 58, 37, -15, 999}},
        {"rates with one currency", 7, 1, [this] { SetFinance(1, {3, 0}, 0); }, {58, 37, 999}},
        {"rates with the same currency twice", 7, 1, [this] { SetFinance(1, {3, 3}, 0); }, {58, 37, -15, 999}},
        {"an index chosen", 7, 3, [this] { SetFinance(3, {0, 0}, 12); }, {-1, 58, -15, 999}},
        {"fund yields never erase", 7, 6, [this] { SetFinance(6, {0, 0}, 12); }, {-1, 58, 999}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AnalysisState().ComparisonSeriesList = {};
        // Back to kind 0, or the kind of an earlier favourites case would still be answered.
        DetailServices().FavoritesKind = [] { return quint8(0); };
        SetScreen(c.screen, c.sub);
        // Run after the screen change, so the case's own filters are in place when the popup is
        // built.
        c.arrange();
        ShowContextPopup();
        EXPECT_EQ(Rows(), c.rows);
        EXPECT_EQ(Window().PopupListCode, PopupCode::ScreenCommands);
        EXPECT_TRUE(Window().LS[0]->isVisible());
        EXPECT_TRUE(AFTimer2Running());
        EXPECT_EQ(Shell().CurrentScreenType, c.screen) << "the screen stays";
        // Stopped and hidden again, so that the next case cannot pass its checks on what this one
        // left open.
        StopPopupTimer();
        Window().LS[0]->hide();
    }
}

TEST_F(ContextPopupTest, TheListStandsOnButtonFiveAtLeastAsWideAsItsTexts)
{
    SetScreen(3, 2);
    ShowContextPopup();
    const QRect shown = Window().LS[0]->geometry();
    // Starts from the fifth button's left edge and a width of 75; FitPopupWidth then adjusts both
    // in place, and the list must stand exactly there.
    int left = Fonts().BottomBarBounds[4];
    int width = 75;
    FitPopupWidth(left, width);
    EXPECT_EQ(shown.left(), left);
    EXPECT_EQ(shown.width(), width);
    // The longest text needs 12 more than its own width, or it would be cut off in the list.
    EXPECT_GE(width, Shell().PopupMaxTextWidth + 12);
    // QRect::bottom() is the last row inside the rectangle: top 100 and height 50 give 149. One
    // more is the edge that has to meet the bottom of the list area.
    EXPECT_EQ(shown.bottom() + 1, LayoutMetrics().ListBottom + Shell().HeaderHeight);
    SaveWindowPicture(QStringLiteral("context_popup_actions.png"));
}

// On these screens the button leads to the Options screen and no list may appear.
TEST_F(ContextPopupTest, AScreenWithoutCommandsOpensTheOptions)
{
    for (qint32 screen : {6, ShellScreen::SystemStatus, ShellScreen::Forecast}) {
        SCOPED_TRACE(screen);
        SetScreen(screen);
        // Set to 1 beforehand, so that the 0 expected afterwards proves that the button was
        // released.
        ListPage().ToolbarButtonStates[5] = 1;
        ShowContextPopup();
        EXPECT_EQ(Shell().CurrentScreenType, ShellScreen::Options);
        EXPECT_EQ(ListPage().ToolbarButtonStates[5], 0);
        EXPECT_FALSE(Window().LS[0]->isVisible());
    }
}

TEST_F(ContextPopupTest, GraphCommandsFollowTheSeriesListAndTheDetailWindow)
{
    SetScreen(7, 3);
    SetFinance(3, {0, 0}, 12);
    // The reference stays good in the loop, because the reset assigns new content to the same
    // record.
    ComparisonSeriesListRecord& g = AnalysisState().ComparisonSeriesList;
    struct Case {
        const char* name;
        std::vector<qint32> series;
        bool detailShown;
        QList<qint32> rows;
    };
    // With item 12 chosen, a list without it offers -2 and a list with it -3. Four entries fill
    // the list, so -2 is gone though 12 is not in it. While the graph is shown, -5 gives way to
    // -4.
    const Case cases[] = {
        {"no graph yet", {}, false, {-1, 58, -15, 999}},
        {"the shown item is not in it", {7}, false, {-5, -1, -2, 58, -15, 999}},
        {"the shown item is in it", {7, 12}, false, {-5, -1, -3, 58, -15, 999}},
        {"a full list", {7, 8, 9, 10}, false, {-5, -1, 58, -15, 999}},
        {"the graph is shown", {7, 12}, true, {-1, -3, -4, 58, -15, 999}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AnalysisState().ComparisonSeriesList = {};
        for (qint32 id : c.series) {
            // The first value is the kind of series and equals the sub-screen, 3 here. Count grows
            // with each entry, so it also gives the next free place.
            g.Entries[g.Count++] = ComparisonSeries{3, id, 0, 0};
        }
        Window().DetailedCanvas->setVisible(c.detailShown);
        ShowContextPopup();
        EXPECT_EQ(Rows(), c.rows);
    }
}

// Positions count from 1 and 0 means not found, so position 3 is Entries[2]. Entries past Count
// are kept empty.
TEST_F(ContextPopupTest, SeriesAreFoundByTheirLastEntryAndRemovedInOrder)
{
    ComparisonSeriesListRecord& g = AnalysisState().ComparisonSeriesList;
    SetScreen(7, 1);
    ListFilterValues().RatesSource = 2;
    SetFinance(1, {3, 5}, 0);
    g.Count = 4;
    // The first and third entries are equal and the second differs only in its source, so the
    // search must compare the source and prefer the later match.
    g.Entries = {ComparisonSeries{1, 3, 5, 2}, ComparisonSeries{1, 3, 5, 1}, ComparisonSeries{1, 3, 5, 2},
                 ComparisonSeries{4, 3, 0, 0}};
    EXPECT_EQ(FindGraphSeries(), 3) << "the last entry with the pair and the source";
    EXPECT_TRUE(HasFinanceSeriesChosen());

    RemoveGraphSeries(3);
    EXPECT_EQ(g.Count, 3);
    // With the third entry gone, the same pair and source are found in the first.
    EXPECT_EQ(FindGraphSeries(), 1);
    EXPECT_EQ(g.Entries[2].DataType, 4) << "the later entry moved down";
    EXPECT_EQ(g.Entries[3].DataType, 0) << "the freed entry is emptied";
    RemoveGraphSeries(1);
    // The pair is still in the list, but only with source 1 while 2 is chosen.
    EXPECT_EQ(FindGraphSeries(), 0);
    // Two entries are left, so 5 lies past the end, and 0 is the answer for not found, which may
    // be passed on without harm.
    RemoveGraphSeries(5);
    RemoveGraphSeries(0);
    EXPECT_EQ(g.Count, 2) << "out of range: nothing moves";

    // Other sub-screens compare the first id with the chosen item, among the
    // series of their own kind.
    SetScreen(7, 4);
    SetFinance(4, {0, 0}, 3);
    EXPECT_EQ(FindGraphSeries(), 2) << "the stock 3, not the rates pair whose first currency is 3";
    SetScreen(7, 2);
    SetFinance(2, {0, 0}, 3);
    EXPECT_EQ(FindGraphSeries(), 0) << "no index 3 in the list";
    SetScreen(7, 4);
    SetFinance(4, {0, 0}, 0);
    // An item id of 0 means that nothing is chosen.
    EXPECT_FALSE(HasFinanceSeriesChosen());
}

}  // namespace
