/*
 * Connects the main window's menu items to their actions, resets the list filters and erases the
 * user's data. Most actions store a screen type, and often a sub-mode, in the shared shell state
 * and then call ShowScreen, which takes no arguments. Erasing has two stages: the menu item only
 * puts the question, and EraseAllData does the deleting. Tables are opened, emptied and closed one
 * at a time through handles kept in shared state.
 */
#include "shell/menu_handlers.h"

#include "shell/backup_restore.h"
#include "shell/canvas_accessors.h"
#include "shell/data_folders.h"
#include "shell/frm_main.h"
#include "shell/help_panels.h"
#include "shell/message_panel.h"
#include "shell/screen_hints.h"
#include "shell/screen_switching.h"
#include "shell/settings_screens.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"
#include "shell/window_frame.h"

#include "datastore/category_tree.h"
#include "datastore/data_verification.h"
#include "datastore/datastore_seams.h"
#include "datastore/datastore_state.h"
#include "datastore/settings_state.h"
#include "datastore/settings_store.h"
#include "datastore/sync_schedule.h"
#include "datastore/table_access.h"
#include "datastore/table_catalogue.h"
#include "datastore/table_modules.h"
#include "foundation/clock.h"
#include "language/language_state.h"
#include "language/language_tables.h"
#include "lookups/list_fillers.h"
#include "lookups/lookups_state.h"
#include "lookups/personal_fields.h"
#include "money/money_state.h"
#include "money/rates.h"
#include "platform/tablestore/tablestore.h"

#include <QAction>
#include <QListWidget>
#include <QScrollBar>

#include <cmath>
#include <functional>
#include <utility>
#include <vector>

namespace db = AFCoreDatabase;

