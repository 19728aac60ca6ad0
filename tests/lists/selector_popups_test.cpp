// The selectors' popup lists: what each title-line item fills, selects and
// where it is placed, the currency line's and the filter button's lists,
// the heights at their limits, and lists that must not be shown.
#include "program_fixture.h"

#include "lists/date_selection.h"
#include "lists/currency_line.h"
#include "lists/list_seams.h"
#include "lists/lists_state.h"
#include "lists/selector_popups.h"
#include "lists/title_line.h"
#include "lists/row_selection.h"
#include "lists/toolbar.h"

#include "datastore/settings_state.h"
#include "foundation/ui_state.h"
#include "language/language_state.h"
#include "language/language_tables.h"
#include "shell/canvas_accessors.h"
#include "shell/screen_switching.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"

#include <QCalendarWidget>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>

#include <functional>

namespace {

// Expected texts are looked up by section and number in the language tables the program uses, so a
// check such as T(61, 10) doesn't hold a literal that would change with the loaded language.
QString T(qint32 section, qint32 number)
{
    return GetResourceText(section, number);
}

// A test sets the filter values first and then calls Open, because the popup's selected row is
// taken from them while it is filled. The result is read in three places: PopupListCode tells
// which selector was opened, Rows gives the filled rows, and Widget gives visibility and geometry.
// A list can therefore be checked as filled, hidden or both.
class SelectorPopupsTest : public StartedProgramTest {
protected:
    void InstallLayers() override { InstallListServices(); }

    void SetUp() override
    {
        StartedProgramTest::SetUp();
        // Set after the base set-up, so nothing done there can overwrite the flag.
        Window().InputReady = true;
    }

    void TearDown() override
    {
        // The direction is program-wide state and a failed ASSERT can leave a test while it is
        // still mirrored, so it is put back here and not at the end of the loops.
        FoundationUi().RightToLeftLayout = false;
        StartedProgramTest::TearDown();
    }

    // Opens title-line item n of a screen. The screen, its sub type and the direction have to be
    // in place before RedrawTitleLine, which lays out the items for them, and ShowFilterPopup
    // comes last because the popup is placed by that layout.
    void Open(qint32 screen, quint8 sub, int n, bool rtl = false)
    {
        Shell().CurrentScreenType = screen;
        Shell().CurrentScreenSubType = sub;
        FoundationUi().RightToLeftLayout = rtl;
        RedrawTitleLine();
        ShowFilterPopup(n);
    }

    // Rows and Widget take the same index and are the two sides of one popup: the control holding
    // ids and selection, and the Qt widget on the window.
    platform::ListControl& Rows(int n = 0) { return Window().PopupList(n); }
    QListWidget& Widget(int n = 0) { return *Window().LS[std::size_t(n)]; }

    // Ids come back in row order, so comparing the result with a list of one id also proves that
    // no other row is selected.
    QList<qint32> Selected(int n = 0)
    {
        QList<qint32> ids;
        for (const platform::ListRow& row : Rows(n).rows()) {
            if (row.selected) {
                ids << row.itemData;
            }
        }
        return ids;
    }

