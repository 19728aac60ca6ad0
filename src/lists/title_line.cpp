/*
 * Fills, lays out, draws and hit-tests the band of selectable items at the top of the main canvas.
 * Drawing starts from the current screen and filters, writes texts and widths into one shared
 * record, turns the widths into bounds and paints from them. A press is matched against the bounds
 * left by that last layout, so the layout has to be current before clicks are handled. An open
 * selector takes more room than a closed one, so the line is drawn again when its popup goes away.
 * The install step at the end hooks this into the shell's and the lists' service tables, running
 * the handlers found there first.
 */
#include "lists/title_line.h"

#include "lists/draw_support.h"
#include "lists/lists_state.h"
#include "lists/currency_line.h"
#include "lists/list_lookups.h"
#include "lists/list_seams.h"
#include "lists/pane_clicks.h"
#include "lists/payments_month.h"
#include "lists/selector_popups.h"

#include "datastore/settings_state.h"
#include "datastore/table_modules.h"
#include "foundation/dates.h"
#include "foundation/rounding.h"
#include "foundation/text_measure.h"
#include "foundation/ui_state.h"
#include "foundation/widgets/canvas.h"
#include "language/fonts_state.h"
#include "language/language_state.h"
#include "language/language_tables.h"
#include "lookups/fund_tables.h"
#include "lookups/screen_records.h"
#include "shell/frm_main.h"
#include "shell/screen_switching.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"

#include <QListWidget>

#include <algorithm>

