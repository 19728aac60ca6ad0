// The filter popup's choices on the running program: a year, today, the
// years and months rows move the list or the balance date or refill the
// popup; the Actions list's filter rows run the filter-value wizard, whose
// Next sets the filter and redraws the list and whose close box leaves it.
#include "action_wizards_support.h"

#include "wizards/filter_value_wizard.h"

#include "detail/list_item_chosen.h"
#include "foundation/ui_state.h"
#include "language/list_helpers.h"
#include "lists/date_selection.h"
#include "lists/selector_popups.h"
#include "lookups/list_fillers.h"
#include "shell/popup_rows.h"
#include "shell/screen_switching.h"
#include "shell/shell_seams.h"

#include <initializer_list>

using namespace action_wizards;

namespace {

constexpr qint32 kVendorA = 5;
constexpr qint32 kVendorB = 6;
constexpr qint32 kPerson = 7;
// Serves twice: SetUp lists it in ActionsFields, so the popup offers this field as a row, and that
// row's code is the field number itself, 3, where the other filter rows have negative codes.
constexpr qint32 kDescriptionField = 3;

class FilterValueWizardTest : public ActionWizardTest {
protected:
    void SetUp() override
    {
        ActionWizardTest::SetUp();
        VendorRecord a;
        a.VendorID = kVendorA;
        a.VendorName = QStringLiteral("Grocer");
        AddRecord(TableNumber::UserVendors, a);
        VendorRecord b;
        b.VendorID = kVendorB;
        b.VendorName = QStringLiteral("Baker");
        AddRecord(TableNumber::UserVendors, b);
        PersonRecord p;
        p.PersonID = kPerson;
        p.PersonName = QStringLiteral("Dana");
        AddRecord(TableNumber::Persons, p);
        // Six actions in date order with the vendors taking turns, so each filter leaves a
        // different set. 2024 holds two of them, January 1 and July 4, which lets a jump to that
        // year tell oldest first from newest first. The rent text stands only on two of vendor A's
        // actions, and 2026-12-14 is the day the tests expect for today.
        for (const auto& [date, vendor, text] : {std::tuple{D(2023, 3, 10), kVendorA, "rent"},
                                                 std::tuple{D(2024, 1, 1), kVendorB, "bread"},
                                                 std::tuple{D(2024, 7, 4), kVendorA, "fruit"},
                                                 std::tuple{D(2025, 12, 31), kVendorB, "cake"},
                                                 std::tuple{D(2026, 12, 14), kVendorA, "rent"},
                                                 std::tuple{D(2027, 2, 2), kVendorB, "rolls"}}) {
            ActionRecord r = Single(kBank, date, -10, QString::fromLatin1(text));
            r.ActionWhereID = vendor;
            Store(r, false);
        }
        Settings().ActionsFields = QStringLiteral("%1").arg(kDescriptionField);
        // The filters are cleared before Show so that the list is first drawn with all six
        // actions; the tests later take kind 0 and column 0 to mean that no filter was set.
        ListFilterValues() = ListFilters{};
        Show(ScreenType::Actions);
    }

    // The filter popup open over button 6 of the shown screen; on Balances
    // and Payments as the button opens it, whatever state the test's
    // screen left the button in.
    void OpenFilterPopup()
    {
        if (Shell().CurrentScreenType != ScreenType::Actions) {
            BuildFilterPopup();
            Settle();
        } else {
            PressBottomButton(6);
        }
        ASSERT_EQ(Window().PopupListCode, PopupCode::GoToDate);
        ASSERT_TRUE(ListShown(0));
    }

