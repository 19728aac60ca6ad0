/*
 * Builds and shows the popup of commands that fit the current screen, and looks after the list of
 * series compared in the graph. ShowContextPopup empties the list, lets AddScreenRows fill it by
 * screen type, and then either places it above the bottom bar or, when no row was added, opens the
 * options instead. On the finance values screen the rows depend on the chosen filters and on
 * FindGraphSeries, whose result is a position counted from 1, with 0 for not found;
 * RemoveGraphSeries takes the same kind of position.
 */
#include "detail/context_popup.h"

#include "analysis/analysis_state.h"

#include "detail/detail_new_command.h"
#include "detail/detail_seams.h"
#include "detail/detail_state.h"
#include "detail/list_item_chosen.h"

#include "language/fonts_state.h"
#include "language/language_state.h"
#include "language/language_tables.h"
#include "language/text_direction.h"
#include "shell/canvas_accessors.h"
#include "shell/frm_main.h"
#include "shell/list_drawing.h"
#include "shell/popup_rows.h"
#include "shell/settings_screens.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"

#include <QWidget>

#include <algorithm>

namespace {

constexpr int kRatesSubScreen = 1;
constexpr int kPopupWidth = 75;
constexpr int kWidePopupWidth = 80;
constexpr qint32 kComparedCountry = 4;
constexpr int kCommandButton = 5;

int SubScreen()
{
    return Shell().CurrentScreenSubType;
}

// Looser than HasFinanceSeriesChosen: any nonzero ID will do, and the two currencies may be equal.
// Currencies 3 and 3 pass here but not there.
bool ShownSeriesChosenForErase()
{
    const ListFilters& f = ListFilterValues();
    const int sub = SubScreen();
    if (sub == kRatesSubScreen) {
        return f.RateCurrencyIDs[0] != 0 && f.RateCurrencyIDs[1] != 0;
    }
    return sub >= 2 && sub <= 5 && f.FinanceItemIDs[std::size_t(sub)] != 0;
}

ComparisonSeriesListRecord& SeriesList()
{
    return AnalysisState().ComparisonSeriesList;
}

// The rows follow from three facts: how many series the list holds, whether the shown one is among
// them, and whether the detail window is visible. An empty list leaves at most the row for a
// chosen series. With four entries the list is full, so a shown series that is not in it gets
// neither the -2 nor the -3 row.
void AddGraphCommands()
{
    const ComparisonSeriesListRecord& g = SeriesList();
    const bool detailShown = CheckDetailWindowVisible();
    if (g.Count > 0 && !detailShown) {
        AddPopupTextItem(176, 5, -5);
    }
    if (HasFinanceSeriesChosen()) {
        AddPopupTextItem(176, 1, -1);
    }
    if (g.Count > 0) {
        const int found = FindGraphSeries();
        if (g.Count < 4 && found == 0) {
            AddPopupTextItem(176, 2, -2);
        }
        if (found != 0) {
            AddPopupTextItem(176, 3, -3);
        }
        if (detailShown) {
            AddPopupTextItem(176, 4, -4);
        }
    }
}

// Rows appear in the order of the calls. A case that adds nothing, such as favorites of a kind
// other than 1 or 8, leaves the list empty, and ShowContextPopup relies on that to open the
// options.
void AddScreenRows(qint32 screen)
{
    const ListFilters& f = ListFilterValues();
    switch (screen) {
    case ScreenType::Accounts:
    case ScreenType::Vendors:
    case ScreenType::Categories:
    case ScreenType::Persons:
        AddPopupTextItem(61, 305, -10);
        AddPopupTextItem(61, 333, -12);
        break;
    case ScreenType::Actions:
        AddPopupTextItem(3, 31, -1);
        for (qint32 command : {85, 70, 42, 97}) {
            AddMenuCommandItem(command);
        }
        AddPopupTextItem(61, 305, -10);
        AddPopupTextItem(61, 315, -11);
        AddPopupTextItem(61, 333, -12);
        break;
    case ScreenType::MyFavorites: {
        const quint8 kind = DetailServices().FavoritesKind();
        if (kind == 1) {
            AddMenuCommandItem(8);
        } else if (kind == 8) {
            AddMenuCommandItem(37);
        }
        break;
    }
    case ScreenType::FinanceValues:
        AddGraphCommands();
        AddMenuCommandItem(58);
        if (SubScreen() == kRatesSubScreen) {
            AddMenuCommandItem(37);
        }
        if (ShownSeriesChosenForErase()) {
            AddPopupTextItem(61, 331, -15);
        }
        break;
    case ScreenType::Payments:
        for (qint32 command : {1, 2, 73, 87, 88}) {
            AddMenuCommandItem(command);
        }
        break;
    case ShellScreen::Options:
        AddMenuCommandItem(89);
        break;
    case ShellScreen::YieldsComparison: {
        // For a country other than kComparedCountry only the row with code -2 is added.
        const bool compared = f.YieldsCountry == kComparedCountry;
        if (compared) {
            AddPopupCommandItem(ReverseIfRTL(GetResourceText(61, 229)), -4);
            AddPopupTextItem(61, 327, -5);
            AddPopupTextItem(61, 270, -1);
        }
        AddPopupTextItem(61, 271, -2);
        if (compared && (f.YieldsFundType == 1 || f.YieldsFundType == 2)) {
            AddPopupTextItem(61, 291, -3);
        }
        // Not a row but a change to the window itself: asking for the popup on this screen hides
        // the instructions, whichever country is chosen.
        if (FrmMain* w = MainWindow()) {
            w->InstructionsCanvas->hide();
        }
        break;
    }
    default:
        break;
    }
}

}  // namespace