namespace {

// Shared by filling, layout, drawing and clicks. Filling clears the texts and widths but leaves
// the old bounds standing until the layout overwrites them.
TitleLineRecord g_title;

// Sub-screens with an arrangement of their own: the first shows a pair of currencies, the other
// two a single selector without a country.
constexpr int kRatesSubScreen = 1;
constexpr int kStockSubScreen = 4;
constexpr int kGoodsSubScreen = 5;
// On the provident fund yields, ids from here up get their name from GetKupotGemelName, lower ones
// from a language section.
constexpr qint32 kFundIdsFrom = 11;

int DrawingWidth()
{
    return Shell().ScreenSize.width();
}

bool RightToLeft()
{
    return FoundationUi().RightToLeftLayout;
}

int Round(double x)
{
    return int(RoundHalfEven(x));
}

// Gives a reference into the shared record, so assigning to it changes the line. The index is not
// checked and must lie within 0 to 8.
QString& Item(int n)
{
    return g_title.TitleItems[std::size_t(n)];
}

// Valid up to 5: the period slots take their widths from DateTextWidth and PeriodDashWidth
// instead.
int& Width(int n)
{
    return g_title.TitleItemWidths[std::size_t(n)];
}

// The finance screens and the yields comparison share one rule: the
// selectors carry room for their arrow, an open one takes what is left of
// at most 310 pixels.
void ApplyFinanceWidths(bool open2, bool open4)
{
    for (int n : {1, 3, 5}) {
        Width(n) = GetTextWidth(Item(n));
    }
    // The text starts 7 pixels in when reading left to right, after the arrow, so 10 extra pixels
    // leave 3 behind it.
    Width(2) = GetTextWidth(Item(2)) + 10;
    Width(4) = GetTextWidth(Item(4)) + 10;
    const int limit = std::min(DrawingWidth(), 310);
    if (open2) {
        // A blank and not an empty string: DrawTitleLine skips empty items, and the arrow would go
        // with the text.
        Item(2) = QStringLiteral(" ");
        // With a limit of 310, a title of 80 and a closed second selector of 60, the open one gets
        // 170.
        Width(2) = limit - Width(1) - Width(3) - Width(4) - Width(5);
    }
    if (open4) {
        Item(4) = QStringLiteral(" ");
        // Uses Width(2) as it now stands. Were both flags set, item 2 would already have taken the
        // rest and item 4 would come out at its closed width.
        Width(4) = limit - Width(1) - Width(2) - Width(3) - Width(5);
    }
}

// Item 2 of the chart screens: the filter's text, or room for the open list.
void FillChartSelector(bool open2)
{
    Width(3) = GetTextWidth(Item(3));
    if (open2) {
        Item(2) = QStringLiteral(" ");
        // Gaps are not subtracted here; LayoutTitleLine shrinks them when the widths already fill
        // the line.
        Width(2) = DrawingWidth() - PeriodWidth() - Width(3);
    } else {
        // Fitted to what the whole line leaves beside the title, both period
        // slots and the gaps: a line counted at most 300 wide cut "Choose a
        // category" beside "Category bars" on any window.
        const int room = Shell().ListWidth - 10 - Width(3) - PeriodWidth() - 2 * kTitleGap;
        int width = 0;
        Item(2) = FitTitleText(Item(2), room, width);
        Width(2) = width + 10;
    }
}

void FillFinanceScreen(bool open2, bool open4)
{
    ListFilters& f = ListFilterValues();
    const int sub = Shell().CurrentScreenSubType;
    const bool rtl = RightToLeft();
    if (sub == kRatesSubScreen) {
        QString title = GetResourceText(200, 16);
        // A title over 30 percent of the drawing width gives way to entry 28: at 320 pixels one of
        // 100 is replaced and one of 90 stays. The zero test comes first to keep the division from
        // running on an empty width.
        if (DrawingWidth() <= 0 || double(GetTextWidth(title)) / DrawingWidth() > 0.3) {
            title = GetResourceText(200, 28);
        }
        // Slots run left to right whatever the language, so right to left the title moves to slot
        // 5 and the two selectors swap slots 2 and 4.
        Item(rtl ? 5 : 1) = title;
        Item(3) = GetResourceText(61, 4);
        // The filter's own id is passed by reference, so a currency without a name is set to 0 in
        // the filter too, not just on the line.
        SetTitleItemFromId(rtl ? 4 : 2, f.RateCurrencyIDs[0], 58, 100);
        SetTitleItemFromId(rtl ? 2 : 4, f.RateCurrencyIDs[1], 58, 100);
        ApplyFinanceWidths(open2, open4);
        return;
    }
    // Checked before sub is used as an index below; a sub-screen outside the range leaves the line
    // without items.
    if (sub < 1 || sub > ProvidentFundYieldsSubScreen) {
        return;
    }
    if (sub == kStockSubScreen || sub == kGoodsSubScreen) {
        Item(rtl ? 5 : 1) = GetResourceText(200, 18);
        // The selector keeps slot 2 in both directions. Slots 3 and 4 have no width here, so it
        // still stands next to a title in slot 5.
        SetTitleItemFromId(2, f.FinanceItemIDs[std::size_t(sub)], 40 + sub, 100);
        Width(1) = GetTextWidth(Item(1));
        Width(5) = GetTextWidth(Item(5));
        Width(2) = GetTextWidth(Item(2)) + 10;
        if (open2) {
            Item(2) = QStringLiteral(" ");
            Width(2) = std::min(DrawingWidth(), 230) - Width(1) - Width(5);
        }
        return;
    }
    Item(rtl ? 5 : 1) = GetResourceText(200, 18);
    Item(rtl ? 4 : 2) = GetResourceText(49, f.FinanceCountry[std::size_t(sub)]);
    const int itemSlot = rtl ? 2 : 4;
    // A reference, so that SetTitleItemFromId can put the stored choice back to 0 when its name is
    // gone.
    qint32& chosen = f.FinanceItemIDs[std::size_t(sub)];
    if (sub == ProvidentFundYieldsSubScreen && chosen >= kFundIdsFrom) {
        Item(itemSlot) = GetKupotGemelName(chosen);
    } else {
        SetTitleItemFromId(itemSlot, chosen, 40 + sub, 100);
    }
    ApplyFinanceWidths(open2, open4);
}

void FillYieldsComparison(bool open2, bool open4)
{
    const ListFilters& f = ListFilterValues();
    const bool rtl = RightToLeft();
    const QString title = GetResourceText(200, 18);
    const QString country = GetResourceText(49, f.YieldsCountry);
    // Only country 4 has fund types to name; elsewhere the slot shows the same text that
    // SetTitleItemFromId gives an item without a name.
    const QString group = f.YieldsCountry == 4 ? GetResourceText(166, f.YieldsFundType) : GetResourceText(61, 10);
    // The 20 covers the arrow room of both selectors. Widths of 90, 80 and 140 need 330 pixels, so
    // on a 320 pixel area the title is dropped and the selectors stay.
    const bool titleFits =
        GetTextWidth(title) + GetTextWidth(country) + GetTextWidth(group) + 20 <= DrawingWidth();
    Item(rtl ? 5 : 1) = titleFits ? title : QString();
    Item(rtl ? 4 : 2) = country;
    Item(rtl ? 2 : 4) = group;
    ApplyFinanceWidths(open2, open4);
}

QString PaymentsAccountText()
{
    FrmMain* window = MainWindow();
    // Without accounts in the popup list there is nothing to choose, and the empty text makes the
    // caller give the selector no width.
    if (window == nullptr || window->PopupList(2).count() == 0) {
        return QString();
    }
    if (ListFilterValues().AccountFilter < 0) {
        return GetResourceText(210, 6);
    }
    const QString name = GetListItemTextById(2, ListPage().PaymentsAccount);
    if (name.isEmpty()) {
        // An account that is no longer in the list is forgotten here, so drawing the line can
        // change the page's chosen account.
        ListPage().PaymentsAccount = 0;
        return GetResourceText(210, 6);
    }
    return name;
}

// Fills the items and widths and says which period slots the screen shows.
void FillTitleItems(bool open2, bool open4, bool& withStart, bool& withEnd)
{
    TitleLineRecord& t = g_title;
    // Cleared first, so a case below sets just the slots its screen uses, and a screen without a
    // case gets an empty line.
    t.TitleItems.fill(QString());
    t.TitleItemWidths.fill(0);
    withStart = false;
    withEnd = false;
    const int w = GetTitleLineWidth();
    const SettingsState& s = Settings();
    ListFilters& f = ListFilterValues();
    const auto single = [](int n, const QString& text) {
        Item(n) = text;
        Width(n) = GetTextWidth(text);
    };
    // Texts and flags go together: without the flags LayoutTitleLine marks the period slots absent
    // and keeps no room for them.
    const auto period = [&](double start, double end) {
        SetTitleDateRange(start, end);
        withStart = true;
        withEnd = true;
    };
    switch (Shell().CurrentScreenType) {
    case ScreenType::Accounts:
        single(1, GetResourceText(200, 3));
        break;
    case ScreenType::Vendors:
        single(1, GetResourceText(200, 19));
        break;
    case ScreenType::Actions: {
        single(5, GetResourceText(200, 0));
        const QString name = f.CategoryFilter == 0 ? GetResourceText(212, 0) : GetCategoryName(f.CategoryFilter);
        int width = 0;
        Item(4) = FitTitleText(name, w - Width(5) - 10, width);
        // Open, the selector takes the whole rest of the line but keeps its text, unlike the
        // blanked selectors of the finance screens.
        Width(4) = open4 ? w - Width(5) : width + 10;
        break;
    }
    case ScreenType::Categories:
        if (Shell().CurrentScreenSubType == 2 || Shell().CurrentScreenSubType == 3) {
            single(1, Shell().CurrentScreenSubType == 2 ? GetResourceText(61, 15) : GetResourceText(61, 94));
            period(s.AnalysisPeriodStart, s.AnalysisPeriodEnd);
        } else {
            single(1, GetResourceText(200, 1));
        }
        break;
    case ScreenType::MyFavorites:
        Item(2) = GetResourceText(189, ListPage().MyFavoritesSubScreen);
        Width(2) = open2 ? std::min(DrawingWidth(), 200) : GetTextWidth(Item(2)) + 10;
        break;
    case ScreenType::Balances:
        Item(3) = FormatShortDate(ListPage().BalanceDate);
        // The item is drawn centred, so the 4 extra pixels put 2 on either side of the date.
        Width(3) = GetTextWidth(Item(3)) + 4;
        single(5, GetResourceText(200, 6));
        break;
    case ScreenType::FinanceValues:
        FillFinanceScreen(open2, open4);
        break;
    case ScreenType::Persons:
        single(1, GetResourceText(200, 14));
        break;
    case ScreenType::Payments: {
        single(3, GetResourceText(200, 15));
        Item(2) = PaymentsAccountText();
        // Leaves room for the title and a single month slot: 300 - 70 - 40 gives 190, of which the
        // text may use 180 and the arrow the other 10.
        const int room = w - Width(3) - DateTextWidth();
        int width = 0;
        if (Item(2).isEmpty()) {
            Width(2) = 0;
        } else if (open2) {
            Width(2) = room;
            Item(2) = FitTitleText(Item(2), room - 10, width);
        } else {
            Item(2) = FitTitleText(Item(2), room - 10, width);
            Width(2) = width + 10;
        }
        TakeStartMonthIfNoneShown();
        // With a start month alone there is no dash or end slot. Bound 8 becomes -1, and
        // PeriodSlot then leaves the month in slot 6 right to left as well.
        Item(6) = FormatMonthYearParts(ListsState().ShownMonth, ListsState().ShownYear);
        withStart = true;
        break;
    }
    case ShellScreen::Options: {
        single(3, GetResourceText(200, 7));
        const QString name = f.OptionGroup == 0 ? GetResourceText(212, 0) : GetResourceText(186, f.OptionGroup);
        int width = 0;
        Item(2) = FitTitleText(name, w - Width(3) - 10, width);
        Width(2) = open2 ? w - Width(3) : width + 10;
        break;
    }
    case ShellScreen::SystemStatus:
        single(1, GetResourceText(200, 8));
        break;
    case ScreenType::InternetSync:
        single(3, GetResourceText(200, 17));
        // Two values do not index section 189: 0 stands for no filter, and 200 borrows the title
        // of the accounts screen.
        if (f.SyncListFilter == 0) {
            Item(2) = GetResourceText(212, 0);
        } else if (f.SyncListFilter == 200) {
            Item(2) = GetResourceText(200, 3);
        } else {
            Item(2) = GetResourceText(189, f.SyncListFilter);
        }
        Width(2) = GetTextWidth(Item(2)) + 10;
        if (open2) {
            Item(2) = QStringLiteral(" ");
            Width(2) = w - Width(3);
        }
        break;
    case ShellScreen::YieldsComparison:
        FillYieldsComparison(open2, open4);
        break;
    case ShellScreen::Forecast:
        Item(3) = GetResourceText(200, 10);
        Item(2) = AccountGroupText(2, f.AccountFilter);
        // Measures item 3 and may cut item 2, so both texts have to be set before this call.
        FillChartSelector(open2);
        period(s.ListPeriodStart, s.ListPeriodEnd);
        break;
    case ShellScreen::CategoriesPie:
    case ShellScreen::PersonsPie:
    case ShellScreen::CategoriesBar: {
        // The bars follow the list period, the two pies the analysis period.
        const bool bars = Shell().CurrentScreenType == ShellScreen::CategoriesBar;
        Item(3) = bars ? GetResourceText(200, 9) : GetResourceText(200, 11);
        Item(2) = f.CategoryFilter == 0 ? GetResourceText(212, 5) : GetCategoryName(f.CategoryFilter);
        FillChartSelector(open2);
        if (bars) {
            period(s.ListPeriodStart, s.ListPeriodEnd);
        } else {
            period(s.AnalysisPeriodStart, s.AnalysisPeriodEnd);
        }
        break;
    }
    default:
        break;
    }
}

// Three lines, each shorter by a pixel at both ends, make a triangle pointing down. It reaches to
// x + 5, so text from x + 7 stays clear of it.
void DrawDropDownArrow(OVCanvas& c, int x)
{
    c.SetPenColor(Shell().BlackColor);
    c.DrawLine(x, 2, x + 5, 2);
    c.DrawLine(x + 1, 3, x + 4, 3);
    c.DrawLine(x + 2, 4, x + 3, 4);
}

}  // namespace