namespace {

// The setting of the account chosen at start (0 none).
constexpr qint32 kDefaultAccountSetting = 2;
// The wizard kind of the category sets.
constexpr int kCategorySetWizard = 19;

// Type and sub-mode are stored before ShowScreen, which is given neither of them directly.
void ShowListScreen(qint32 screen, quint8 subMode)
{
    ShellState& s = Shell();
    s.CurrentScreenType = screen;
    s.CurrentScreenSubType = subMode;
    ShowScreen();
}

// These screens have no sub-modes: the one shown before stays as it was.
void ShowListScreen(qint32 screen)
{
    Shell().CurrentScreenType = screen;
    ShowScreen();
}

void ActionsClick()
{
    // Entry 1 overwrites entry 0 before the screen is shown, so whatever entry 0 held is lost. The
    // text filter is dropped too, and the screen opens in sub-mode 2.
    std::array<bool, 2>& sets = Settings().SecondSetActive;
    sets[0] = sets[1];
    ListFilterValues().ActionsTextFilterKind = 0;
    ShowListScreen(ScreenType::Actions, 2);
}

namespace {

// Compares the data stored with each item, not its caption; an empty list gives false.
bool HasItem(const platform::ListControl& list, qint32 itemData)
{
    for (int i = 0; i < list.count(); ++i) {
        if (list.itemData(i) == itemData) {
            return true;
        }
    }
    return false;
}

}  // namespace

void PaymentsClick()
{
    ListPageState& page = ListPage();
    ListFilters& filters = ListFilterValues();
    Shell().CurrentScreenType = ScreenType::Payments;
    // The held payment is forgotten each time the screen is opened from the menu.
    page.HeldPaymentRecord = 0;
    page.HeldPaymentStatus = 0;
    const platform::ListControl& accounts = MainWindow()->PopupList(2);
    // When the picker offers a single account, that account becomes the Payments account and the
    // filter goes to 0. Otherwise a negative filter may give way to the account shown before: with
    // accounts 3 and 7 in the picker, PaymentsAccount 7 and filter -9999, the filter becomes 7.
    // After ResetListFilters PaymentsAccount is 0, so that branch leaves the filter alone.
    if (filters.AccountFilter != 0 && accounts.count() == 1) {
        page.PaymentsAccount = accounts.itemData(0);
        filters.AccountFilter = 0;
        page.PaymentsCurrency = FindAccountCurrency(page.PaymentsAccount);
    } else if (filters.AccountFilter < 0 && page.PaymentsAccount > 0 && HasItem(accounts, page.PaymentsAccount)) {
        // Another screen widened the shared filter by itself (the forecast
        // leaves a card out): Payments goes on with the account it showed,
        // and its title names it again.
        filters.AccountFilter = page.PaymentsAccount;
    }
    // Catches an account whose currency was not set above; a currency already known is kept.
    if (page.PaymentsCurrency == 0 && page.PaymentsAccount > 0) {
        page.PaymentsCurrency = FindAccountCurrency(page.PaymentsAccount);
    }
    ShowScreen();
    ShellServices().RedrawTitleLine();
}

// The report by categories (2) or the budget status (3), computed for the
// analysis period before the screen is shown.
void ShowCategoriesReport(quint8 subMode)
{
    DataStoreServices().ShowWaitLabel(QString());
    ShellState& s = Shell();
    s.CurrentScreenType = ScreenType::Categories;
    s.CurrentScreenSubType = subMode;
    ShellServices().DrawCategoriesReport(Settings().AnalysisPeriodStart, Settings().AnalysisPeriodEnd);
    // The budget maxima are read again before ShowScreen, so the status screen starts from the
    // present category records.
    if (subMode == 3) {
        ScanBudgetScale();
    }
    ShowScreen();
    DataStoreServices().HideWaitLabel();
}

// This screen does not go through ShowScreen, so the popup lists are hidden and the toolbar button
// is set here before the comparison is drawn.
void CompareYieldsClick()
{
    ShellState& s = Shell();
    s.CurrentScreenType = ShellScreen::YieldsComparison;
    s.CurrentScreenSubType = 1;
    HidePopupLists();
    HidePopupList();
    ShellServices().SetToolbarButtonState(5, 0);
    ShellServices().DrawYieldsComparison();
}

// The list area painted again under the current filters.
void RedrawListUnderFilters()
{
    ShellSeams& up = ShellServices();
    ClearListArea();
    up.RedrawTitleLine();
    // The list is refreshed between this call and CloseActionsForScreen. Both outcomes below reach
    // the closing call, and an early return added between them would skip it.
    OpenActionsForScreen();
    const LayoutMetricsState& m = LayoutMetrics();
    // The currency line sits in the strip of height RowMetrics[3] at the bottom of the list area,
    // which ComputeMaxRecInPage leaves out when it counts the rows.
    up.DrawCurrencyLine(m.ListBottom - m.RowMetrics[3], true);
    if (!ShowEmptyScreenHints()) {
        up.RefreshList(0, 1);
        ShowNextStepHint();
    }
    CloseActionsForScreen();
}

void ClearFiltersClick()
{
    // The filters are reset whatever the screen, even for those that return below without being
    // painted again.
    ResetListFilters();
    ShellSeams& up = ShellServices();
    const qint32 screen = Shell().CurrentScreenType;
    switch (screen) {
    case ScreenType::Accounts:
    case ScreenType::Vendors:
    case ScreenType::Categories:
    case ScreenType::Persons:
    case ShellScreen::WizardPage:
        return;
    case ShellScreen::Options:
    case ShellScreen::SystemStatus:
        InitScreenBottomBar();
        DrawSettingsScreen(true);
        return;
    case ShellScreen::Forecast:
        up.RedrawTitleLine();
        up.DrawForecast();
        return;
    case ShellScreen::CategoriesPie:
    case ShellScreen::PersonsPie:
    case ShellScreen::CategoriesBar:
        up.ShowChartScreen(screen);
        return;
    case ShellScreen::PersonsBar:
        up.ShowPersonsBar();
        return;
    // A screen not named above is treated as a list and repainted in place, without ShowScreen.
    default:
        RedrawListUnderFilters();
        return;
    }
}

void EraseAllClick()
{
    // Nothing is deleted here. The pending action is stored before the question is put, so that
    // the answer can be matched to it.
    MessagePanel().PendingMsgAction = QStringLiteral("EA");
    QString title = GetResourceText(61, 23);
    // The question names what goes: the common delete question reads as
    // if one record were meant.
    MyMsgGBox(GetResourceText(61, 804), 4, title, 0);
}

// Ends through the window's close, so the tables are closed and their
// journals folded in before the program goes.
void ExitClick()
{
    if (FrmMain* w = MainWindow()) {
        w->close();
    }
}

// Deletes every record of the table the open procedure put under handle,
// then closes it; a table that does not open is left alone.
void EmptyTable(bool opened, const db::Handle& handle, const std::function<void()>& close)
{
    if (!opened) {
        return;
    }
    // The handle comes in by reference because callers open the table in the same argument list.
    // It is read only here, after the open call has set it; passed by value, it could be copied
    // before the table was open.
    db::DeleteAllRecords(handle);
    close();
}

// The personal fields tables share one handle, so each must be closed before the next is opened.
// EmptyTable does both within one call.
void EmptyPersonalFieldsTable(int tableNumber)
{
    EmptyTable(OpenPersonalFieldsTable(OpenModeReadWrite, tableNumber), Lookups().PersonalFieldsHandle,
               ClosePersonalFieldsDatabase);
}

// The three tables are handled independently: if one does not open, the other two are still
// emptied.
void EmptyTransactionSet(int transactionSet)
{
    DataStoreState& data = DataStore();
    EmptyTable(OpenActionsDatabase(OpenModeReadWrite, transactionSet), data.ActionsHandle, CloseActionsDatabase);
    EmptyTable(OpenActionCategoriesDatabase(OpenModeReadWrite, transactionSet), data.ActionCategoriesHandle,
               CloseActionCategoriesDatabase);
    EmptyTable(OpenActionPersonsDatabase(OpenModeReadWrite, transactionSet), data.ActionPersonsHandle,
               CloseActionPersonsDatabase);
}

// The screen shown before the erase, drawn again on the empty data set.
void ReshowAfterErase()
{
    // The stored screen type and sub-mode are not changed, so ShowScreen returns to the same view.
    // A screen not named here keeps what is painted on it.
    const qint32 screen = Shell().CurrentScreenType;
    switch (screen) {
    case ScreenType::Accounts:
    case ScreenType::Vendors:
    case ScreenType::Actions:
    case ScreenType::Categories:
    case ScreenType::Balances:
    case ScreenType::Persons:
    case ScreenType::Payments:
    case ScreenType::InternetSync:
        ShowScreen();
        return;
    case ShellScreen::SystemStatus:
        SystemStatusClick();
        return;
    case ShellScreen::Forecast:
    case ShellScreen::CategoriesPie:
    case ShellScreen::PersonsPie:
    case ShellScreen::CategoriesBar:
        ShellServices().ShowChartScreen(screen);
        return;
    default:
        return;
    }
}

// The items whose owners are not built yet (the data folders, the
// handheld) have no handler until their owners connect one; help and About
// connect theirs in InstallHelpPanels; the site's items go to internet
// sync through the shell's seams.
const std::vector<std::pair<const char*, std::function<void()>>>& MenuHandlerTable()
{
    // Built once, on the first call. Handlers take no arguments, so the sub-mode is fixed in each
    // entry: the five value lists are one screen type with sub-modes 1 to 5. A new menu item needs
    // its exact item name here.
    static const std::vector<std::pair<const char*, std::function<void()>>> kHandlers = {
        {"FileExit", ExitClick},
        {"ExitProg", ExitClick},
        {"Actions", ActionsClick},
        {"Payments", PaymentsClick},
        {"Accounts", [] { ShowListScreen(ScreenType::Accounts); }},
        {"Categories", [] { ShowListScreen(ScreenType::Categories, 1); }},
        {"Persons", [] { ShowListScreen(ScreenType::Persons); }},
        {"Vendors", [] { ShowListScreen(ScreenType::Vendors); }},
        {"ClearFilters", ClearFiltersClick},
        {"EraseAll", EraseAllClick},
        {"Options", [] { OptionsClick(); }},
        {"SystemStatus", [] { SystemStatusClick(); }},
        {"CategoriesPie", [] { ShellServices().ShowChartScreen(ShellScreen::CategoriesPie); }},
        {"CategoriesBar", [] { ShellServices().ShowChartScreen(ShellScreen::CategoriesBar); }},
        {"PersonsPie", [] { ShellServices().ShowChartScreen(ShellScreen::PersonsPie); }},
        {"Forecast", [] { ShellServices().ShowChartScreen(ShellScreen::Forecast); }},
        {"ReportByCategories", [] { ShowCategoriesReport(2); }},
        {"BudgetStatus", [] { ShowCategoriesReport(3); }},
        {"Balances", [] { ShowListScreen(ScreenType::Balances); }},
        {"Rates", [] { ShowListScreen(ScreenType::FinanceValues, 1); }},
        {"IndexVals", [] { ShowListScreen(ScreenType::FinanceValues, 2); }},
        {"InterestVals", [] { ShowListScreen(ScreenType::FinanceValues, 3); }},
        {"StockVals", [] { ShowListScreen(ScreenType::FinanceValues, 4); }},
        {"GoodsVals", [] { ShowListScreen(ScreenType::FinanceValues, 5); }},
        {"Yields", ShowYieldsScreen},
        {"CompareYields", CompareYieldsClick},
        {"MyFavorites", [] { ShowListScreen(ScreenType::MyFavorites); }},
        {"Import", [] { ShellServices().ImportClick(); }},
        {"Export", [] { ShellServices().ExportClick(); }},
        {"PrintMenu", [] { ShellServices().PrintMenuClick(); }},
        {"OnlineUpgrade", [] { ShellServices().OnlineUpgradeClick(); }},
        {"OnLineHelp", [] { ShellServices().OnLineHelpClick(); }},
        {"UpdateSite", [] { ShellServices().UpdateSiteClick(); }},
        {"InternetSync", [] { ShellServices().InternetSyncClick(); }},
    };
    return kHandlers;
}

}  // namespace

