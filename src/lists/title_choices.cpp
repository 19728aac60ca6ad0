/*
 * Carries out a choice made in a popup list: stores the chosen id in the filters of the current
 * screen, puts the list away and redraws what depends on it. TitleSelectorChosen branches on the
 * screen, and CurrencyLineChosen on the popup code before it hands over to
 * RedrawAfterCurrencyLine. Some choices only lead on to another list: a category with children, a
 * fund group or a "more" row refills the same popup, which stays open for the next choice. Values
 * are stored before the redraw, because the drawing code reads them from the shared state.
 */
#include "lists/title_choices.h"

#include "analysis/analysis_state.h"
#include "lists/canvas_mouse.h"
#include "lists/currency_line.h"
#include "lists/draw_loop.h"
#include "lists/draw_support.h"
#include "lists/list_seams.h"
#include "lists/lists_state.h"
#include "lists/selector_popups.h"
#include "lists/title_line.h"

#include "datastore/category_tree.h"
#include "datastore/datastore_state.h"
#include "datastore/settings_state.h"
#include "datastore/table_modules.h"
#include "foundation/error_report.h"
#include "foundation/platform_helpers.h"
#include "foundation/site_address.h"
#include "foundation/ui_state.h"
#include "language/language_state.h"
#include "lookups/fund_tables.h"
#include "lookups/list_fillers.h"
#include "lookups/lookups_state.h"
#include "platform/ui/list_control.h"
#include "platform/ui/messagebox.h"
#include "shell/frm_main.h"
#include "shell/popup_rows.h"
#include "shell/screen_switching.h"
#include "shell/settings_screens.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"

#include <QListWidget>

namespace {

// The same value selector_popups.cpp gives its "all" rows; the two must agree.
constexpr qint32 kAllRow = -9999;
constexpr qint32 kMoreRow = -100;
// In the provident fund list, ids up to 100 are groups and higher ids are funds, so one list can
// serve both steps.
constexpr qint32 kLastFundGroup = 100;
constexpr int kRatesSubScreen = 1;
constexpr int kRateSourceType = 8;
constexpr qint32 kDisplayCurrencyCode = 3000;
constexpr qint32 kRateSourceCode = 3001;
constexpr qint32 kDataSetCode = 3002;

qint32 Screen()
{
    return Shell().CurrentScreenType;
}

bool RightToLeft()
{
    return FoundationUi().RightToLeftLayout;
}

void Hide(int n)
{
    MainWindow()->LS[std::size_t(n)]->hide();
}

// The first selected row counts; -1 when none is selected.
int ChosenRow(const platform::ListControl& list)
{
    for (int i = 0; i < list.count(); ++i) {
        if (list.isSelected(i)) {
            return i;
        }
    }
    return -1;
}

// The left selector of a pair (item 2) is the first one left to right; the
// layout mirrors it right to left.
bool IsFirstOfPair(int n)
{
    // Left to right, item 2 is the first and item 4 the second; right to left, item 4 is the
    // first.
    return (n == 2) != RightToLeft();
}

// The category chooser of Actions and the category charts. A category with
// children leads one level down (the "<--" row one level up) and the list
// stays open; a category without children, or a parent's own row, is the
// filter, and the screen is drawn again.
void CategoryChosen(int n, int listIndex, qint32 id)
{
    ListFilters& f = ListFilterValues();
    platform::ListControl& list = LS(listIndex);
    // The "all" row is no category, so it skips the navigation and simply clears the filter.
    if (id == kAllRow) {
        f.CategoryFilter = 0;
    } else {
        qint32 clicked = id;
        QString name;
        bool staysOpen = false;
        qint32 parent = 0;
        qint32 level = 0;
        // Reports through its last arguments whether the list stays open and which parent's
        // children come next.
        NavigateCategoryList(list, ChosenRow(list), clicked, f.CategoryFilter, name, staysOpen, parent, level);
        if (staysOpen) {
            // A category without children lists nothing: it is the choice.
            list.clear();
            FillCategoriesList(false, list, parent, f.CategoryFilter, true, true);
            if (list.count() > 0) {
                // Placed again because the new level may have another number of rows, and the
                // timer starts over so the user has the full time to choose there. Returning here
                // leaves the screen undrawn until a final choice is made.
                PlaceOverSelector(listIndex, n);
                RestartPopupTimer();
                return;
            }
        }
    }
    Hide(listIndex);
    switch (Screen()) {
    case ScreenType::Actions:
        ShowScreen();
        break;
    default:
        // The category charts share one drawing call and are told apart by the screen type.
        ShellServices().ShowChartScreen(Screen());
        break;
    }
}

// The provident funds of a fund group, listed in place of the groups; the
// choice is unchanged when the group has none.
void FundGroupChosen(int n, int listIndex, qint32 group)
{
    // The funds are ordered in the program's shared sorted list and then copied over the groups,
    // with the current fund as the one to select.
    platform::ListControl& sorted = DataStore().ListSorted;
    sorted.setSorted(true);
    FillKupotGemelCombo(sorted, true, group);
    platform::ListControl& list = LS(listIndex);
    list.clear();
    CopyListItems(sorted, list, ListFilterValues().FinanceItemIDs[std::size_t(ProvidentFundYieldsSubScreen)]);
    // The caller has already hidden the list, so after the message only the title line needs to
    // lose its open selector.
    if (list.count() == 0) {
        RedrawTitleLine();
        platform::MsgBox(kKupotGemelFileName + QStringLiteral(".pdb ") +
                             QStringLiteral("not found. You can download it from ") + FinanceDataPageAddress(),
                         platform::MbOk, kProgramName);
        return;
    }
    PlaceOverSelector(listIndex, n);
}

void FinanceChoiceMade(int n, int listIndex, qint32 id)
{
    ListFilters& f = ListFilterValues();
    const int sub = Shell().CurrentScreenSubType;
    platform::ListControl& list = LS(listIndex);
    // Hidden for every sub-screen; when a fund group was chosen, FundGroupChosen shows the list
    // again with the funds.
    Hide(listIndex);
    if (sub == kRatesSubScreen) {
        RemoveNegativeItems(list);
        f.RateCurrencyIDs[IsFirstOfPair(n) ? 0 : 1] = id;
    } else if (sub == 4 || sub == 5) {
        f.FinanceItemIDs[std::size_t(sub)] = id;
    } else if (sub == 2 || sub == 3 || sub == ProvidentFundYieldsSubScreen) {
        const bool countrySelector = IsFirstOfPair(n);
        if (countrySelector) {
            f.FinanceCountry[std::size_t(sub)] = id;
            // The stored item belongs to the old country, so it is dropped together with it.
            f.FinanceItemIDs[std::size_t(sub)] = 0;
        } else if (sub == ProvidentFundYieldsSubScreen && id <= kLastFundGroup) {
            FundGroupChosen(n, listIndex, id);
            return;
        } else {
            f.FinanceItemIDs[std::size_t(sub)] = id;
        }
    }
    ShowScreen();
}

}  // namespace

