/*
 * Opens the popup lists that hang over the title line, sit above the currency line or rise from
 * the bottom bar. An entry function stores a popup code in the main window, the rows go into a
 * ListControl (LS(0), or LS(2) for the accounts of Payments), its top and height are set, and
 * ShowListAt puts the matching widget on screen. What a title-line item opens depends on the
 * current screen: FillSelector fills a list, shows a help tip or opens the date picker, and its
 * result tells ShowFilterPopup whether there is a list to place. The three popup widgets are
 * shared, so showing one hides the others.
 */
#include "lists/selector_popups.h"

#include "lists/currency_line.h"
#include "lists/date_selection.h"
#include "lists/list_seams.h"
#include "lists/row_selection.h"
#include "lists/title_line.h"
#include "lists/toolbar.h"

#include "datastore/category_tree.h"
#include "datastore/datastore_state.h"
#include "datastore/settings_state.h"
#include "datastore/settings_store.h"
#include "datastore/table_catalogue.h"
#include "datastore/table_modules.h"
#include "foundation/platform_helpers.h"
#include "foundation/rounding.h"
#include "foundation/text_measure.h"
#include "foundation/ui_state.h"
#include "language/language_state.h"
#include "language/language_tables.h"
#include "lookups/list_fillers.h"
#include "lookups/screen_records.h"
#include "platform/ui/list_control.h"
#include "shell/frm_main.h"
#include "shell/help_panels.h"
#include "shell/message_panel.h"
#include "shell/popup_rows.h"
#include "shell/screen_hints.h"
#include "shell/screen_switching.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"

#include <QListWidget>

#include <algorithm>