// Needs the main window and its menus to exist, and is meant to run once: a second run would
// connect the handlers again, and each click would then act twice.
void InstallMenuHandlers()
{
    FrmMain* w = MainWindow();
    for (const auto& [name, handler] : MenuHandlerTable()) {
        // A table name without a menu item is passed over. The folder and backup items further
        // down are connected without this test, so those must exist.
        if (QAction* item = w->MenuItem(QString::fromLatin1(name))) {
            QObject::connect(item, &QAction::triggered, w, handler);
        }
    }
    for (int n = 0; n < 3; ++n) {
        // The number is captured by value, as the loop variable is gone by the time the list
        // scrolls. The window is the context object, so the connection ends with it.
        QObject::connect(w->LS[std::size_t(n)]->verticalScrollBar(), &QScrollBar::valueChanged, w,
                         [n] { PopupListScroll(n); });
    }
    QObject::connect(w->MenuItem(QStringLiteral("OpenFolder")), &QAction::triggered, w, [] { OpenFolderClick(); });
    QObject::connect(w->MenuItem(QStringLiteral("NewFolder")), &QAction::triggered, w, [] { NewFolderClick(); });
    QObject::connect(w->MenuItem(QStringLiteral("Backup")), &QAction::triggered, w, [] { BackupClick(); });
    QObject::connect(w->MenuItem(QStringLiteral("Restore")), &QAction::triggered, w, [] { RestoreClick(); });
    for (int n = 1; n <= 4; ++n) {
        QAction* item = w->MenuItem(QStringLiteral("Folder%1").arg(n));
        // The caption is read at the click and not now, so a folder item renamed later opens under
        // its current text.
        QObject::connect(item, &QAction::triggered, w, [n, item] { OpenRecentFolder(n, item->text()); });
    }
    InstallHelpPanels();
}