TitleLineRecord& TitleLine()
{
    return g_title;
}

void ResetTitleLine()
{
    g_title = TitleLineRecord();
}

// Taken from a stored template and not from the month shown, so the slots keep their width when
// the dates change.
int DateTextWidth()
{
    return Fonts().TemplateWidths[1];
}

// The dash is drawn centred in this room, which leaves 3 pixels on either side of it.
int PeriodDashWidth()
{
    return GetTextWidth(QStringLiteral("-")) + 6;
}

int PeriodWidth()
{
    return 2 * DateTextWidth() + PeriodDashWidth();
}

int FourDigitsWidth()
{
    return Fonts().TemplateWidths[3];
}

int GetTitleLineWidth()
{
    const int width = DrawingWidth();
    // An area of 480 with "0000" 28 wide gives 300, with "0000" 40 wide it gives 480, and an area
    // of 280 stays 280.
    return width > 300 && FourDigitsWidth() < 40 ? 300 : width;
}

QString FitTitleText(const QString& text, int maxWidth, int& width)
{
    const QString fitted = text.left(FittingLength(text, maxWidth, &GetTextWidth));
    // Measured again after the cut, as the text may be narrower than maxWidth. Callers add the
    // arrow's 10 pixels themselves.
    width = fitted.isEmpty() ? 0 : GetTextWidth(fitted);
    return fitted;
}