namespace {

// Item data of the row meaning "all" in the category and account lists. The Actions filter itself
// stores 0 for this, so 0 is turned into -9999 to select the row and back to 0 when the row is
// chosen.
constexpr qint32 kAllRow = -9999;
constexpr int kRateSourceType = 8;
// Item data of the extra row put after the data sets; it must stay clear of the numbers the sets
// themselves use.
constexpr qint32 kDataSetCommand = 99;
// The currency line's popups are cut at this height, the filter popup's
// list at the area's height between these two.
constexpr int kCurrencyPopupMaxHeight = 210;
// FitPopupListHeight holds the lower edge of a title-line list between these two limits.
constexpr int kLowestPopupLimit = 30;
constexpr int kHighestPopupLimit = 240;

qint32 Screen()
{
    return Shell().CurrentScreenType;
}

int Sub()
{
    return Shell().CurrentScreenSubType;
}

bool RightToLeft()
{
    return FoundationUi().RightToLeftLayout;
}

int DrawingWidth()
{
    return Shell().ScreenSize.width();
}

// Height of all rows plus one margin: 5 rows of 20 pixels with a margin of 4 give 104. Callers cut
// the result when it is too tall.
int RowsHeight(const platform::ListControl& list)
{
    return int(LayoutMetrics().ListTextHeight) * list.count() + int(LayoutMetrics().ListMargin);
}

// Shows LS(n) with its rows at the place its ListControl holds.
void ShowListAt(int n, int left, int width)
{
    FrmMain& w = *MainWindow();
    platform::ListControl& list = w.PopupList(n);
    SetPopupListDirection(n);
    w.ShowPopupRows(n);
    QListWidget& widget = *w.LS[std::size_t(n)];
    // Top and height are read from the ListControl, so every caller must have set both before this
    // point; only left and width come as arguments.
    widget.setGeometry(left, list.top(), width, list.height());
    widget.show();
    widget.raise();
}

// Needs the main window to exist. The widget numbered kept is left as it is, neither shown nor
// hidden.
void HideOtherPopupLists(int kept)
{
    FrmMain& w = *MainWindow();
    for (int n = 0; n < 3; ++n) {
        if (n != kept) {
            w.LS[std::size_t(n)]->hide();
        }
    }
}

// A list of language texts numbered from..999, current one selected.
void FillFromSection(qint32 section, qint32 current, qint32 from, bool clear)
{
    // With clear false, the rows already put into LS(0) stay, which lets callers place an "all"
    // row ahead of the texts.
    FillListFromResources(LS(0), section, current, clear, false, from, 999);
}

// The selector's list is empty: the title line loses the open selector and
// the user is told.
void TellEmptyList()
{
    RedrawTitleLine();
    QString title = GetMsgTitle();
    MyMsgGBox(GetResourceText(61, 110), 0, title, 0);
}

void FillCategoryChooser(qint32 selected)
{
    // GetCategoryOrParent picks the level to list: the children of the current category, or its
    // siblings when it has none.
    FillCategoriesList(false, LS(0), GetCategoryOrParent(), selected, true, true);
}

// The countries ordered by the program's collation through the sorted
// helper list, then copied into LS(0).
void FillSortedCountries(qint32 current)
{
    // ListSorted is one list shared by the whole program, also used for the funds in
    // title_choices.cpp, so its rows hold only until the next filling. Sorting is switched on
    // before the rows go in.
    platform::ListControl& sorted = DataStore().ListSorted;
    sorted.setSorted(true);
    FillCountriesList(sorted);
    LS(0).clear();
    CopyListItems(sorted, LS(0), current);
}

void HelpAndArrow(int n)
{
    ShowScreenHelpTip(n);
    ListServices().DrawChartTopArrow();
}

// True when the selector filled a list to place over item n (LS(0) unless
// listNumber says otherwise).
bool FillSelector(int n, int& listNumber)
{
    // Only Payments changes this, to 2; the other screens fill LS(0).
    listNumber = 0;
    ListFilters& f = ListFilterValues();
    const bool rtl = RightToLeft();
    // The country selector is mirrored with the layout: item 2 left to right, item 4 right to
    // left. The same rule decides in title_choices.cpp which value a choice sets, so the two must
    // change together.
    const int countryItem = rtl ? 4 : 2;
    switch (Screen()) {
    case ScreenType::Accounts:
    case ScreenType::Vendors:
    case ScreenType::Categories:
    case ScreenType::Persons:
    case ShellScreen::SystemStatus:
    case ShellScreen::SyncKeptOpen:
        if (n == 1) {
            ShowScreenHelpTip(n);
        }
        // False also means "handled without a list": after a help tip or the date picker
        // ShowFilterPopup just hides the popup lists.
        return false;
    case ScreenType::Actions:
        if (n == 5) {
            ShowScreenHelpTip(n);
        } else if (n == 4) {
            // A filter of 0 means all categories, so the "all" row is the one to select.
            FillCategoryChooser(f.CategoryFilter == 0 ? kAllRow : f.CategoryFilter);
            // The two flags mark item 2 and item 4 of the title line as open. The category is item
            // 4 here, but item 2 on the charts.
            DrawTitleLine(false, true);
            return true;
        }
        return false;
    case ScreenType::MyFavorites:
        if (n != 2) {
            return false;
        }
        DrawTitleLine(true, false);
        // Numbering starts at 1, so text 0 of the section is not offered.
        FillFromSection(189, ListPage().MyFavoritesSubScreen, 1, true);
        return true;
    case ScreenType::Balances:
        if (n == 5) {
            ShowScreenHelpTip(n);
        } else if (n == 3) {
            ShowDatePicker(DatePickerPurpose::BalancesDate, ListPage().BalanceDate);
        }
        return false;
    case ScreenType::FinanceValues: {
        const int sub = Sub();
        if (n == 1 || n == 3 || n == 5) {
            ShowScreenHelpTip(n);
            return false;
        }
        if (sub == 1 && (n == 2 || n == 4)) {
            DrawTitleLine(n == 2, n == 4);
            // RateCurrencyIDs[0] belongs to the first currency in reading order. Left to right,
            // item 2 gives index 0; right to left, item 2 gives index 1 and item 4 index 0.
            const bool first = (n == 2) != rtl;
            ReadCurrencies(LS(0), true, false, f.RateCurrencyIDs[first ? 0 : 1]);
            return true;
        }
        if ((sub == 4 || sub == 5) && n == 2) {
            DrawTitleLine(true, false);
            FillFinanceItemsList(sub, LS(0), true, false, f.FinanceItemIDs[std::size_t(sub)]);
            return true;
        }
        // These sub-screens have two selectors, a country and an item that depends on it; the item
        // list is filled for the country stored for the same sub-screen.
        if ((sub == 2 || sub == 3 || sub == 6) && (n == 2 || n == 4)) {
            DrawTitleLine(n == 2, n == 4);
            if (n == countryItem) {
                FillSortedCountries(f.FinanceCountry[std::size_t(sub)]);
                return true;
            }
            if (sub == 6) {
                FillYieldsGroupList();
            } else {
                FillFinanceDataList(sub, f.FinanceCountry[std::size_t(sub)], LS(0), true,
                                    f.FinanceItemIDs[std::size_t(sub)], false);
            }
            // The title line was already drawn with the selector open, so an empty list has to be
            // undone by TellEmptyList before giving up.
            if (LS(0).count() == 0) {
                TellEmptyList();
                return false;
            }
            return true;
        }
        return false;
    }
    case ScreenType::Payments:
        if (n == 3) {
            // The rows of LS(2) are not filled here, only the selection is moved to the current
            // account. Without rows, item 2 opens nothing.
            ShowScreenHelpTip(n);
        } else if (n == 2 && LS(2).count() > 0) {
            DrawTitleLine(true, false);
            LS(2).clearSelection();
            SelectListItemByData(LS(2), ListPage().PaymentsAccount);
            listNumber = 2;
            return true;
        }
        return false;
    case ShellScreen::Options:
        if (n == 3) {
            ShowScreenHelpTip(n);
        } else if (n == 2) {
            FrmMain& w = *MainWindow();
            DrawTitleLine(true, false);
            LS(0).clear();
            InsertTextItemAtTop(LS(0), 84, 0);
            // Selecting the current row while filling is no choice.
            const qint32 code = w.PopupListCode;
            w.PopupListCode = -1;
            FillFromSection(186, f.OptionGroup, 0, false);
            // Put back before the list is shown, so that a click is again taken as a choice for
            // item 2 (code 2002).
            w.PopupListCode = code;
            if (f.OptionGroup == 0) {
                LS(0).setSelected(0, true);
            }
            return true;
        }
        return false;
    case ScreenType::InternetSync:
        if (n == 3) {
            ShowScreenHelpTip(n);
        } else if (n == 2) {
            DrawTitleLine(true, false);
            LS(0).clear();
            // Both fixed rows go in at the top, so each setSelected(0, ...) speaks of the row just
            // added. Row 200 is inserted first and the "all" row then pushes it to second place;
            // swapping the two insertions would swap the rows.
            LS(0).insertItem(0, GetResourceText(200, 3), 200);
            LS(0).setSelected(0, f.SyncListFilter == 200);
            InsertTextItemAtTop(LS(0), 84, 0);
            LS(0).setSelected(0, f.SyncListFilter == 0);
            FillFromSection(189, f.SyncListFilter, 1, false);
            return true;
        }
        return false;
    case ShellScreen::YieldsComparison:
        if (n == 1 || n == 3 || n == 5) {
            ShowScreenHelpTip(n);
            return false;
        }
        if (n != 2 && n != 4) {
            return false;
        }
        DrawTitleLine(n == 2, n == 4);
        HideHelpArrowAndInstructions();
        if (n == countryItem) {
            FillSortedCountries(f.YieldsCountry);
            return true;
        }
        // Only country 4 has fund types to list. Any other country leaves the list empty and ends
        // in the message below.
        if (f.YieldsCountry == 4) {
            FillFromSection(166, f.YieldsFundType, 0, true);
        } else {
            LS(0).clear();
        }
        if (LS(0).count() == 0) {
            TellEmptyList();
            return false;
        }
        return true;
    case ShellScreen::Forecast:
        if (n == 3 || n == 7) {
            HelpAndArrow(n);
        } else if (n == 2) {
            DrawTitleLine(true, false);
            FillAccountsPicker(LS(0), true, true, 0);
            // Added before the selection is made, so that this row can be matched by its item data
            // like any account.
            LS(0).insertItem(0, Language().UITexts[84], kAllRow);
            SelectListItemByData(LS(0), f.AccountFilter);
            return true;
        }
        return false;
    case ShellScreen::CategoriesPie:
    case ShellScreen::PersonsPie:
    case ShellScreen::CategoriesBar:
        if (n == 3 || n == 7) {
            // The bar chart's tip comes with the arrow at the top of the chart, the pies' tip
            // without it.
            if (Screen() == ShellScreen::CategoriesBar) {
                HelpAndArrow(n);
            } else {
                ShowScreenHelpTip(n);
            }
        } else if (n == 2) {
            FillCategoryChooser(f.CategoryFilter);
            DrawTitleLine(true, false);
            return true;
        }
        return false;
    case ShellScreen::PersonsBar:
        if (n == 3 || n == 7) {
            HelpAndArrow(n);
        } else if (n == 2) {
            DrawTitleLine(true, false);
            LS(0).clear();
            AddListItem(LS(0), Language().UITexts[84], 0);
            return true;
        }
        return false;
    default:
        return false;
    }
}

// The currency line's popups: as wide as their rows (within the limits),
// cut at 210 pixels with room for the scroll bar, bottom on the line's.
void PlaceAboveCurrencyLine(int minWidth, bool fromLeft, int margin)
{
    platform::ListControl& list = LS(0);
    QList<QPair<QString, qint32>> items;
    for (const platform::ListRow& row : list.rows()) {
        items.append({row.text, row.itemData});
    }
    // The drawing width has the last word: texts 90 pixels wide with a minimum of 120 give 120,
    // but only 100 on a drawing area of 100.
    int width = std::min(std::max(FitPopupListWidth(items), minWidth), DrawingWidth());
    const int rowHeight = LayoutMetrics().ListTextHeight;
    int height = RowsHeight(list);
    bool cut = false;
    // Whole rows are taken off, so no row is cut in half: 15 rows of 20 with a margin of 4 make
    // 304, which falls to 204, or 10 rows. The test on rowHeight keeps a height of 0 from looping
    // forever.
    while (height > kCurrencyPopupMaxHeight && rowHeight > 0) {
        height -= rowHeight;
        cut = true;
    }
    if (cut) {
        width = std::min(width + 9, DrawingWidth());
    }
    list.setHeight(height);
    // The top is worked out from the final height, so the lower edge stays put however many rows
    // there are; it must therefore follow the cutting.
    list.setTop(CurrencyLine().CurrencyLineY + Shell().HeaderHeight + LayoutMetrics().RowMetrics[3] - height);
    // From the right, the margin is kept to the edge of the list area: a ListWidth of 400, a width
    // of 120 and a margin of 18 give a left of 262.
    const int left = fromLeft ? margin : Shell().ListWidth - width - margin;
    HideOtherPopupLists(0);
    if (list.count() > 0) {
        ShowListAt(0, left, width);
    }
}

}  // namespace