// Connected to the scroll bars of all three lists, but only list 0 has an effect, and only on page
// 3 of the category set wizard, where scrolling it hides list 1.
void PopupListScroll(int n)
{
    const WizardStateRecord& wizard = WizardState();
    if (n == 0 && Shell().CurrentScreenType == ShellScreen::WizardPage && wizard.Kind == kCategorySetWizard &&
        wizard.Page == 3) {
        MainWindow()->LS[1]->hide();
    }
}

void ResetListFilters()
{
    ListFilters& filters = ListFilterValues();
    const SettingsState& settings = Settings();
    ListPage().PaymentsAccount = 0;
    ListPage().BalanceDate = TodaySerial();
    // The negative value stands apart from 0 and from real account numbers; PaymentsClick tests
    // for a filter below 0 to decide whether it may restore its own account.
    filters.AccountFilter = -9999;
    filters.CategoryFilter = 0;
    filters.SyncListFilter = 0;
    // Starts at 1 because the finance sub-modes are numbered from 1; entry 0 is left as it was.
    for (std::size_t sub = 1; sub < filters.FinanceCountry.size(); ++sub) {
        filters.FinanceCountry[sub] = settings.CountryID;
    }
    filters.YieldsCountry = settings.CountryID;
    filters.YieldsFundType = 1;
    filters.RatesSource = settings.RatesSource;
    filters.OptionGroup = 0;
    filters.ActionsTextFilterKind = 0;
}

void ScanBudgetScale()
{
    FrmMain& w = *MainWindow();
    // Cleared before the table is opened, so if it does not open all three maxima end at 0 and not
    // at old values.
    w.BudgetScaleMonthlyMax = 0;
    w.BudgetScaleTotalMax = 0;
    if (OpenCategoriesDatabase(OpenModeRead)) {
        const db::Handle h = DataStore().CategoriesHandle;
        CategoryRecord category;
        for (db::MoveFirst(h); !db::IsEOF(h); db::MoveNext(h)) {
            if (!ReadCategoryRecord(category)) {
                // The loop header still moves to the next record, so an unreadable one is skipped
                // without ending the scan.
                continue;
            }
            // Signs are ignored: monthly budgets of -500 and 300 give 500. If the largest total
            // amount is 1200, the common maximum below becomes 1200.
            w.BudgetScaleMonthlyMax = std::max(w.BudgetScaleMonthlyMax, std::fabs(category.MonthlyBudget));
            w.BudgetScaleTotalMax = std::max(w.BudgetScaleTotalMax, std::fabs(category.TotalAmount));
        }
        CloseCategoriesDatabase();
    }
    w.BudgetScaleMax = std::max(w.BudgetScaleMonthlyMax, w.BudgetScaleTotalMax);
}