// Does nothing without a main window or for a list number outside 0 to 2, since listIndex is used
// directly to reach the list and its widget.
void TitleSelectorChosen(int n, int listIndex, qint32 id)
{
    FrmMain* w = MainWindow();
    if (w == nullptr || listIndex < 0 || listIndex > 2) {
        return;
    }
    ListFilters& f = ListFilterValues();
    platform::ListControl& list = LS(listIndex);
    switch (Screen()) {
    case ScreenType::Actions:
    case ShellScreen::CategoriesPie:
    case ShellScreen::PersonsPie:
    case ShellScreen::CategoriesBar:
        CategoryChosen(n, listIndex, id);
        return;
    case ScreenType::MyFavorites:
        Hide(listIndex);
        ListPage().MyFavoritesSubScreen = quint8(id);
        ShowScreen();
        return;
    case ScreenType::FinanceValues:
        FinanceChoiceMade(n, listIndex, id);
        return;
    case ShellScreen::Options:
        Hide(listIndex);
        f.OptionGroup = id;
        InitScreenBottomBar();
        DrawSettingsScreen(true);
        return;
    case ScreenType::InternetSync:
        Hide(listIndex);
        f.SyncListFilter = id;
        ShowScreen();
        return;
    case ShellScreen::YieldsComparison:
        // Hidden too, though the chart alone is drawn: nothing else would
        // take the list away before its timer.
        Hide(listIndex);
        // A new country also clears the fund type, which was picked from the old country's list.
        if (IsFirstOfPair(n)) {
            f.YieldsCountry = id;
            f.YieldsFundType = 0;
            ShellServices().DrawYieldsComparison();
        } else {
            f.YieldsFundType = id;
            ShellServices().DrawYieldsComparison();
            // Set after the drawing, so the chart just drawn still saw the earlier value.
            AnalysisState().FundTypeChosen = true;
        }
        return;
    case ShellScreen::Forecast:
        // The filter must be in place before DrawForecast runs further down.
        ListServices().SetAccountFilter(id);
        Hide(listIndex);
        RedrawTitleLine();
        ShellServices().DrawForecast();
        RemoveNegativeItems(list);
        return;
    case ShellScreen::PersonsBar:
        RemoveNegativeItems(list);
        Hide(listIndex);
        // Negative ids and 0 all mean no person filter.
        f.PersonFilter = id < 1 ? 0 : id;
        ShellServices().ShowPersonsBar();
        return;
    default:
        break;
    }
    RemoveNegativeItems(list);
    Hide(listIndex);
    // Of the screens without a case above, only Payments acts on the choice; on the rest the list
    // is just put away.
    if (Screen() == ScreenType::Payments) {
        ListServices().SetAccountFilter(id);
        // The currency is looked up by PaymentsAccount rather than by id, so the account filter
        // has to be set first.
        ListsState().PaymentsDisplayCurrencyID = FindAccountCurrency(ListPage().PaymentsAccount);
        // The held payment belongs to the account just left, so it is let go before the new list
        // is shown.
        ListPage().HeldPaymentRecord = 0;
        ListPage().HeldPaymentStatus = 0;
        ShowScreen();
        RedrawTitleLine();
    }
}