// The list over selector n of the title line, unless it has no rows.
void PlaceOverSelector(int listNumber, int n)
{
    HideOtherPopupLists(listNumber);
    platform::ListControl& list = LS(listNumber);
    if (list.count() == 0) {
        MainWindow()->LS[std::size_t(listNumber)]->hide();
        return;
    }
    const auto& b = TitleLine().TitleItemBounds;
    // Item n lies between bounds n - 1 and n, so n starts at 1 and the array needs an entry at n.
    const int left = b[std::size_t(n - 1)];
    // For bounds 100 and 250 the width is 140; the list then covers 107 to 247 left to right and
    // 100 to 240 right to left. A very narrow item still gets 5 pixels.
    const int width = std::max(b[std::size_t(n)] - left - 10, 5);
    // Set before FitPopupListHeight, which measures the room left below this top.
    list.setTop(Shell().HeaderHeight - 1);
    FitPopupListHeight(list);
    ShowListAt(listNumber, RightToLeft() ? left : left + 7, width);
}

// The code 2000 + n is stored before anything is filled, so that the choice can be traced back to
// item n. Items 6 and 8 are the start and end dates and open no list.
void ShowFilterPopup(int n)
{
    FrmMain* w = MainWindow();
    if (w == nullptr) {
        return;
    }
    w->PopupListCode = 2000 + n;
    if (n == 6 || n == 8) {
        const qint32 s = Screen();
        // On these screens item 2 may still be drawn as open from an earlier list, so the title
        // line is redrawn before the date is asked for.
        if (s == ScreenType::Payments || s == ShellScreen::Forecast || s == ShellScreen::CategoriesPie ||
            s == ShellScreen::CategoriesBar) {
            RedrawTitleLine();
        }
        if (n == 6) {
            ChooseStartDate(false);
        } else {
            ChooseEndDate(false);
        }
        return;
    }
    int listNumber = 0;
    if (!FillSelector(n, listNumber)) {
        HidePopupLists();
        return;
    }
    PlaceOverSelector(listNumber, n);
}