void ShowYieldsScreen()
{
    ShowListScreen(ScreenType::FinanceValues, ProvidentFundYieldsSubScreen);
}

// Empties the user's tables in one run, with no question of its own; the caller must already have
// the user's consent. A table that does not open is skipped and the run goes on.
void EraseAllData()
{
    FrmMain& w = *MainWindow();
    DataStoreState& data = DataStore();
    // The sync timer is switched off before the first table is touched, and is not switched on
    // again in this function.
    w.AFTimerSync.SetEnabled(false);
    ShellServices().ReleaseRequestSlots();

    EmptyTransactionSet(TransactionSetSelector::SecondSet);
    EmptyTransactionSet(TransactionSetSelector::NormalSet);
    EmptyPersonalFieldsTable(TableNumber::CBActionFields);
    EmptyPersonalFieldsTable(TableNumber::CBNActionFields);
    ClearMonthlySums();

    DeleteAllAccountTables(true);
    EmptyTable(OpenAccountsDatabase(OpenModeReadWrite), data.AccountsHandle, CloseAccountsDatabase);
    EmptyPersonalFieldsTable(TableNumber::CBAccountFields);
    // The picker is filled again once the accounts are gone, so it no longer offers deleted ones.
    // PaymentsClick reads this same list.
    FillAccountsPicker(w.PopupList(2), false, true, 0);

    DeleteUserCategoryRecords();
    FillSubCategories(w.PopupList(1), 0, true, QString());
    EmptyTable(OpenUserCategoriesDatabase(OpenModeReadWrite), data.UserCategoriesHandle,
               CloseUserCategoriesDatabase);
    EmptyPersonalFieldsTable(TableNumber::CBCategoryFields);
    EmptyTable(OpenPersonsDatabase(OpenModeReadWrite), data.PersonsHandle, ClosePersonsDatabase);
    EmptyPersonalFieldsTable(TableNumber::CBPersonFields);
    EmptyTable(OpenUserVendorsDatabase(OpenModeReadWrite), data.UserVendorsHandle, CloseUserVendorsDatabase);
    EmptyPersonalFieldsTable(TableNumber::CBVendorFields);

    // The account chosen at start would otherwise point to a deleted record; 0 means none.
    SaveDefault(kDefaultAccountSetting, 0);
    // The sync table is not opened here: it is emptied and closed only when it is already open.
    if (data.SyncTableOpen) {
        db::DeleteAllRecords(data.SyncTableHandle);
        CloseSyncDatabase();
    }
    // The checks come after all the deletions and before the redraw, so they work on the emptied
    // tables and the screen is drawn from their result.
    VerifyAllDataFiles();
    VerifyGenSortOrderCategories(false);

    ReshowAfterErase();
    // The dashboard is laid out again only in main views 1 to 3.
    if (w.MainView >= 1 && w.MainView <= 3) {
        LayoutDashboard(true);
    }
}

// Empties just the series shown at the moment, so it does nothing on any screen other than the
// finance values.
void EraseFinanceSeries()
{
    const ShellState& s = Shell();
    if (s.CurrentScreenType != ScreenType::FinanceValues) {
        return;
    }
    // The same sub-mode has to open and close the table, so it is read once. The handle is local
    // and is filled in by the open call; if that fails, nothing is deleted or redrawn.
    const quint8 sub = s.CurrentScreenSubType;
    db::Handle handle = 0;
    if (!OpenFinanceScreenTable(sub, OpenModeReadWrite, handle)) {
        return;
    }
    db::DeleteAllRecords(handle);
    CloseFinanceScreenTable(sub, handle);
    ShowScreen();
}

void ClearMonthlySums()
{
    // Both kinds use the same handle, so the first table is closed before the second is opened.
    for (int kind : {1, 2}) {
        EmptyTable(OpenMSumDatabase(kind), DataStore().MonthlySumsHandle, CloseMSumDatabase);
    }
}