void SetTitleItemFromId(int n, qint32& id, qint32 section, int reserve)
{
    QString name;
    if (id > 0) {
        name = GetItemName(id, section);
        if (name.isEmpty()) {
            // Written through to the caller's stored id, so the next drawing skips the lookup and
            // goes straight to the fallback text.
            id = 0;
        } else {
            name = ShortenWithDots(name, DrawingWidth() - reserve);
        }
    }
    Item(n) = name.isEmpty() ? GetResourceText(61, 10) : name;
}

int PeriodSlot(int n)
{
    // Reads the bounds of the last layout, so call it after LayoutTitleLine. A negative bound 8
    // means there is no end slot to swap with.
    if ((n != 6 && n != 8) || !RightToLeft() || g_title.TitleItemBounds[8] < 0) {
        return n;
    }
    return n == 6 ? 8 : 6;
}

// Stored in logical order, start before end, in both directions; PeriodSlot swaps the places when
// the line is drawn or pressed.
void SetTitleDateRange(double start, double end)
{
    Item(6) = FormatMonthYear(start);
    Item(7) = QStringLiteral("-");
    Item(8) = FormatMonthYear(end);
}

void LayoutTitleLine(bool withStart, bool withEnd)
{
    TitleLineRecord& t = g_title;
    const int slot = DateTextWidth();
    // The period counts as one part below, since the dash's room already separates its two slots.
    const int period = withEnd ? PeriodWidth() : (withStart ? slot : 0);
    int used = period;
    int parts = period > 0 ? 1 : 0;
    for (int n = 1; n <= 5; ++n) {
        used += Width(n);
        parts += Width(n) > 0 ? 1 : 0;
    }
    // The gaps shrink where an open selector leaves the line no room.
    const int gaps = std::max(0, parts - 1);
    // For a list 320 wide, items of 100 and 60 and a period of 90 use 250. The 70 left over two
    // gaps would be 35 each, cut to 6. An overfull line gives a negative quotient, raised to 0,
    // and a lone part would otherwise divide by zero.
    const int gap = gaps == 0 ? 0 : std::clamp((Shell().ListWidth - used) / gaps, 0, kTitleGap);
    // In the same example the line starts at (320 - 250 - 12) / 2 = 29. Items wider than the list
    // give a negative start and overhang both sides.
    t.TitleItemBounds[0] = Round((Shell().ListWidth - used - gaps * gap) / 2.0);
    int later = parts;
    for (int n = 1; n <= 5; ++n) {
        int span = Width(n);
        // The count goes down only at items that have a width, because the first test stops the
        // second. The last part therefore gets no gap behind it, and empty slots add nothing.
        if (Width(n) > 0 && --later > 0) {
            span += gap;
        }
        t.TitleItemBounds[std::size_t(n)] = t.TitleItemBounds[std::size_t(n - 1)] + span;
    }
    t.TitleItemBounds[6] = withStart ? t.TitleItemBounds[5] + slot : -1;
    t.TitleItemBounds[7] = withEnd ? t.TitleItemBounds[6] + PeriodDashWidth() : -1;
    t.TitleItemBounds[8] = withEnd ? t.TitleItemBounds[7] + slot : -1;
    // The shell's hints point at the selectors by these bounds.
    for (std::size_t k = 0; k < ListPage().TitleSelectorBounds.size(); ++k) {
        // The loop follows the size of the page's array, which must not exceed the nine bounds
        // here.
        ListPage().TitleSelectorBounds[k] = qint16(t.TitleItemBounds[k]);
    }
}