// Group 58 opens the display currencies and 46 the rate sources; any other group leaves the popup
// code and the lists untouched.
void ShowDisplayCurrencyList(int group)
{
    FrmMain* w = MainWindow();
    if (w == nullptr) {
        return;
    }
    if (group == 58) {
        w->PopupListCode = 3000;
        ReadCurrencies(LS(0), true, false, GetLineCurrencyID());
        AddCurrencyFilterItems(LS(0), GetLineCurrencyID());
    } else if (group == 46) {
        w->PopupListCode = 3001;
        FillFinanceDataList(kRateSourceType, Settings().CountryID, LS(0), true, ListFilterValues().RatesSource,
                            false);
        AddOtherItem(LS(0));
    } else {
        return;
    }
    // Opens at the left edge in a left-to-right layout. The data set list passes the opposite flag
    // and so opens at the other end of the line.
    PlaceAboveCurrencyLine(120, !RightToLeft(), 18);
}

void ShowDataSetList()
{
    FrmMain* w = MainWindow();
    if (w == nullptr) {
        return;
    }
    w->PopupListCode = 3002;
    // The sets are numbered from 1, so the second one is entry 2, not 1.
    const bool second = Settings().SecondSetActive[0];
    FillListFromResources(LS(0), 171, second ? 2 : 1, true, false, 1, 999);
    AddListItem(LS(0), GetResourceText(200, 20), kDataSetCommand);
    PlaceAboveCurrencyLine(100, RightToLeft(), 15);
}

