// The title line: its items and widths per screen and sub-screen, the
// layout's bounds, the drawing (arrows, centred items, right to left), and
// a press finding its item by the bounds.
#include "program_fixture.h"

#include "lists/lists_state.h"
#include "lists/title_line.h"

#include "datastore/settings_state.h"
#include "foundation/dates.h"
#include "foundation/foundation_state.h"
#include "foundation/rounding.h"
#include "foundation/text_measure.h"
#include "foundation/ui_state.h"
#include "language/fonts_state.h"
#include "language/language_state.h"
#include "language/language_tables.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"

#include <QListWidget>
#include <QTest>

#include <array>
#include <functional>

namespace {

// Expected texts are looked up by the same section and number at run time, so the cases don't
// depend on the wording of a resource.
QString T(qint32 section, qint32 number)
{
    return GetResourceText(section, number);
}

// Expected widths are measured with the current font, so the tests add up measured pixels and do
// not rely on fixed ones.
int W(const QString& text)
{
    return GetTextWidth(text);
}

// Fixture over the started program. The tests set the shared state of the shell, settings and
// lists, draw or press, then read the result back from TitleLine(), the canvas or the popup state.
class TitleLineTest : public StartedProgramTest {
protected:
    void InstallLayers() override { InstallListServices(); }

    // The layout direction is shared state that several tests switch on; it is put back before the
    // base class tears down, so that it does not carry over into the next test.
    void TearDown() override
    {
        FoundationUi().RightToLeftLayout = false;
        StartedProgramTest::TearDown();
    }

    // The screen shown and its title line drawn with the open flags.
    void Draw(qint32 screen, quint8 sub, bool rtl, bool open2 = false, bool open4 = false)
    {
        // DrawTitleLine gets nothing but the two open flags, so the screen has to be in the shell
        // before the call. It stays there afterwards, and a later press or refresh in the same
        // test works on that screen.
        Shell().CurrentScreenType = screen;
        Shell().CurrentScreenSubType = sub;
        FoundationUi().RightToLeftLayout = rtl;
        DrawTitleLine(open2, open4);
    }

    // The mask drops the top byte, so a pixel compares equal to a plain colour value whatever its
    // alpha is.
    qint32 Pixel(int x, int y) { return Window().MainCanvas->Pixel(x, y) & 0xFFFFFF; }