void DrawTitleLine(bool openItem2, bool openItem4)
{
    bool withStart = false;
    bool withEnd = false;
    FillTitleItems(openItem2, openItem4, withStart, withEnd);
    LayoutTitleLine(withStart, withEnd);
    FrmMain* w = MainWindow();
    // Tested after filling and layout, so the bounds and the page's copy of them are current even
    // without a window.
    if (w == nullptr) {
        return;
    }
    ClearTitleArea();
    OVCanvas& c = *w->MainCanvas;
    c.SetPenColor(Shell().BlackColor);
    c.SetCurrentFont(FoundationUi().CurrentFont);
    const auto& b = g_title.TitleItemBounds;
    const bool rtl = RightToLeft();
    for (int n = 1; n <= 8; ++n) {
        const QString& text = Item(n);
        if (text.isEmpty()) {
            continue;
        }
        // The text keeps its item number while its place may differ: right to left the start
        // month, item 6, is painted in slot 8.
        const int slot = PeriodSlot(n);
        const int left = b[std::size_t(slot - 1)];
        // The gap after an item is no part of its own room.
        const int right = n <= 5 ? left + Width(n) : b[std::size_t(slot)];
        int x = 0;
        if (n == 2 || n == 4) {
            // Right to left the arrow stands near the right edge, 9 pixels in, and the text begins
            // at the left edge of the item.
            DrawDropDownArrow(c, rtl ? right - 9 : left);
            x = rtl ? left : left + 7;
        } else {
            x = left + Round((right - left - GetTextWidth(text)) / 2.0);
        }
        c.SetPenColor(Shell().BlackColor);
        // At the canvas's top a taller fallback line has no room to rise:
        // it starts above the edge, so its glyphs stand on the face's line
        // and clear of the header row.
        c.DrawText(x, -c.TextRise(text), text, true);
    }
}