// Acts on codes 3000 and 3001 only; any other code returns with nothing stored or redrawn.
void CurrencyLineChosen(qint32 code, int listIndex, qint32 id)
{
    FrmMain* w = MainWindow();
    if (w == nullptr || listIndex < 0 || listIndex > 2) {
        return;
    }
    if (code == kDisplayCurrencyCode) {
        if (id == kMoreRow) {
            // The user adds currencies on MyFavorites' first kind.
            w->InputReady = true;
            ListPage().MyFavoritesSubScreen = 1;
            RunMenuItem("MyFavorites");
            return;
        }
        ListServices().SetDisplayCurrency(id);
    } else if (code == kRateSourceCode) {
        if (id == kMoreRow) {
            // The refill differs from the first opening only in its last argument, now true. The
            // popup code is unchanged, so the next click comes back here with a real source.
            platform::ListControl& list = LS(listIndex);
            FillFinanceDataList(kRateSourceType, Settings().CountryID, list, true, ListFilterValues().RatesSource,
                                true);
            w->ShowPopupRows(listIndex);
            QListWidget& widget = *w->LS[std::size_t(listIndex)];
            // The list was hidden when the row was clicked, so it has to be shown and enabled
            // again.
            widget.show();
            widget.setEnabled(true);
            return;
        }
        ListFilterValues().RatesSource = id;
    } else {
        return;
    }
    RedrawAfterCurrencyLine(code);
}

// Redraws the currency line first and then only what the current screen needs.
void RedrawAfterCurrencyLine(qint32 code)
{
    if (MainWindow() == nullptr) {
        return;
    }
    // The sync box shares the band, so it is painted again with the line.
    DrawCurrencyLine(CurrencyLine().CurrencyLineY, true);
    switch (Screen()) {
    case ShellScreen::Forecast:
        ShellServices().DrawForecast();
        return;
    case ShellScreen::CategoriesPie:
    case ShellScreen::PersonsPie:
        ShellServices().ShowChartScreen(Screen());
        return;
    case ShellScreen::CategoriesBar:
    case ShellScreen::PersonsBar:
        ListServices().DrawMonthlyBars();
        return;
    case ScreenType::FinanceValues:
        ShowScreen();
        return;
    case ScreenType::Payments:
        // Balances kept from before the choice are dropped first, so that ShowScreen does not
        // build on them.
        ForgetKnownBalance(false);
        ListsState().RunningBalanceSet = false;
        ShowScreen();
        return;
    default:
        break;
    }
    // The category report is run again as a whole, and so is Actions after a change of data set.
    // Actions after a currency choice, like the remaining screens, only refreshes its list.
    if (Screen() == ScreenType::Categories && Shell().CurrentScreenSubType == 2) {
        RunMenuItem("ReportByCategories");
    } else if (Screen() == ScreenType::Actions && code == kDataSetCode) {
        RunMenuItem("Actions");
    } else {
        RefreshList(1, 1);
    }
}

void ShowSelectedAccountPayments()
{
    // Must come first: the account below is read from the shared record buffer this call reloads.
    ShellServices().ReloadSelectedRecord();
    // A reference into that buffer, not a copy, so both values are taken from it before the menu
    // command opens another screen.
    const AccountRecord& account = Lookups().ScreenRecordBuffer.Account;
    ListServices().SetAccountFilter(account.AccountID);
    ListsState().PaymentsDisplayCurrencyID = account.CurrencyID;
    RunMenuItem("Payments");
}