    bool Recorded(const QString& what)
    {
        for (const RecordedListCall& call : RecordedListCalls()) {
            if (call.what == what) {
                return true;
            }
        }
        return false;
    }
};

TEST_F(SelectorPopupsTest, ScreenNameItemsShowTheHelpTipAndStillSetTheCode)
{
    struct Case {
        qint32 screen;
        quint8 sub;
        int n;
    };
    for (const Case& c : {Case{1, 0, 1}, Case{3, 2, 5}, Case{6, 0, 5}, Case{7, 1, 3}, Case{9, 0, 3},
                          Case{10, 0, 3}, Case{14, 0, 3}, Case{32, 0, 3}}) {
        SCOPED_TRACE(QStringLiteral("screen %1 item %2").arg(c.screen).arg(c.n).toStdString());
        // Takes away the tip of the case before; left visible, it would satisfy the check below
        // even if this item showed nothing.
        HideAboutCanvas();
        Open(c.screen, c.sub, c.n);
        // The code is 2000 plus the item's number, so item 5 of screen 3 gives 2005, although a
        // tip is shown in place of a list.
        EXPECT_EQ(Window().PopupListCode, 2000 + c.n);
        EXPECT_TRUE(IsAboutCanvasVisible());
        EXPECT_TRUE(Widget(0).isHidden());
    }
}

TEST_F(SelectorPopupsTest, ActionsCategoryListOpensOverItsWidenedSelector)
{
    for (const bool rtl : {false, true}) {
        SCOPED_TRACE(rtl ? "right to left" : "left to right");
        // A filter of 0 means no category is chosen, which the list expresses by selecting its row
        // with id -9999.
        ListFilterValues().CategoryFilter = 0;
        Open(3, 2, 4, rtl);
        EXPECT_EQ(Window().PopupListCode, 2004);
        ASSERT_GT(Rows().count(), 1);
        EXPECT_EQ(Rows().itemData(0), -9999);
        EXPECT_EQ(Selected(), QList<qint32>{-9999});
        ASSERT_FALSE(Widget().isHidden());
        // The selector is drawn open: the line's whole width less the title.
        EXPECT_EQ(TitleLine().TitleItemWidths[4], GetTitleLineWidth() - TitleLine().TitleItemWidths[5]);
        // Item 4 lies between bounds 3 and 4. With bounds of 100 and 300 the span is 200, so the
        // popup is 190 wide and starts at 107 left to right, or at 100 right to left.
        const int left = TitleLine().TitleItemBounds[3];
        const int span = TitleLine().TitleItemBounds[4] - left;
        EXPECT_EQ(Widget().geometry().top(), Shell().HeaderHeight - 1);
        EXPECT_EQ(Widget().geometry().left(), rtl ? left : left + 7);
        EXPECT_EQ(Widget().geometry().width(), span - 10);
        EXPECT_EQ(Widget().layoutDirection(), rtl ? Qt::RightToLeft : Qt::LeftToRight);
        // Closed before the direction changes, so that the visibility check of the second pass
        // can't be met by the first pass's list.
        HidePopupLists();
    }
}

TEST_F(SelectorPopupsTest, EachSelectorFillsAndSelectsItsRows)
{
    struct Case {
        const char* name;
        qint32 screen;
        quint8 sub;
        int n;
        bool rtl;
        // May be left empty, as for the person bars; the loop tests it first, since calling an
        // empty std::function throws.
        std::function<void()> setUp;
        // Rows' item data from the top (checked as far as given), the
        // selected rows and the list used.
        QList<qint32> firstRows;
        QList<qint32> selected;
        // The popup's index, used for both Rows and Widget: 2 for the payments accounts, 0 for the
        // other cases.
        int list;
    };
    platform::ListControl& accounts = Rows(2);
    // An empty firstRows checks no ids, while an empty selected list is a real expectation: the
    // person bars must open with no row selected. The two sync cases share their rows 0, 200, 1
    // and differ in the filter, which moves the selection from row id 200 to row id 0.
    const QList<Case> cases{
        {"favourites", 5, 0, 2, false, [] { ListPage().MyFavoritesSubScreen = 2; }, {1, 2}, {2}, 0},
        {"rates first currency", 7, 1, 2, false, [] { ListFilterValues().RateCurrencyIDs = {0, 0}; }, {}, {0}, 0},
        {"internet sync of every account", 14, 0, 2, false, [] { ListFilterValues().SyncListFilter = 200; },
         {0, 200, 1}, {200}, 0},
        {"internet sync of all", 14, 0, 2, false, [] { ListFilterValues().SyncListFilter = 0; }, {0, 200, 1}, {0}, 0},
        {"options group", 10, 0, 2, false, [] { ListFilterValues().OptionGroup = 0; }, {0}, {0}, 0},
        {"forecast accounts", 31, 0, 2, false, [] { ListFilterValues().AccountFilter = -9999; }, {-9999}, {-9999}, 0},
        {"person bars", 35, 0, 2, false, {}, {0}, {}, 0},
        {"payments accounts", 9, 0, 2, false,
         [&] {
             // The payments case supplies its own rows in list 2, and they must still be there
             // after Open. Clearing first makes ids 4 and 9 the top two rows, as firstRows
             // expects.
             accounts.clear();
             accounts.addItem(QStringLiteral("Bank"), 4);
             accounts.addItem(QStringLiteral("Card"), 9);
             ListFilterValues().AccountFilter = 9;
             ListPage().PaymentsAccount = 9;
         },
         {4, 9}, {9}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.setUp) {
            c.setUp();
        }
        // The spies are made before Open so that they hear signals sent while the list is being
        // filled, and made anew for each case so that their counts start at zero.
        QSignalSpy clicks(&Widget(c.list), &QListWidget::itemClicked);
        QSignalSpy rows(&Widget(c.list), &QListWidget::currentRowChanged);
        Open(c.screen, c.sub, c.n, c.rtl);
        EXPECT_EQ(Window().PopupListCode, 2000 + c.n);
        // Stops the test before the loop below would read item data past the last row.
        ASSERT_GE(Rows(c.list).count(), c.firstRows.size());
        for (int i = 0; i < c.firstRows.size(); ++i) {
            EXPECT_EQ(Rows(c.list).itemData(i), c.firstRows[i]) << "row " << i;
        }
        EXPECT_EQ(Selected(c.list), c.selected);
        EXPECT_FALSE(Widget(c.list).isHidden());
        // Selecting the current row while filling reaches no handler.
        EXPECT_EQ(clicks.count(), 0);
        EXPECT_EQ(rows.count(), 0);
        HidePopupLists();
    }
}

TEST_F(SelectorPopupsTest, ListsWithoutRowsAreNeverShown)
{
    // Payments without accounts: no list.
    Rows(2).clear();
    Open(9, 0, 2);
    // The code is set even though no list appears, so PopupListCode alone doesn't tell that a
    // popup is open.
    EXPECT_EQ(Window().PopupListCode, 2002);
    EXPECT_TRUE(Widget(2).isHidden());

    // The yields comparison's group list outside country 4: the message.
    HideAboutCanvas();
    ListFilterValues().YieldsCountry = 1;
    Open(15, 1, 4);
    EXPECT_EQ(Rows().count(), 0);
    EXPECT_TRUE(Widget().isHidden());
    EXPECT_TRUE(IsAboutCanvasVisible());
    // The group's title item shows the same text, number 10 of section 61, that a finance item
    // without a name shows.
    EXPECT_EQ(TitleLine().TitleItems[4], T(61, 10));
}

TEST_F(SelectorPopupsTest, PeriodSlotsAndTheBalancesDateGoToTheDateChoices)
{
    Settings().DateSelectionStyle = 0;
    ListsState().ShownMonth = 4;
    ListsState().ShownYear = 2026;
    ListPage().BalanceDate = 46000;
    ListPage().PaymentsAccount = 0;
    // Payments without an account: the slot's code is set, no month opens.
    Open(9, 0, 6);
    EXPECT_EQ(Window().PopupListCode, 2006);
    EXPECT_TRUE(Widget().isHidden());
    // A chart's period end: the nearby months of the end, as the end.
    Open(31, 0, 8);
    EXPECT_EQ(Window().PopupListCode, kPeriodMonthListCode);
    EXPECT_EQ(ListsState().MonthListTag, 5);
    EXPECT_EQ(Rows().count(), 13);
    EXPECT_FALSE(Widget().isHidden());
    // Hidden by hand, because the month list just opened could otherwise still be showing when the
    // Balances step expects the calendar and no list.
    Widget().hide();
    // The Balances date: the calendar, for that date.
    Open(6, 0, 3);
    EXPECT_EQ(ListsState().DatePickerPurpose, DatePickerPurpose::BalancesDate);
    EXPECT_TRUE(Window().AFDatePicker1->isVisible());
    EXPECT_TRUE(Widget().isHidden());
}

TEST_F(SelectorPopupsTest, CurrencyLinePopupsSitOnTheLine)
{
    Shell().CurrentScreenType = 31;
    Shell().CurrentScreenSubType = 0;
    const LayoutMetricsState& m = LayoutMetrics();
    // Drawn before a popup is asked for, since this sets CurrencyLineY, from which the expected
    // lower edge is worked out next.
    DrawCurrencyLine(m.ListBottom - m.RowMetrics[3], false);
    const int lineBottom = CurrencyLine().CurrencyLineY + Shell().HeaderHeight + m.RowMetrics[3];
    for (const bool rtl : {false, true}) {
        SCOPED_TRACE(rtl ? "right to left" : "left to right");
        FoundationUi().RightToLeftLayout = rtl;
        ShowDisplayCurrencyList(58);
        EXPECT_EQ(Window().PopupListCode, 3000);
        ASSERT_FALSE(Widget().isHidden());
        const QRect g = Widget().geometry();
        // QRect's bottom() is top + height - 1, so one is added to get the edge where the list
        // ends.
        EXPECT_EQ(g.bottom() + 1, lineBottom);
        EXPECT_LE(g.height(), 210);
        EXPECT_GE(g.width(), 120);
        EXPECT_LE(g.width(), Shell().ScreenSize.width());
        // The list keeps 18 pixels from the side where reading starts. In a list area 1000 wide, a
        // popup of 120 starts at 18, or mirrored at 1000 - 120 - 18 = 862.
        EXPECT_EQ(g.left(), rtl ? Shell().ListWidth - g.width() - 18 : 18);
        EXPECT_EQ(Rows().height(), g.height());

        Shell().CurrentScreenType = 3;
        // Set before the list is built; with this flag on, the row with id 2 is expected to be the
        // selected one.
        Settings().SecondSetActive[0] = true;
        ShowDataSetList();
        EXPECT_EQ(Window().PopupListCode, 3002);
        ASSERT_GE(Rows().count(), 3);
        EXPECT_EQ(Rows().itemData(0), 1);
        EXPECT_EQ(Rows().itemData(Rows().count() - 1), 99);
        EXPECT_EQ(Selected(), QList<qint32>{2});
        const QRect d = Widget().geometry();
        EXPECT_GE(d.width(), 100);
        // The data-set list stands at the opposite end from the currencies, 15 pixels in: 100 wide
        // in an area of 1000, it starts at 885, or at 15 when mirrored.
        EXPECT_EQ(d.left(), rtl ? 15 : Shell().ListWidth - d.width() - 15);
        EXPECT_EQ(d.bottom() + 1, lineBottom);
        // Back to the chart's screen, on which the next pass opens the display currencies again.
        Shell().CurrentScreenType = 31;
    }
}

TEST_F(SelectorPopupsTest, ALongCurrencyListIsCutAndWidenedForItsScrollBar)
{
    Shell().CurrentScreenType = 31;
    // Rows this tall pass the limit with the currencies the folder has.
    LayoutMetrics().ListTextHeight = 40;
    const LayoutMetricsState& m = LayoutMetrics();
    DrawCurrencyLine(m.ListBottom - m.RowMetrics[3], false);
    ShowDisplayCurrencyList(58);
    const int rows = Rows().count();
    // The checks on the cut mean nothing if the rows fit, so this guards the fixture's data. With
    // a margin of 4, five rows of 40 make 204 and fit, while six make 244 and don't.
    ASSERT_GT(m.ListTextHeight * rows + m.ListMargin, 210) << "the fixture's currencies fit without a cut";
    // The three checks together say that whole rows are taken off until the list fits, and no more
    // than needed. Eight rows with a margin of 4 want 324; three rows less give 204, and one row
    // more would be 244, past 210.
    const int h = Widget().geometry().height();
    EXPECT_LE(h, 210);
    EXPECT_GT(h + m.ListTextHeight, 210);
    EXPECT_EQ((m.ListTextHeight * rows + m.ListMargin - h) % m.ListTextHeight, 0);
    QList<QPair<QString, qint32>> items;
    for (const platform::ListRow& row : Rows().rows()) {
        items.append({row.text, row.itemData});
    }
    // The fitted width is held between 120 and the screen's width, and only then are 9 pixels
    // added for the scroll bar, again up to the screen's width. A fitted width of 80 becomes 120
    // and the list 129 wide.
    const int fitted = std::min(std::max(FitPopupListWidth(items), 120), Shell().ScreenSize.width());
    EXPECT_EQ(Widget().geometry().width(), std::min(fitted + 9, Shell().ScreenSize.width()));
}

TEST_F(SelectorPopupsTest, FilterPopupStandsOnTheBarWithItsCommands)
{
    struct Case {
        qint32 screen;
        QList<qint32> ids;
        // The least width accepted, not the exact one, since the texts decide the rest.
        int width;
    };
    const QList<Case> cases{
        {3, {-91, -92, -93, -94, -95, -96, -97, -99, -1, -2, -3}, 50},
        {1, {-1, -2, -3}, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        Shell().CurrentScreenType = c.screen;
        Shell().CurrentScreenSubType = c.screen == 3 ? 2 : 0;
        // Started empty, so that the ids compared below can come from BuildFilterPopup alone.
        Rows().clear();
        BuildFilterPopup();
        EXPECT_EQ(Window().PopupListCode, 5000);
        QList<qint32> ids;
        for (const platform::ListRow& row : Rows().rows()) {
            ids << row.itemData;
        }
        EXPECT_EQ(ids, c.ids);
        ASSERT_FALSE(Widget().isHidden());
        const QRect g = Widget().geometry();
        // ListBottom is a canvas position; the header's height turns it into one of the window.
        EXPECT_EQ(g.bottom() + 1, LayoutMetrics().ListBottom + Shell().HeaderHeight);
        EXPECT_GE(g.width(), c.width);
        EXPECT_LE(g.left() + g.width(), Shell().ListWidth);
        EXPECT_TRUE(Window().AFTimer2.Enabled());
        // Both lists end with -1, -2, -3, so the third row from the end is -1: index 8 of the
        // eleven rows of screen 3, index 0 of the three rows of screen 1.
        EXPECT_EQ(Rows().text(Rows().count() - 3), T(211, 0));
        HidePopupLists();
    }
    // Kinds 7 and 9 have fixed names, while kind 8 is named after the filtered column: column 3
    // gives text 3 of section 165. A column without a name, such as 5000, and a kind outside the
    // range, such as 10, give an empty string.
    EXPECT_EQ(GetFilterKindName(7), T(3, 152));
    EXPECT_EQ(GetFilterKindName(9), T(201, 7));
    ListFilterValues().FilterColumnID = 3;
    EXPECT_EQ(GetFilterKindName(8), T(165, 3));
    ListFilterValues().FilterColumnID = 5000;
    EXPECT_EQ(GetFilterKindName(8), QString());
    EXPECT_EQ(GetFilterKindName(10), QString());
}

TEST_F(SelectorPopupsTest, PopupHeightsStopAtTheirLimits)
{
    struct Case {
        int areaHeight;
        int top;
        int rows;
        int height;
    };
    const int rowHeight = LayoutMetrics().ListTextHeight;
    const int margin = LayoutMetrics().ListMargin;
    // The limit is the area's height held between 30 and 240, with the list's top taken off
    // afterwards. An area of 343 counts as 240 and leaves 203 below a top of 37; an area of 10
    // counts as 30 and leaves 25 below a top of 5, so the result itself may be less than 30.
    const QList<Case> cases{
        // As tall as the rows when they fit.
        {343, 37, 3, 3 * rowHeight + margin},
        // Cut at 240 above the range.
        {343, 37, 40, 240 - 37},
        // The area's own height inside the range.
        {200, 37, 40, 200 - 37},
        {239, 0, 40, 239},
        // Never below 30.
        {10, 5, 40, 25},
    };
    for (const Case& c : cases) {
        Shell().ScreenSize.setHeight(c.areaHeight);
        platform::ListControl list;
        for (int i = 0; i < c.rows; ++i) {
            list.addItem(QStringLiteral("row"), i);
        }
        // The top has to be set before the fit, because the height left for the list is measured
        // from it.
        list.setTop(c.top);
        FitPopupListHeight(list);
        EXPECT_EQ(list.height(), c.height) << c.areaHeight << " " << c.rows;
    }
}

}  // namespace