    // These three return references to the live state: the next draw changes what they show. A
    // test that compares before and after has to copy the value first.
    const std::array<QString, 9>& Items() { return TitleLine().TitleItems; }
    const std::array<int, 6>& Widths() { return TitleLine().TitleItemWidths; }
    // Bound 0 is where the line begins and bound n is where item n ends, including the gap after
    // it. Bounds 6 to 8 belong to the period slots and are -1 when a slot is absent.
    const std::array<int, 9>& Bounds() { return TitleLine().TitleItemBounds; }
};

// Each case: the screen, its state, and the items and widths the line must
// show; the bounds then follow the layout rule, checked for every case.
struct FillCase {
    const char* name;
    qint32 screen;
    quint8 sub;
    bool rtl;
    bool open2;
    bool open4;
    // May be empty. What it sets stays set for the cases after it, so a case that depends on a
    // filter has to set that filter itself.
    std::function<void()> setUp;
    // The expected items 1 to 8 and widths 1 to 5 (index 0 unused).
    std::function<std::array<QString, 9>()> items;
    // Items and widths are functions because they must run after setUp and the draw: the balances
    // case changes DateOrder in setUp, and its expected date text has to be formatted with the new
    // order.
    std::function<std::array<int, 6>()> widths;
    // Whether the line has the period's start slot (item 6), and below whether it also has the
    // dash and the end slot (items 7 and 8). A case with an end also has a start.
    bool start;
    bool end;
};

// Runs a table of screens through one program. Items and widths are compared with the table, while
// the bounds are worked out again from the expected widths, so a new case needs no bounds of its
// own.
TEST_F(TitleLineTest, EveryScreenFillsItsItemsWidthsAndBounds)
{
    const int screenWidth = Shell().ScreenSize.width();
    const int dtw = DateTextWidth();
    // With a date width of 0 the slot bounds would coincide with bound 5 and the checks on them
    // would prove nothing.
    ASSERT_GT(dtw, 0);
    // The two periods have four different months at their ends, so a screen that shows the wrong
    // period, or swaps its ends, fails on the text.
    Settings().AnalysisPeriodStart = DateSerial(2026, 1, 1);
    Settings().AnalysisPeriodEnd = DateSerial(2026, 6, 30);
    Settings().ListPeriodStart = DateSerial(2026, 3, 1);
    Settings().ListPeriodEnd = DateSerial(2027, 2, 28);
    const QString a6 = FormatMonthYear(Settings().AnalysisPeriodStart);
    const QString a8 = FormatMonthYear(Settings().AnalysisPeriodEnd);
    const QString l6 = FormatMonthYear(Settings().ListPeriodStart);
    const QString l8 = FormatMonthYear(Settings().ListPeriodEnd);
    const int lineWidth = GetTitleLineWidth();
    // The other items stay empty, because a QString constructs itself empty.
    const auto plain = [](int n, const QString& text) {
        std::array<QString, 9> items;
        items[std::size_t(n)] = text;
        return items;
    };
    const auto width = [](int n, int w) {
        // The braces are needed here: without them the ints would hold undefined values, unlike
        // the strings above.
        std::array<int, 6> widths{};
        widths[std::size_t(n)] = w;
        return widths;
    };
    const QList<FillCase> cases{
        {"accounts", 1, 0, false, false, false, {}, [&] { return plain(1, T(200, 3)); },
         [&] { return width(1, W(T(200, 3))); }, false, false},
        {"vendors right to left", 2, 0, true, false, false, {}, [&] { return plain(1, T(200, 19)); },
         [&] { return width(1, W(T(200, 19))); }, false, false},
        {"actions without a category", 3, 2, false, false, false, [] { ListFilterValues().CategoryFilter = 0; },
         [&] {
             auto items = plain(5, T(200, 0));
             items[4] = T(212, 0);
             return items;
         },
         [&] {
             auto w = width(5, W(T(200, 0)));
             // A closed selector is 10 pixels wider than its text, and its arrow is drawn within
             // that width.
             w[4] = W(T(212, 0)) + 10;
             return w;
         },
         false, false},
        {"actions with its selector open", 3, 2, false, false, true, [] { ListFilterValues().CategoryFilter = 0; },
         [&] {
             auto items = plain(5, T(200, 0));
             items[4] = T(212, 0);
             return items;
         },
         [&] {
             auto w = width(5, W(T(200, 0)));
             // An open selector takes the rest of the line: its width and the screen name's add up
             // to the title line width.
             w[4] = lineWidth - W(T(200, 0));
             return w;
         },
         false, false},
        {"category report with the analysis period", 4, 2, false, false, false, {},
         [&] {
             auto items = plain(1, T(61, 15));
             items[6] = a6;
             items[7] = "-";
             items[8] = a8;
             return items;
         },
         [&] { return width(1, W(T(61, 15))); }, true, true},
        {"budget status right to left", 4, 3, true, false, false, {},
         [&] {
             // Right to left changes nothing here: the title stays item 1 and the period's start
             // stays in slot 6.
             auto items = plain(1, T(61, 94));
             items[6] = a6;
             items[7] = "-";
             items[8] = a8;
             return items;
         },
         [&] { return width(1, W(T(61, 94))); }, true, true},
        {"category list", 4, 1, false, false, false, {}, [&] { return plain(1, T(200, 1)); },
         [&] { return width(1, W(T(200, 1))); }, false, false},
        {"favourites open", 5, 0, false, true, false, [] { ListPage().MyFavoritesSubScreen = 1; },
         [&] { return plain(2, T(189, 1)); }, [&] { return width(2, std::min(screenWidth, 200)); }, false, false},
        {"balances with the program's short date", 6, 0, false, false, false,
         [] {
             Foundation().DateOrder = 1;
             ListPage().BalanceDate = DateSerial(2026, 3, 9);
         },
         [&] {
             auto items = plain(5, T(200, 6));
             items[3] = FormatShortDate(DateSerial(2026, 3, 9));
             return items;
         },
         [&] {
             auto w = width(5, W(T(200, 6)));
             // The date item gets 4 pixels beside its text, not the 10 of a closed selector.
             w[3] = W(FormatShortDate(DateSerial(2026, 3, 9))) + 4;
             return w;
         },
         false, false},
        {"rates without currencies", 7, 1, false, false, false,
         [] { ListFilterValues().RateCurrencyIDs = {0, 0}; },
         [&] {
             // The title gives way to another text when it takes more than 0.3 of the screen: on a
             // screen 400 wide, a text of 121 pixels is replaced and one of 120 is kept.
             const QString title = double(W(T(200, 16))) / screenWidth > 0.3 ? T(200, 28) : T(200, 16);
             return std::array<QString, 9>{"", title, T(61, 10), T(61, 4), T(61, 10), "", "", "", ""};
         },
         [&] {
             const QString title = double(W(T(200, 16))) / screenWidth > 0.3 ? T(200, 28) : T(200, 16);
             return std::array<int, 6>{0, W(title), W(T(61, 10)) + 10, W(T(61, 4)), W(T(61, 10)) + 10, 0};
         },
         false, false},
        {"rates right to left with item 4 open", 7, 1, true, false, true,
         [] { ListFilterValues().RateCurrencyIDs = {0, 0}; },
         [&] {
             const QString title = double(W(T(200, 16))) / screenWidth > 0.3 ? T(200, 28) : T(200, 16);
             // Right to left moves the title from item 1 to item 5, while the other parts keep
             // items 2 to 4. The open item 4 holds a single space instead of its text.
             return std::array<QString, 9>{"", "", T(61, 10), T(61, 4), " ", title, "", "", ""};
         },
         [&] {
             const QString title = double(W(T(200, 16))) / screenWidth > 0.3 ? T(200, 28) : T(200, 16);
             const int w2 = W(T(61, 10)) + 10;
             // Item 4 takes what the other parts leave of 310 pixels, or of the screen if that is
             // narrower, so the widths add up to exactly that limit.
             return std::array<int, 6>{0, 0, w2, W(T(61, 4)),
                                       std::min(screenWidth, 310) - w2 - W(T(61, 4)) - W(title), W(title)};
         },
         false, false},
        {"stock with item 2 open", 7, 4, false, true, false, [] { ListFilterValues().FinanceItemIDs[4] = 0; },
         [&] { return std::array<QString, 9>{"", T(200, 18), " ", "", "", "", "", "", ""}; },
         [&] {
             // Same rule with a limit of 230: the title and the open item together fill it, or the
             // screen if that is narrower.
             return std::array<int, 6>{0, W(T(200, 18)), std::min(screenWidth, 230) - W(T(200, 18)), 0, 0, 0};
         },
         false, false},
        {"index right to left", 7, 2, true, false, false,
         [] {
             // Both filters are read at the index of the sub-screen, 2 here, just as the stock
             // case above sets index 4 for sub-screen 4.
             ListFilterValues().FinanceCountry[2] = 1;
             ListFilterValues().FinanceItemIDs[2] = 0;
         },
         [&] { return std::array<QString, 9>{"", "", T(61, 10), "", T(49, 1), T(200, 18), "", "", ""}; },
         [&] {
             // Mirrored order: the title is item 5 and the selectors are items 2 and 4. Item 3 is
             // absent, so its width is 0 and it takes no gap.
             return std::array<int, 6>{0, 0, W(T(61, 10)) + 10, 0, W(T(49, 1)) + 10, W(T(200, 18))};
         },
         false, false},
        {"persons", 8, 0, false, false, false, {}, [&] { return plain(1, T(200, 14)); },
         [&] { return width(1, W(T(200, 14))); }, false, false},
        {"payments with no account list: the start slot only", 9, 0, false, false, false,
         [] {
             ListsState().ShownMonth = 4;
             ListsState().ShownYear = 2026;
         },
         [&] {
             auto items = plain(3, T(200, 15));
             // Slot 6 shows the month from the lists' state, not one of the two periods in the
             // settings.
             items[6] = FormatMonthYearParts(4, 2026);
             return items;
         },
         [&] { return width(3, W(T(200, 15))); }, true, false},
        {"options open", 10, 0, false, true, false, [] { ListFilterValues().OptionGroup = 0; },
         [&] {
             auto items = plain(3, T(200, 7));
             items[2] = T(212, 0);
             return items;
         },
         [&] {
             auto w = width(3, W(T(200, 7)));
             w[2] = lineWidth - W(T(200, 7));
             return w;
         },
         false, false},
        {"system status", 11, 0, false, false, false, {}, [&] { return plain(1, T(200, 8)); },
         [&] { return width(1, W(T(200, 8))); }, false, false},
        {"internet sync of every account", 14, 0, false, false, false,
         [] { ListFilterValues().SyncListFilter = 200; },
         [&] {
             auto items = plain(3, T(200, 17));
             items[2] = T(200, 3);
             return items;
         },
         [&] {
             auto w = width(3, W(T(200, 17)));
             w[2] = W(T(200, 3)) + 10;
             return w;
         },
         false, false},
        {"forecast for cash accounts", 31, 0, false, false, false, [] { ListFilterValues().AccountFilter = -3; },
         [&] {
             // The chart screens differ in their period: the forecast and the category bars show
             // the list period, the category pie below the analysis period.
             std::array<QString, 9> items{"", "", "cash", T(200, 10), "", "", l6, "-", l8};
             return items;
         },
         [&] { return std::array<int, 6>{0, 0, W("cash") + 10, W(T(200, 10)), 0, 0}; }, true, true},
        {"category pie open", 32, 0, false, true, false, [] { ListFilterValues().CategoryFilter = 0; },
         [&] { return std::array<QString, 9>{"", "", " ", T(200, 11), "", "", a6, "-", a8}; },
         [&] {
             // The open selector takes what the title, the two dates and the dash leave of the
             // screen's width.
             return std::array<int, 6>{0, 0, screenWidth - 2 * dtw - PeriodDashWidth() - W(T(200, 11)), W(T(200, 11)), 0, 0};
         },
         true, true},
        {"category bars with the chart period", 34, 0, false, false, false,
         [] { ListFilterValues().CategoryFilter = 0; },
         // Whole beside the longest chart title: the line has the room.
         [&] { return std::array<QString, 9>{"", "", T(212, 5), T(200, 9), "", "", l6, "-", l8}; },
         [&] { return std::array<int, 6>{0, 0, W(T(212, 5)) + 10, W(T(200, 9)), 0, 0}; }, true, true},
        {"person bars: nothing", 35, 0, false, false, false, {}, [] { return std::array<QString, 9>{}; },
         [] { return std::array<int, 6>{}; }, false, false},
        {"wizard page: nothing", 20, 0, true, false, false, {}, [] { return std::array<QString, 9>{}; },
         [] { return std::array<int, 6>{}; }, false, false},
    };
    for (const FillCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Calling an empty std::function throws, so cases without a set-up skip the call.
        if (c.setUp) {
            c.setUp();
        }
        Draw(c.screen, c.sub, c.rtl, c.open2, c.open4);
        const auto items = c.items();
        const auto widths = c.widths();
        for (int n = 1; n <= 8; ++n) {
            EXPECT_EQ(Items()[std::size_t(n)], items[std::size_t(n)]) << "item " << n;
        }
        int used = 0;
        // The period counts as one part whether it has one date or two, because the dash between
        // the dates has its own width and takes no gap.
        int parts = c.start ? 1 : 0;
        for (int n = 1; n <= 5; ++n) {
            EXPECT_EQ(Widths()[std::size_t(n)], widths[std::size_t(n)]) << "width " << n;
            used += widths[std::size_t(n)];
            parts += widths[std::size_t(n)] > 0 ? 1 : 0;
        }
        used += c.end ? 2 * dtw + PeriodDashWidth() : (c.start ? dtw : 0);
        // Parts side by side keep the full gap where the line has room,
        // else what room there is.
        const int gaps = std::max(parts - 1, 0);
        // A single part has no gaps, which also has to be caught before the division. Otherwise
        // the room left is shared out: widths of 300 and 60 in 363 leave 3 pixels for one gap, so
        // the gap is 3.
        const int gap = gaps == 0 ? 0 : std::min(kTitleGap, std::max(0, (Shell().ListWidth - used) / gaps));
        // The line is centred, gaps included. Dividing by 2.0 keeps the half pixel for the
        // rounding; whole-number division would drop it.
        EXPECT_EQ(Bounds()[0], int(RoundHalfEven((Shell().ListWidth - used - gaps * gap) / 2.0)));
        int later = parts;
        for (int n = 1; n <= 5; ++n) {
            const int w = widths[std::size_t(n)];
            // The countdown runs just for items that have a width, since the left side of the
            // condition is tested first. With two items and a start slot, later goes 3, 2, 1 and
            // both items get a gap; without the slot the second gets none.
            const int after = w > 0 && --later > 0 ? gap : 0;
            EXPECT_EQ(Bounds()[std::size_t(n)] - Bounds()[std::size_t(n - 1)], w + after) << "bound " << n;
        }
        EXPECT_EQ(Bounds()[6], c.start ? Bounds()[5] + dtw : -1);
        EXPECT_EQ(Bounds()[8], c.end ? Bounds()[5] + 2 * dtw + PeriodDashWidth() : -1);
        if (parts > 1 && Shell().ListWidth - used >= gaps * kTitleGap) {
            EXPECT_EQ(gap, kTitleGap);
        }
    }
}

TEST_F(TitleLineTest, LayoutRoundsBoundZeroHalvesToEvenAndMarksAbsentSlots)
{
    // This is the width of one date slot: the bounds expected below step by 30 for it.
    Fonts().TemplateWidths[1] = 30;
    // An odd width, so that parts and gaps with an even sum leave half a pixel on each side and
    // the rounding is put to the test.
    Shell().ListWidth = 363;
    struct Case {
        std::array<int, 6> widths;
        bool start;
        bool end;
        std::array<int, 9> bounds;
    };
    // Read at run time because it depends on the font; the case with both dates is built on it and
    // holds for any dash width.
    const int dash = PeriodDashWidth();
    const int both = int(RoundHalfEven((363 - 99 - 60 - dash - 12) / 2.0));
    // Each part followed by another keeps a gap of 6 after its width.
    const QList<Case> cases{
        // One part, no gap: (363 - 100) / 2 = 131.5: the even neighbour 132.
        {{0, 100, 0, 0, 0, 0}, false, false, {132, 232, 232, 232, 232, 232, -1, -1, -1}},
        // Four parts, three gaps: (363 - 102 - 18) / 2 = 121.5: 122.
        {{0, 50, 20, 0, 12, 20}, false, false, {122, 178, 204, 204, 222, 242, -1, -1, -1}},
        // The start slot alone (30) is a part: (363 - 70 - 30 - 12) / 2 =
        // 125.5: 126.
        {{0, 0, 40, 30, 0, 0}, true, false, {126, 126, 172, 208, 208, 208, 238, -1, -1}},
        // Both slots (2 x 30) and the dash's room between them, without
        // gaps: (363 - 99 - 60 - dash - 12) / 2 (94 with a dash of 4).
        {{0, 0, 59, 40, 0, 0}, true, true,
         {both, both, both + 65, both + 111, both + 111, both + 111, both + 141, both + 141 + dash, both + 171 + dash}},
        // An open selector leaves 3 pixels: the gap shrinks to them.
        {{0, 300, 0, 60, 0, 0}, false, false, {0, 303, 303, 363, 363, 363, -1, -1, -1}},
    };
    for (const Case& c : cases) {
        // The widths go straight into the state, with no screen drawn: the layout works from them
        // and the two slot flags alone.
        TitleLine().TitleItemWidths = c.widths;
        LayoutTitleLine(c.start, c.end);
        EXPECT_EQ(Bounds(), c.bounds);
        // The shell's hints point at the selectors by the same bounds.
        for (int k = 0; k < 8; ++k) {
            // Bounds 0 to 7 are compared; bound 8, the end of the period, is left out.
            EXPECT_EQ(ListPage().TitleSelectorBounds[std::size_t(k)], c.bounds[std::size_t(k)]);
        }
    }
}

TEST_F(TitleLineTest, LongNamesAreFittedOrShortenedWithDots)
{
    const QString longName = QString(80, QLatin1Char('W'));
    // Starts at a value no text can have, so a width that was never written fails the comparison
    // with the measured one below.
    int width = -1;
    // Cut from the end without dots until it fits.
    const QString fitted = FitTitleText(longName, 100, width);
    EXPECT_FALSE(fitted.contains(QStringLiteral("..")));
    EXPECT_LE(width, 100);
    // One more letter would no longer fit, so no more was cut than needed.
    EXPECT_GT(W(fitted + QLatin1Char('W')), 100);
    EXPECT_EQ(width, W(fitted));
    EXPECT_EQ(FitTitleText(longName, 0, width), QString());
    EXPECT_EQ(width, 0);

    // A missing finance item shows "choose" and its id goes back to 0;
    // the title line's item takes it.
    qint32 missing = 987;
    // The id is passed by reference and written back: 987 is not found and becomes 0. The negative
    // id below shows the same text but keeps its value.
    SetTitleItemFromId(2, missing, 42, 100);
    EXPECT_EQ(missing, 0);
    EXPECT_EQ(Items()[2], T(61, 10));
    qint32 none = -4;
    SetTitleItemFromId(3, none, 42, 100);
    EXPECT_EQ(Items()[3], T(61, 10));
    EXPECT_EQ(none, -4);
}

TEST_F(TitleLineTest, PaymentsAccountGoneFromTheListShowsChooseAndIsCleared)
{
    // The payments screen takes its account names from this list. The number added with each name
    // is the account's id, which the filter values below refer to.
    platform::ListControl& accounts = Window().PopupList(2);
    accounts.clear();
    accounts.addItem(QStringLiteral("Checking"), 5);
    accounts.addItem(QString(90, QLatin1Char('M')), 6);
    ListFilterValues().AccountFilter = 5;
    ListPage().PaymentsAccount = 5;
    Draw(9, 0, false);
    EXPECT_EQ(Items()[2], QStringLiteral("Checking"));
    EXPECT_EQ(Widths()[2], W(QStringLiteral("Checking")) + 10);

    // A long name is cut to the room left by the title and the month slot.
    ListFilterValues().AccountFilter = 6;
    ListPage().PaymentsAccount = 6;
    Draw(9, 0, false);
    // The room for the name is the line less the title, the month slot and the selector's own 10
    // pixels.
    const int room = GetTitleLineWidth() - Widths()[3] - DateTextWidth() - 10;
    EXPECT_LE(W(Items()[2]), room);
    EXPECT_GT(W(Items()[2] + QLatin1Char('M')), room);

    // The list holds ids 5 and 6, so 7 stands for an account that is gone.
    ListFilterValues().AccountFilter = 7;
    ListPage().PaymentsAccount = 7;
    Draw(9, 0, false);
    EXPECT_EQ(Items()[2], T(210, 6));
    EXPECT_EQ(ListPage().PaymentsAccount, 0);

    // A group of accounts is no account of the list.
    ListFilterValues().AccountFilter = -2;
    Draw(9, 0, false);
    EXPECT_EQ(Items()[2], T(210, 6));
    // With an empty list the selector disappears altogether: not even the text asking for a choice
    // is shown, and its width is 0.
    accounts.clear();
    Draw(9, 0, false);
    EXPECT_EQ(Items()[2], QString());
    EXPECT_EQ(Widths()[2], 0);
}

// A chart's selector text is cut only where the whole line has no more
// room: the line then still ends inside the list's width.
TEST_F(TitleLineTest, AChartSelectorIsCutToTheWholeLinesRoom)
{
    platform::ListControl& accounts = Window().PopupList(2);
    accounts.clear();
    accounts.addItem(QStringLiteral("Checking"), 5);
    // 300 wide letters are more than the line can hold, so this name has to be cut; the short one
    // before it has to stay whole.
    accounts.addItem(QString(300, QLatin1Char('M')), 6);
    Settings().ListPeriodStart = DateSerial(2026, 3, 1);
    Settings().ListPeriodEnd = DateSerial(2027, 2, 28);
    for (const bool rtl : {false, true}) {
        SCOPED_TRACE(rtl ? "right to left" : "left to right");
        ListFilterValues().AccountFilter = 5;
        Draw(31, 0, rtl);
        EXPECT_EQ(Items()[2], QStringLiteral("Checking"));

        ListFilterValues().AccountFilter = 6;
        Draw(31, 0, rtl);
        const QString cut = Items()[2];
        ASSERT_FALSE(cut.isEmpty());
        EXPECT_LT(cut.size(), 300);
        EXPECT_LE(Bounds()[8], Shell().ListWidth);
        // The line ends at bound 8, and one more letter would push it past the list's width.
        // Together with the check above, this pins the cut to the exact letter.
        EXPECT_GT(Bounds()[8] + W(QStringLiteral("M")), Shell().ListWidth) << "cut more than the line needs";
    }
}

TEST_F(TitleLineTest, ArrowsLeadTheSelectorsAndOtherItemsAreCentred)
{
    ListFilterValues().CategoryFilter = 0;
    for (const bool rtl : {false, true}) {
        SCOPED_TRACE(rtl ? "right to left" : "left to right");
        Draw(3, 2, rtl);
        // The selector's own width, without the gap before the next part.
        const int left = Bounds()[3];
        // Bound 4 can't be used for the right edge, as it already includes the gap to the next
        // part.
        const int right = left + Widths()[4];
        ASSERT_EQ(Bounds()[4], right + kTitleGap);
        // Left to right the arrow starts at the selector's left edge. Right to left it starts 9
        // pixels before the right edge, and being 5 wide it leaves 4 pixels free after it.
        const int arrowX = rtl ? right - 9 : left;
        const qint32 black = Shell().BlackColor;
        // The arrow points down: 5 black pixels in row 2, 3 in row 3 and 1 in row 4. The white
        // pixels checked around them prove that it narrows and ends there.
        for (int dx = 0; dx < 5; ++dx) {
            EXPECT_EQ(Pixel(arrowX + dx, 2), black) << dx;
        }
        EXPECT_EQ(Pixel(arrowX + 5, 2), 0xFFFFFF);
        EXPECT_EQ(Pixel(arrowX, 3), 0xFFFFFF);
        for (int dx = 1; dx < 4; ++dx) {
            EXPECT_EQ(Pixel(arrowX + dx, 3), black) << dx;
        }
        EXPECT_EQ(Pixel(arrowX + 1, 4), 0xFFFFFF);
        EXPECT_EQ(Pixel(arrowX + 2, 4), black);
        EXPECT_EQ(Pixel(arrowX + 3, 4), 0xFFFFFF);
        EXPECT_EQ(Pixel(arrowX + 2, 5), 0xFFFFFF);

        // The screen's name (item 5) sits in the middle of its span: its ink
        // leaves as much room on either side, give or take the letters'
        // own side bearings.
        const int spanLeft = Bounds()[4];
        const int spanRight = Bounds()[5];
        int inkLeft = -1;
        int inkRight = -1;
        for (int x = spanLeft; x < spanRight; ++x) {
            for (int y = 0; y < LayoutMetrics().ListTop - 1; ++y) {
                if (Pixel(x, y) != 0xFFFFFF) {
                    // Columns are scanned from left to right, so the first one with ink stays as
                    // the left edge and the last one found is the right edge.
                    inkLeft = inkLeft < 0 ? x : inkLeft;
                    inkRight = x;
                }
            }
        }
        // Without any ink both edges would still be -1 and the comparison below would mean
        // nothing.
        ASSERT_GE(inkLeft, 0);
        EXPECT_NEAR(inkLeft - spanLeft, spanRight - 1 - inkRight, 3);
    }
}

TEST_F(TitleLineTest, AScreenWithoutItemsOnlyClearsTheBand)
{
    // Puts text and an arrow on the band first; otherwise the test could pass on a canvas that was
    // blank from the start.
    Draw(3, 2, false);
    Draw(35, 0, false);
    for (int x = 0; x < Shell().ScreenSize.width(); ++x) {
        for (int y = 0; y < LayoutMetrics().ListTop - 1; ++y) {
            ASSERT_EQ(Pixel(x, y), 0xFFFFFF) << x << "," << y;
        }
    }
}

TEST_F(TitleLineTest, APressFindsItsItemByTheBounds)
{
    Window().InputReady = true;
    ListsState().ShownMonth = 4;
    ListsState().ShownYear = 2026;
    Draw(9, 0, false);
    struct Case {
        int x;
        int item;  // 0: no item
    };
    // An item's right bound still belongs to it, and the first item that reaches the point wins:
    // 100 finds item 1 although it has no width, and 201 skips the empty items 4 and 5 and finds
    // slot 6. A press at -1 must not match the -1 that marks an absent slot.
    const QList<Case> cases{
        {99, 0},  {100, 1}, {101, 2},  {150, 2}, {151, 3}, {200, 3},
        {201, 6}, {240, 6}, {241, 0},  {300, 0}, {-1, 0},
    };
    for (const Case& c : cases) {
        // A press that opens a help tip or a date choice draws the line
        // again: every press starts from the same bounds.
        TitleLine().TitleItemBounds = {100, 100, 150, 200, 200, 200, 240, -1, -1};
        // Cleared for each press, so that a code left by the case before can't pass for a hit.
        Window().PopupListCode = 0;
        TitleLineClick(c.x);
        EXPECT_EQ(Window().PopupListCode, c.item == 0 ? 0 : 2000 + c.item) << "x " << c.x;
    }
}

TEST_F(TitleLineTest, NothingHappensUntilInputIsReady)
{
    Draw(3, 2, false);
    Window().InputReady = false;
    Window().PopupListCode = 0;
    // Two pixels past bound 3 lies within item 4. The same press is repeated once input is ready
    // and gives 2004, which proves that the first one was ignored and did not simply miss.
    TitleLineClick(Bounds()[3] + 2);
    EXPECT_EQ(Window().PopupListCode, 0);
    Window().InputReady = true;
    TitleLineClick(Bounds()[3] + 2);
    EXPECT_EQ(Window().PopupListCode, 2004);
}

TEST_F(TitleLineTest, APressBesideTheItemsClosesAnOpenListAndNarrowsTheSelector)
{
    Window().InputReady = true;
    ListFilterValues().CategoryFilter = 0;
    Draw(3, 2, false, false, true);
    // Kept as a number, because Widths() shows the narrowed width after the press.
    const int openWidth = Widths()[4];
    Window().LS[0]->show();
    // An open selector can fill the line, so there may be no room to the left of bound 0; the
    // press then goes just past the last item instead.
    TitleLineClick(Bounds()[0] - 1 >= 0 ? Bounds()[0] - 1 : Bounds()[5] + 1);
    EXPECT_TRUE(Window().LS[0]->isHidden());
    EXPECT_LT(Widths()[4], openWidth);
}

// The same open and close as above, but through the real menu and mouse events on the canvas, so
// the way from a click to the title line is covered too.
TEST_F(TitleLineTest, APressOnTheActionsCategorySelectorOpensTheCategoriesOverIt)
{
    ChooseMenuItem(QStringLiteral("Actions"));
    ASSERT_EQ(Shell().CurrentScreenType, ScreenType::Actions);
    ASSERT_TRUE(Window().InputReady);
    EXPECT_EQ(Items()[4], T(212, 0));
    const int x = Bounds()[3] + 10;
    QTest::mouseClick(Window().MainCanvas, Qt::LeftButton, {}, QPoint(x, 3));
    Settle();
    EXPECT_EQ(Window().PopupListCode, 2004);
    ASSERT_FALSE(Window().LS[0]->isHidden());
    EXPECT_GT(Window().LS[0]->count(), 1);
    EXPECT_EQ(Window().PopupList(0).itemData(0), -9999);
    SaveWindowPicture(QStringLiteral("actions_category_selector_open.png"));
    // A press beside the items closes it and the selector narrows again.
    QTest::mouseClick(Window().MainCanvas, Qt::LeftButton, {}, QPoint(Shell().ScreenSize.width() - 1, 3));
    Settle();
    EXPECT_TRUE(Window().LS[0]->isHidden());
    // Back to the closed width: the text and its 10 pixels.
    EXPECT_EQ(Widths()[4], W(T(212, 0)) + 10);
}

TEST_F(TitleLineTest, PicturesOfTheTitleAndCurrencyLinesBothWays)
{
    Window().PopupList(2).clear();
    Window().PopupList(2).addItem(QStringLiteral("Household bank"), 5);
    for (const bool rtl : {false, true}) {
        FoundationUi().RightToLeftLayout = rtl;
        // The layout flag and the canvas each hold the direction, so both are switched before the
        // screens are shown.
        Window().MainCanvas->SetRightToLeft(rtl);
        const QString side = rtl ? QStringLiteral("rtl") : QStringLiteral("ltr");
        Show(ScreenType::Actions, 2);
        SaveWindowPicture(QStringLiteral("actions_lines_") + side + QStringLiteral(".png"));
        ListFilterValues().AccountFilter = 5;
        ListPage().PaymentsAccount = 5;
        ListsState().ShownMonth = 5;
        ListsState().ShownYear = 2026;
        Show(ScreenType::Payments);
        RedrawTitleLine();
        EXPECT_EQ(Items()[2], QStringLiteral("Household bank"));
        EXPECT_EQ(Items()[6], FormatMonthYearParts(5, 2026));
        // The month slot is the last item, the selector's arrow leads its
        // own width (the gap to the next part follows it).
        const int arrowX = rtl ? Bounds()[1] + Widths()[2] - 9 : Bounds()[1];
        // Column 2 of row 4 is the arrow's tip, the single black pixel of its last row.
        EXPECT_EQ(Pixel(arrowX + 2, 4), Shell().BlackColor);
        SaveWindowPicture(QStringLiteral("payments_lines_") + side + QStringLiteral(".png"));
    }
}

TEST_F(TitleLineTest, AnOpenListRedrawsTheLineNarrowOnlyWhenItIsTheScreensSelectorList)
{
    ListFilterValues().CategoryFilter = 0;
    struct Case {
        const char* name;
        qint32 screen;
        quint8 sub;
        // The index of the popup list to show; the payments screen has its selector on list 2, the
        // actions screen on list 0.
        int list;
        bool redrawn;
    };
    Window().PopupList(2).clear();
    Window().PopupList(2).addItem(QStringLiteral("Bank"), 4);
    const QList<Case> cases{
        {"actions with the general list", 3, 2, 0, true},
        {"payments with the accounts list", 9, 0, 2, true},
        {"actions with the accounts list", 3, 2, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both open flags are set, so the selector is drawn wide whether the screen has it as item
        // 2 or item 4.
        Draw(c.screen, c.sub, false, true, true);
        // Plain auto makes a copy here. A reference would follow the redraw, and the comparison
        // below would find no difference.
        const auto openWidths = Widths();
        Window().LS[std::size_t(c.list)]->show();
        RefreshTitleLineIfPopup();
        EXPECT_EQ(Widths() != openWidths, c.redrawn);
        // Hidden again so that the next case has just its own list open.
        Window().LS[std::size_t(c.list)]->hide();
    }
}

}  // namespace