void BuildFilterPopup()
{
    FrmMain* w = MainWindow();
    if (w == nullptr) {
        return;
    }
    LS(0).clear();
    SetPopupListDirection(0);
    // Starts from 0 on each building, so that a wide text from an earlier popup cannot widen this
    // one.
    Shell().PopupMaxTextWidth = 0;
    const bool actions = Screen() == ScreenType::Actions;
    if (actions) {
        ListServices().FillFieldListItems();
        // Kinds 1 to 7 become commands -91 to -97 and kind 9 becomes -99. Kind 8, which stands for
        // a field and has no fixed name, is left out. The negative numbers keep clear of -1 to -3
        // below.
        for (int kind = 1; kind <= 7; ++kind) {
            AddPopupCommandItem(GetFilterKindName(kind), -90 - kind);
        }
        AddPopupCommandItem(GetFilterKindName(9), -99);
    }
    AddPopupCommandItem(GetResourceText(211, 0), -1);
    AddPopupCommandItem(GetResourceText(211, 1), -2);
    AddPopupCommandItem(GetResourceText(211, 2), -3);
    PlacePopupListAboveBar();
    w->PopupListCode = 5000;
    // Starting values only: FitPopupWidth adjusts left and width to the texts before the list is
    // shown.
    int left = ToolbarButtonLeft(6);
    int width = actions ? 50 : 40;
    FitPopupWidth(left, width);
    HideOtherPopupLists(0);
    ShowListAt(0, left, width);
    // Switching the timer off and on starts its wait afresh, so a list opened while it was running
    // gets the full time.
    w->AFTimer2.SetEnabled(false);
    w->AFTimer2.SetEnabled(true);
}