bool CheckDetailWindowVisible()
{
    return IsDetailedCanvasVisible();
}

bool HasFinanceSeriesChosen()
{
    const ListFilters& f = ListFilterValues();
    const int sub = SubScreen();
    // A rate needs two different currencies, so a pair such as 3 and 3 is no series.
    if (sub == kRatesSubScreen) {
        return f.RateCurrencyIDs[0] > 0 && f.RateCurrencyIDs[1] > 0 && f.RateCurrencyIDs[0] != f.RateCurrencyIDs[1];
    }
    // The range is tested before the index is used, as the sub-screen number comes from shared
    // state and may lie outside the array.
    return sub > 0 && sub < int(f.FinanceItemIDs.size()) && f.FinanceItemIDs[std::size_t(sub)] > 0;
}

int FindGraphSeries()
{
    const ListFilters& f = ListFilterValues();
    const int sub = SubScreen();
    const ComparisonSeriesListRecord& list = SeriesList();
    int found = 0;
    // Bounded by the array as well as by Count, so a Count larger than the array does not read
    // past its end.
    for (int n = 1; n <= list.Count && n <= int(list.Entries.size()); ++n) {
        const ComparisonSeries& e = list.Entries[std::size_t(n - 1)];
        // An index and a stock may share an ID: the kind tells them apart.
        if (e.DataType != sub) {
            continue;
        }
        // For rates the order of the pair and the source count too: 3 against 5 does not match an
        // entry for 5 against 3.
        const bool same = sub == kRatesSubScreen
                              ? e.Id1 == f.RateCurrencyIDs[0] && e.Id2 == f.RateCurrencyIDs[1] &&
                                    e.Id3 == f.RatesSource
                              : sub > 0 && sub < int(f.FinanceItemIDs.size()) &&
                                    e.Id1 == f.FinanceItemIDs[std::size_t(sub)];
        // The search goes on after a match, so of equal entries the last one is returned.
        if (same) {
            found = n;
        }
    }
    return found;
}

void RemoveGraphSeries(int n)
{
    ComparisonSeriesListRecord& list = SeriesList();
    const int count = std::min<int>(list.Count, int(list.Entries.size()));
    // A position outside the list is ignored, so passing on a 0 from FindGraphSeries changes
    // nothing. It also means count is at least 1 below.
    if (n < 1 || n > count) {
        return;
    }
    // Closes the gap so the entries stay contiguous. Removing 2 of 4 moves the third and fourth
    // down one place; the last slot, now a duplicate, is then cleared and Count becomes 3.
    for (int k = n; k < count; ++k) {
        list.Entries[std::size_t(k - 1)] = list.Entries[std::size_t(k)];
    }
    list.Entries[std::size_t(count - 1)] = ComparisonSeries{};
    list.Count = quint8(count - 1);
}

void ShowContextPopup()
{
    FrmMain* w = MainWindow();
    if (w == nullptr) {
        return;
    }
    // Cleared before rows are added, so that nothing measured for an earlier popup carries over.
    Shell().PopupMaxTextWidth = 0;
    w->PopupList(0).clear();
    SetPopupListDirection(0);
    const qint32 screen = Shell().CurrentScreenType;
    AddScreenRows(screen);
    // Has to be tested before the options row is added below, or the list would never be empty
    // here.
    if (w->PopupList(0).count() == 0) {
        // A screen without commands of its own offers the options.
        OptionsClick();
        ShellServices().SetToolbarButtonState(kCommandButton, 0);
        return;
    }
    // The options screen gets no row leading to itself.
    if (screen != ShellScreen::Options) {
        AddPopupTextItem(61, 171, kOptionsCommandRow);
    }
    PlacePopupListAboveBar();
    DetailState().DetailFocus[0] = qint16(PopupCode::ScreenCommands);
    w->PopupListCode = PopupCode::ScreenCommands;
    int left = BottomBarButtonLeft(kCommandButton);
    int width = IsScriptFontMingLiU() ? kWidePopupWidth : kPopupWidth;
    FitPopupWidth(left, width);
    ShowPopupListAt(left, width);
    RestartPopupTimer();
}