    // List 0 serves both as the popup and as the value list on the wizard page, so its being
    // visible is not enough; the screen must also not be the wizard's.
    bool PopupShown() { return ListShown(0) && Shell().CurrentScreenType != ShellScreen::WizardPage; }
};

// Runs each case from a known screen, position and balance date, presses its rows in turn and
// checks the popup code, the popup's visibility, the balance date and the first date shown.
TEST_F(FilterValueWizardTest, EachPopupRowMovesTheListOrRefillsThePopup)
{
    const double bdate = D(2006, 5, 15);
    const double today = D(2026, 12, 14);
    struct Case {
        const char* name;
        qint32 screen;
        bool newestFirst;
        std::vector<qint32> rows;  // pressed in turn
        double firstShown;         // 0: not a dated list
        double balanceDate;        // 0: unchanged
        qint32 code;
        bool shown;
    };
    // The rows -1 then 2024 first refill the popup with years and then pick one. Oldest first the
    // list then starts at 2024-01-01, newest first at 2024-07-04, the last action of that year. On
    // Balances the same picks turn 2006-05-15 into 2024-05-01: the year is the one pressed, the
    // month stays and the day becomes the first.
    const Case cases[] = {
        {"a year, oldest first", ScreenType::Actions, false, {-1, 2024}, D(2024, 1, 1), 0, PopupCode::GoToDate, false},
        {"a year, newest first", ScreenType::Actions, true, {-1, 2024}, D(2024, 7, 4), 0, PopupCode::GoToDate, false},
        {"a year on Balances", ScreenType::Balances, false, {-1, 2024}, 0, D(2024, 5, 1), PopupCode::GoToDate, false},
        {"today, oldest first", ScreenType::Actions, false, {-3}, today, 0, PopupCode::GoToDate, false},
        {"today, newest first", ScreenType::Actions, true, {-3}, today, 0, PopupCode::GoToDate, false},
        {"today on Balances", ScreenType::Balances, false, {-3}, 0, today, PopupCode::GoToDate, false},
        {"the years row", ScreenType::Actions, false, {-1}, 0, 0, PopupCode::GoToDate, true},
        {"the months row", ScreenType::Actions, false, {-2}, 0, 0, PopupCode::MonthsOfYear, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Settings().ActionsMonthMode = c.newestFirst ? 2 : 1;
        // Set again for each case, because the Balances cases change it and the others expect to
        // find it as it was.
        ListPage().BalanceDate = bdate;
        Show(c.screen);
        if (c.screen == ScreenType::Actions) {
            // The list is put at its latest action, away from the dates expected below, so a
            // matching first row comes from the popup press and not from where the list already
            // stood.
            GoToDate(D(2027, 2, 2), true);
        }
        OpenFilterPopup();
        for (const qint32 row : c.rows) {
            PressId(0, row);
        }
        EXPECT_EQ(Window().PopupListCode, c.code);
        EXPECT_EQ(PopupShown(), c.shown);
        EXPECT_EQ(ListPage().BalanceDate, c.balanceDate != 0 ? c.balanceDate : bdate);
        if (c.firstShown != 0) {
            const std::vector<double> dates = ShownDates();
            ASSERT_FALSE(dates.empty());
            EXPECT_EQ(dates.front(), c.firstShown);
        }
        if (c.shown) {
            // Kept open above its button, its timer running again.
            EXPECT_TRUE(AFTimer2Running());
            // QRect::bottom() is the last row of pixels inside the rectangle, hence the 1 added
            // before it is compared with the edge of the list area. ListBottom lacks the header's
            // height, so that is added too.
            EXPECT_EQ(Window().LS[0]->geometry().bottom() + 1, int(LayoutMetrics().ListBottom) + Shell().HeaderHeight);
        }
        // The years and months rows leave the popup open; it is closed here so that the next case
        // opens its own.
        HidePopupList();
    }

    // The months row's next pick is a month, which the month handler takes.
    Settings().ActionsMonthMode = 1;
    Show(ScreenType::Actions);
    OpenFilterPopup();
    PressId(0, -2);
    Rows months;
    for (int m = 1; m <= 12; ++m) {
        months.emplace_back(QString::number(m), m);
    }
    EXPECT_EQ(RowsOf(0), months);
    // A month row carries only its number, so the year comes from ShownYear. With 2024 set, row 7
    // means July 2024 and the list must start at the action of 2024-07-04.
    ListsState().ShownYear = 2024;
    PressId(0, 7);
    ASSERT_FALSE(ShownDates().empty());
    EXPECT_EQ(ShownDates().front(), D(2024, 7, 4));
    EXPECT_FALSE(ListShown(0));
}

// The shown month starts at March 2020, so reaching December 2026 proves that the today row set
// both month and year. The second half presses a row code the popup does not offer and expects
// popup, filter and screen to stay as they were.
TEST_F(FilterValueWizardTest, TodayOnPaymentsShowsThisMonthAndARowNeverOfferedDoesNothing)
{
    ListPage().PaymentsAccount = kBank;
    Show(ScreenType::Payments);
    ListsState().ShownMonth = 3;
    ListsState().ShownYear = 2020;
    OpenFilterPopup();
    PressId(0, -3);
    EXPECT_EQ(ListsState().ShownMonth, 12);
    EXPECT_EQ(ListsState().ShownYear, 2026);
    EXPECT_FALSE(ListShown(0));

    Show(ScreenType::Actions);
    OpenFilterPopup();
    const Rows before = RowsOf(0);
    // The row is put straight into the widget. Its code -98 lies in the gap between the filter
    // rows -97 and -99, so the press handler meets a number near valid ones that it must not act
    // on.
    LS(0).addItem(QStringLiteral("stray"), -98);
    Window().ShowPopupRows(0);
    PressId(0, -98);
    EXPECT_TRUE(PopupShown());
    EXPECT_EQ(Window().PopupListCode, PopupCode::GoToDate);
    EXPECT_EQ(ListFilterValues().ActionsTextFilterKind, 0);
    EXPECT_EQ(Shell().CurrentScreenType, ScreenType::Actions);
}

TEST_F(FilterValueWizardTest, TheYearsOfferedFollowTheClockAcrossNewYear)
{
    // The two times are one minute apart. The popup offers six years, from two before the clock's
    // year to three after it: 2005 to 2010 at the end of 2007, and 2006 to 2011 a minute later.
    for (const auto& [now, first] : {std::pair{QDateTime(QDate(2007, 12, 31), QTime(23, 59)), 2005},
                                     std::pair{QDateTime(QDate(2008, 1, 1), QTime(0, 0)), 2006}}) {
        SetClockForTest(now);
        OpenFilterPopup();
        PressId(0, -1);
        Rows years;
        for (int y = first; y <= first + 5; ++y) {
            years.emplace_back(QString::number(y), y);
        }
        EXPECT_EQ(RowsOf(0), years);
        HidePopupList();
    }
}

// Opens the wizard once for each filter row, checks whether it asks with a list or a text box and
// what that control starts with, then closes it and checks that nothing was set.
TEST_F(FilterValueWizardTest, EachFilterKindAsksForItsValue)
{
    struct Case {
        qint32 row;
        int subKind;
        QString name;
        bool list;
        Rows firstRows;  // list kinds: the rows that lead
        int selected;    // -1 none
    };
    const QString none = GetResourceText(61, 7);
    // A negative row code gives its sub kind as -90 minus the code: -91 is 1 and -99 is 9. Sub
    // kind 8 is reached by field rows instead, whose code is the field number. An empty firstRows,
    // as for -96, makes the comparison of leading rows pass for whatever rows there are.
    const Case cases[] = {
        {-91, 1, GetResourceText(3, 9), false, {}, -1},
        {-92, 2, GetResourceText(3, 19), false, {}, -1},
        {-93, 3, GetResourceText(3, 20), false, {}, -1},
        {-94, 4, GetResourceText(3, 10), false, {}, -1},
        {-95, 5, GetResourceText(3, 32), true, {{none, 0}}, 0},
        {-96, 6, GetResourceText(1, 6), true, {}, -1},
        {-97, 7, GetResourceText(3, 152), true, {{GetResourceText(167, 0), 0}, {GetResourceText(167, 1), 1}}, 0},
        {-99, 9, GetResourceText(201, 7), true, {{none, 0}, {QStringLiteral("Dana"), kPerson}}, -1},
        {kDescriptionField, 8, GetResourceText(165, kDescriptionField), false, {}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.subKind);
        OpenFilterPopup();
        PressId(0, c.row);
        ASSERT_EQ(Shell().CurrentScreenType, ShellScreen::WizardPage);
        EXPECT_EQ(WizardState().Kind, 6);
        EXPECT_EQ(WizardState().SubKind, c.subKind);
        // Only sub kind 8 needs the second argument, since its name is that of the field pressed;
        // the other kinds are named by the sub kind alone.
        EXPECT_EQ(GetFilterKindName(c.subKind, c.subKind == 8 ? c.row : 0), c.name);
        EXPECT_FALSE(c.name.isEmpty());
        EXPECT_EQ(ListShown(0), c.list);
        EXPECT_EQ(TextBoxShown(), !c.list);
        if (c.list) {
            const Rows rows = RowsOf(0);
            // Must hold before the next check, which copies that many rows from the front and
            // would run past the end of a shorter list.
            ASSERT_GE(rows.size(), c.firstRows.size());
            EXPECT_EQ(Rows(rows.begin(), rows.begin() + qsizetype(c.firstRows.size())), c.firstRows);
            EXPECT_EQ(FindFirstSelectedRow(LS(0)), c.selected);
        } else {
            EXPECT_TRUE(TextBoxText().isEmpty());
        }
        if (c.subKind == 5) {
            SaveWindowPicture(QStringLiteral("filter_value_vendor.png"));
        } else if (c.subKind == 4) {
            SaveWindowPicture(QStringLiteral("filter_value_text.png"));
        }
        CloseBox();
        EXPECT_EQ(Shell().CurrentScreenType, ScreenType::Actions);
        EXPECT_EQ(ListFilterValues().ActionsTextFilterKind, 0) << "closed without Next";
        EXPECT_EQ(ListFilterValues().FilterColumnID, 0);
        // The button's state has to be back at 0 after the close as well, because the next round
        // opens the popup by pressing the same button.
        EXPECT_EQ(ListPage().ToolbarButtonStates[6], 0);
    }
    // The currencies list holds the user's currencies.
    OpenFilterPopup();
    PressId(0, -96);
    EXPECT_GE(RowOf(0, 1), 0);
    CloseBox();
}

TEST_F(FilterValueWizardTest, NextSetsTheFilterAndRedrawsTheListFromItsStart)
{
    Settings().ActionsMonthMode = 1;
    Show(ScreenType::Actions);
    GoToDate(D(2027, 2, 2), true);

    // A list kind without a row: the page stays and the filter is not set.
    OpenFilterPopup();
    // Persons serve for the refusal because their list opens with no row selected. The vendor list
    // opens with its first row selected, so Next would have a value to take there.
    PressId(0, -99);
    ASSERT_EQ(FindFirstSelectedRow(LS(0)), -1);
    Next();
    ExpectMessage(GetResourceText(61, 189));
    EXPECT_EQ(Shell().CurrentScreenType, ShellScreen::WizardPage);
    EXPECT_EQ(ListFilterValues().ActionsTextFilterKind, 0);
    CloseBox();

    OpenFilterPopup();
    PressId(0, -95);
    PressId(0, kVendorB);
    Next();
    EXPECT_EQ(Shell().CurrentScreenType, ScreenType::Actions);
    EXPECT_FALSE(Window().DetailedCanvas->isVisible());
    EXPECT_EQ(ListFilterValues().ActionsTextFilterKind, 5);
    EXPECT_EQ(ListFilterValues().ActionsFilterValue, kVendorB);
    // These are vendor B's three actions. The list stood at 2027-02-02 before, so seeing
    // 2024-01-01 first shows that it was redrawn from its start.
    EXPECT_EQ(ShownDates(), (std::vector<double>{D(2024, 1, 1), D(2025, 12, 31), D(2027, 2, 2)}));
    EXPECT_EQ(ListPage().ToolbarButtonStates[6], 0);

    // A text kind takes the text as typed.
    OpenFilterPopup();
    PressId(0, -94);
    TypeIntoWizardTextBox(Window(), QStringLiteral("rent"));
    Next();
    EXPECT_EQ(ListFilterValues().ActionsTextFilterKind, 4);
    EXPECT_EQ(ListFilterValues().ActionsFilterText, QStringLiteral("rent"));
    // Both rent actions belong to vendor A, so they could not appear if the vendor filter set just
    // before still applied: a new filter replaces the old one.
    EXPECT_EQ(ShownDates(), (std::vector<double>{D(2023, 3, 10), D(2026, 12, 14)}));

    // A field row names the field the filter compares only once Next sets it.
    OpenFilterPopup();
    PressId(0, kDescriptionField);
    EXPECT_EQ(ListFilterValues().FilterColumnID, 0);
    TypeIntoWizardTextBox(Window(), QStringLiteral("x"));
    Next();
    EXPECT_EQ(ListFilterValues().ActionsTextFilterKind, 8);
    EXPECT_EQ(ListFilterValues().FilterColumnID, kDescriptionField);
    EXPECT_EQ(ListFilterValues().ActionsFilterText, QStringLiteral("x"));
}

TEST_F(FilterValueWizardTest, TheValueListStandsOnThePageRightToLeftAndFollowsADrag)
{
    // Set before the screen is shown and the popup opened, so that both are laid out right to
    // left. The flag lies outside the fixture, which is why the test puts it back at its end.
    FoundationUi().RightToLeftLayout = true;
    Show(ScreenType::Actions);
    OpenFilterPopup();
    PressId(0, -95);
    const QRect canvas = Window().DetailedCanvas->geometry();
    const QRect list = Window().LS[0]->geometry();
    EXPECT_TRUE(canvas.contains(list));
    EXPECT_EQ(Window().LS[0]->layoutDirection(), Qt::RightToLeft);
    SaveWindowPicture(QStringLiteral("filter_value_vendor_rtl.png"));
    DragWizard(Window(), QPoint(canvas.width() / 2, FoundationUi().EditRowHeight + 4), QPoint(8, 10));
    Settle();
    // The shift is measured from the canvas and not assumed from the drag's points. It must not be
    // zero, because the list would then match its old place without having followed anything.
    const QPoint moved = Window().DetailedCanvas->geometry().topLeft() - canvas.topLeft();
    ASSERT_NE(moved, QPoint());
    EXPECT_EQ(Window().LS[0]->geometry(), list.translated(moved));
    CloseBox();
    FoundationUi().RightToLeftLayout = false;
}

}  // namespace