void ShowScreenHelpTip(int n)
{
    // Done even when the screen has no help text, so a selector drawn as open is closed in either
    // case.
    RedrawTitleLine();
    qint32 group = 0;
    qint32 textId = 0;
    GetScreenHelpKeys(group, textId);
    if (textId == 0) {
        return;
    }
    FrmMain* w = MainWindow();
    if (w == nullptr) {
        return;
    }
    const auto& b = TitleLine().TitleItemBounds;
    // Halves go to the even number: bounds 100 and 249 give 174.5 and so 174, bounds 100 and 251
    // give 175.5 and so 176.
    const int middle = int(RoundHalfEven((b[std::size_t(n - 1)] + b[std::size_t(n)]) / 2.0));
    // The canvas position is added because the bounds count from the canvas edge, while the tip is
    // placed in the coordinates of the canvas's parent.
    const int x = w->MainCanvas->x() + middle;
    const int y = w->MainCanvas->y() + int(RoundHalfEven(LayoutMetrics().ListTop / 2.0));
    ShowTipPanel(GetResourceTextByID(textId), GetResourceText(72, group), x, y);
}

QString GetFilterKindName(int kind)
{
    return GetFilterKindName(kind, ListFilterValues().FilterColumnID);
}

QString GetFilterKindName(int kind, qint32 fieldId)
{
    switch (kind) {
    case 1:
        return GetResourceText(3, 9);
    case 2:
        return GetResourceText(3, 19);
    case 3:
        return GetResourceText(3, 20);
    case 4:
        return GetResourceText(3, 10);
    case 5:
        return GetResourceText(3, 32);
    case 6:
        return GetResourceText(1, 6);
    case 7:
        return GetResourceText(3, 152);
    case 9:
        return GetResourceText(201, 7);
    case 8: {
        // Fields 1 to 999 are named by the language texts and those from 10000 by ReadDefaultStr;
        // 0, negative numbers and 1000 to 9999 have an empty name.
        if (fieldId > 0 && fieldId < 1000) {
            return GetResourceText(165, fieldId);
        }
        if (fieldId >= 10000) {
            return ReadDefaultStr(fieldId, 1);
        }
        return QString();
    }
    default:
        return QString();
    }
}

// Gives the category whose children the chooser lists. A category without children would give an
// empty list, so its father is returned and the category appears among its siblings.
qint32 GetCategoryOrParent()
{
    const qint32 id = ListFilterValues().CategoryFilter;
    if (HaveSons(TableNumber::Categories, id, false, false)) {
        return id;
    }
    return FindCategoryFather(id);
}

// The list's top must be set first. The screen height is held to 30 to 240 and used as the lowest
// edge: on a height of 200, a list at top 25 that needs 304 gets 175. Unlike the currency line's
// lists, it may end in the middle of a row.
void FitPopupListHeight(platform::ListControl& list)
{
    const int area = Shell().ScreenSize.height();
    const int limit = area < kLowestPopupLimit ? kLowestPopupLimit : (area > kHighestPopupLimit - 1 ? kHighestPopupLimit : area);
    int height = RowsHeight(list);
    if (list.top() + height > limit) {
        height = limit - list.top();
    }
    list.setHeight(height);
}

// Leaves LS(0) empty for any country but 4; FillSelector tests for that and tells the user.
void FillYieldsGroupList()
{
    const qint32 country = ListFilterValues().FinanceCountry[std::size_t(ProvidentFundYieldsSubScreen)];
    if (country == 4) {
        FillFromSection(166, country, 0, true);
    } else {
        LS(0).clear();
    }
}