void RedrawTitleLine()
{
    DrawTitleLine(false, false);
}

void RefreshTitleLineIfPopup()
{
    FrmMain* w = MainWindow();
    if (w == nullptr) {
        return;
    }
    const qint32 screen = Shell().CurrentScreenType;
    // Looks at lists that are still showing, so it has to be called before they are hidden;
    // afterwards it does nothing.
    const bool accountsOpen = screen == ScreenType::Payments && !w->LS[2]->isHidden();
    const bool listOpen = screen != ScreenType::Categories && !w->LS[0]->isHidden();
    if (accountsOpen || listOpen) {
        RedrawTitleLine();
    }
}

void TitleLineClick(int x)
{
    FrmMain* w = MainWindow();
    if (w == nullptr || !w->InputReady) {
        return;
    }
    const auto& b = g_title.TitleItemBounds;
    for (int n = 1; n <= 8; ++n) {
        const int left = b[std::size_t(n - 1)];
        const int right = b[std::size_t(n)];
        // Absent period slots carry -1 and are passed over, as is an item lying wholly left of the
        // canvas.
        if (right < 0 || (n > 6 && left < 0)) {
            continue;
        }
        // Both ends count, so a press on a shared bound goes to the lower item. The gap behind an
        // item also belongs to it here, though not when it is drawn.
        if (left <= x && x <= right) {
            // The press finds a slot and the popup needs the item, and the swap works in both
            // directions: slot 8 right to left opens the start month, item 6.
            ShowFilterPopup(PeriodSlot(n));
            return;
        }
    }
    // Reached when the press met no item: it closes open lists, and the line is redrawn just on
    // screens where an open selector had changed its width.
    const bool wasVisible = HidePopupLists();
    const qint32 screen = Shell().CurrentScreenType;
    const bool widens = screen == ScreenType::Actions || screen == ScreenType::MyFavorites ||
                        screen == ScreenType::FinanceValues || screen == ScreenType::Payments ||
                        screen == ShellScreen::Options || screen == ScreenType::InternetSync ||
                        (screen >= ShellScreen::Forecast && screen <= ShellScreen::CategoriesBar);
    if (wasVisible && widens) {
        RedrawTitleLine();
    }
}

// Meant to run once, after the handlers it wraps are in place. A second run would wrap the
// wrappers, and one press would then be handled twice.
void InstallTitleLineServices()
{
    ResetTitleLine();
    ResetCurrencyLine();
    ShellSeams& up = ShellServices();
    up.RedrawTitleLine = [] { RedrawTitleLine(); };
    up.DrawCurrencyLine = [](int y, bool withSync) { DrawCurrencyLine(y, withSync); };
    up.ForgetCurrencyLine = [] { ForgetCurrencyLine(); };
    up.ChosenRatesPair = [](qint32& currency1, qint32& currency2, qint32& rateSource) {
        currency1 = ListFilterValues().RateCurrencyIDs[0];
        currency2 = ListFilterValues().RateCurrencyIDs[1];
        rateSource = ListFilterValues().RatesSource;
    };
    // Sub-screens outside the valid range answer 0, which also keeps them from indexing the array.
    up.ChosenFinanceItem = [](int subMode) {
        return subMode >= 1 && subMode <= ProvidentFundYieldsSubScreen
                   ? ListFilterValues().FinanceItemIDs[std::size_t(subMode)]
                   : qint32(0);
    };
    up.CategoryFilter = [] { return ListFilterValues().CategoryFilter; };
    // The capture copies the present handler before the assignment replaces it, so the wrapper
    // calls the earlier one and not itself.
    up.ConnectMainCanvasInput = [connect = up.ConnectMainCanvasInput](OVCanvas& canvas) {
        connect(canvas);
        // The cast gives null for a canvas outside a FrmMain window; such a canvas gets the
        // earlier connections but no pane input.
        if (auto* window = qobject_cast<FrmMain*>(canvas.window())) {
            ConnectPaneInput(*window);
        }
    };
    ListSeams& lists = ListServices();
    // Recorded like the other presses the canvas hands on.
    lists.TitleLineClick = [recorded = lists.TitleLineClick](int x) {
        recorded(x);
        TitleLineClick(x);
    };
    lists.CurrencyLinePress = [recorded = lists.CurrencyLinePress](int x) {
        recorded(x);
        CurrencyLinePress(x);
    };
    lists.BuildFilterPopup = [recorded = lists.BuildFilterPopup] {
        recorded();
        BuildFilterPopup();
    };
}
