/*
 * Carries out a change of screen and keeps what goes with it: the column list, the button states,
 * the popup lists and the tables a screen needs open. ShowScreen is the main path. It clears away
 * what the previous screen left, draws the frame, opens the actions table if needed, and then
 * either leaves a hint in place of the list or has the list drawn. Drawing and chosen items are
 * reached through ShellServices, while the current screen and sub-screen are read from Shell and
 * must be set before the call.
 */
#include "shell/screen_switching.h"

#include "shell/button_bars.h"
#include "shell/canvas_accessors.h"
#include "shell/frm_main.h"
#include "shell/message_panel.h"
#include "shell/screen_hints.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"

#include "datastore/datastore_state.h"
#include "datastore/settings_state.h"
#include "datastore/table_access.h"
#include "datastore/table_modules.h"
#include "language/language_state.h"
#include "lookups/fund_tables.h"
#include "lookups/list_fillers.h"
#include "money/money_state.h"
#include "money/rates.h"
#include "platform/tablestore/tablestore.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QListWidget>

namespace db = AFCoreDatabase;

namespace {

// Counted in characters. Once reached, new codes are dropped, so the log keeps the first steps and
// not the latest.
constexpr int kNavigationLogLimit = 200;

struct ScreenVisitState {
    qint64 count = 0;
    qint32 screen = 0;
    quint8 sub = 0;
};
// The screen last shown and how often it has changed; ShowScreen compares against it to tell a new
// visit from a redraw.
ScreenVisitState g_visits;

// The finance sub-screen's table opens (and is closed again at once).
bool FinanceTableOpens(quint8 subMode)
{
    // The yields table has its own pair of open and close functions and is not reached through
    // OpenFinanceScreenTable.
    if (subMode == ProvidentFundYieldsSubScreen) {
        if (!OpenKupotGemelYieldsDatabase(db::ModeRead)) {
            return false;
        }
        CloseKupotGemelYieldsDatabase();
        return true;
    }
    db::Handle handle = 0;
    if (!OpenFinanceScreenTable(subMode, db::ModeRead, handle)) {
        return false;
    }
    CloseFinanceScreenTable(subMode, handle);
    return true;
}

}  // namespace

void AddToNavigationLog(const QString& code, qint32 number)
{
    QString& log = Shell().NavigationLog;
    // Tested before the append: the last code may take it past the limit.
    if (log.size() >= kNavigationLogLimit) {
        return;
    }
    log += code + QString::number(number);
}

// Returns a pointer into the settings themselves, so a change through it changes the stored list.
// A screen without columns gives null and leaves defId as it was.
QString* ScreenColumnListSetting(qint32 screenType, quint8 subMode, qint32* defId)
{
    SettingsState& s = Settings();
    const auto found = [defId](QString& list, qint32 id) {
        if (defId != nullptr) {
            *defId = id;
        }
        return &list;
    };
    switch (screenType) {
    case ScreenType::Accounts:
        return found(s.AccountsColumns, 205);
    case ScreenType::Vendors:
        return found(s.VendorsAndPersonsColumns[1], 202);
    case ScreenType::Actions:
        return found(s.ActionsColumns, 204);
    case ScreenType::Categories:
        if (subMode == 2) {
            return found(s.CategoryReportColumns, 207);
        }
        return subMode == 3 ? found(s.BudgetStatusColumns, 208) : found(s.CategoriesColumns, 206);
    case ScreenType::Persons:
        return found(s.VendorsAndPersonsColumns[2], 203);
    default:
        return nullptr;
    }
}

void SelectScreenColumnList(qint32 screenType, quint8 subMode)
{
    const QString* list = ScreenColumnListSetting(screenType, subMode);
    // A copy: after the setting changes, this has to be called again before the screen uses the
    // new columns.
    Shell().CurrentColumnList = list != nullptr ? *list : QString();
}

void CloseDetailWindow()
{
    if (!IsDetailedCanvasVisible()) {
        return;
    }
    // The wizard page shares the detail window but ends through its own call.
    if (Shell().CurrentScreenType == ShellScreen::WizardPage) {
        ShellServices().WizardFinished(false, true);
    } else {
        ShellServices().CancelDetailedWindow();
    }
}

void HidePopupList()
{
    FrmMain& w = *MainWindow();
    const qint32 code = w.PopupListCode;
    // Only lists opened with these codes are handled here; others are left to HidePopupLists.
    const bool bottomBarList =
        code == 4000 || code == 5000 || code == 5001 || code == 5002 || code == 5010 || code == 6000 || code == 8000;
    if (!bottomBarList || w.LS[0]->isHidden()) {
        return;
    }
    // Stopped with the list, so the 10-second tick does not come for a list that is already
    // closed.
    w.AFTimer2.SetEnabled(false);
    w.LS[0]->hide();
    // Finds the button to release: code 5010 gives button 6. Codes 5001, 5002 and 6000 hide the
    // list but match no button.
    int button = 0;
    if (code == 4000) {
        button = 3;
    } else if (code == 5000 || code == 5010) {
        button = 6;
    } else if (code == 8000) {
        button = 5;
    }
    if (button != 0) {
        ShellServices().SetToolbarButtonState(button, 0);
    }
}

bool HidePopupLists()
{
    FrmMain& w = *MainWindow();
    bool anyVisible = false;
    for (int n = 0; n < 3; ++n) {
        if (w.LS[std::size_t(n)]->isHidden()) {
            continue;
        }
        anyVisible = true;
        // Only a list that was visible is hidden and has its rows put in order; the result tells
        // the caller whether there was one.
        w.LS[std::size_t(n)]->hide();
        RemoveNegativeItems(w.PopupList(n));
        w.ShowPopupRows(n);
    }
    if (Shell().CurrentScreenType != ShellScreen::YieldsComparison) {
        w.CorvaneCombo->hide();
    }
    return anyVisible;
}

void HideDatePicker()
{
    MainWindow()->AFDatePicker1->hide();
}

void OpenActionsForScreen(quint8)
{
    DataStoreState& data = DataStore();
    if (Shell().CurrentScreenType != ScreenType::Actions) {
        return;
    }
    // The flag records that this call opened the table. CloseActionsForScreen relies on it, and
    // HasExactlyOneAction uses it to work on the open table.
    data.ActionsOpenedForScreen = OpenActionsDatabase(OpenModeReadWrite, TransactionSetSelector::ActiveSet);
    if (data.ActionsOpenedForScreen) {
        SortActionsDatabase();
    }
}

void CloseActionsForScreen()
{
    DataStoreState& data = DataStore();
    // Closes only what OpenActionsForScreen opened, so a second call does nothing. The current
    // screen must still be Actions, or the table stays open.
    if (Shell().CurrentScreenType == ScreenType::Actions && data.ActionsOpenedForScreen) {
        CloseActionsDatabase();
        data.ActionsOpenedForScreen = false;
    }
}

void SetScreenButtonStates()
{
    const qint32 screen = Shell().CurrentScreenType;
    const quint8 sub = Shell().CurrentScreenSubType;
    ShellSeams& up = ShellServices();
    const bool noNewRecord = (screen == ScreenType::Categories && sub == 2) || screen == ScreenType::Balances ||
                             screen == ShellScreen::Options || screen == ShellScreen::SystemStatus ||
                             screen == ScreenType::InternetSync;
    up.SetToolbarButtonState(3, noNewRecord ? 2 : 0);
    // Payments has button 6 in state 0 only once an account is chosen.
    const bool filterList = screen == ScreenType::Actions || screen == ScreenType::Balances ||
                            screen == ScreenType::FinanceValues || screen == ShellScreen::SyncKeptOpen ||
                            (screen == ScreenType::Payments && ListPage().PaymentsAccount > 0);
    up.SetToolbarButtonState(6, filterList ? 0 : 2);
}

void DisableListButtonsWithoutAccount()
{
    ShellSeams& up = ShellServices();
    for (int button : {3, 7, 8}) {
        up.SetToolbarButtonState(button, 2);
    }
    ListPage().RowsPainted = 0;
}

QString FinanceScreenTableName(quint8 subMode)
{
    ShellSeams& up = ShellServices();
    if (subMode == 1) {
        qint32 currency1 = 0;
        qint32 currency2 = 0;
        qint32 source = 0;
        up.ChosenRatesPair(currency1, currency2, source);
        return RatesTableName(currency1, currency2, source);
    }
    // Sub-screens 2 to 5 take prefixes 1 to 4 and add the chosen item's padded number. Any other
    // gives an empty name, which makes OpenFinanceScreenTable fail.
    if (subMode < 2 || subMode > 5 || MainWindow() == nullptr) {
        return QString();
    }
    return AppendPad4(MainWindow()->SeriesTablePrefixes[subMode - 1], up.ChosenFinanceItem(subMode));
}

bool OpenFinanceScreenTable(quint8 subMode, int mode, qint32& handle)
{
    handle = 0;
    ShellSeams& up = ShellServices();
    if (subMode == 1) {
        qint32 currency1 = 0;
        qint32 currency2 = 0;
        qint32 source = 0;
        up.ChosenRatesPair(currency1, currency2, source);
        if (!OpenRatesDatabase(currency1, currency2, source, mode)) {
            return false;
        }
        // For rates this is the handle that Money keeps, not one of the caller's own. It must go
        // back through CloseFinanceScreenTable with the same subMode, which closes the rates as a
        // whole.
        handle = Money().RatesTableHandle;
        return true;
    }
    const QString name = FinanceScreenTableName(subMode);
    return !name.isEmpty() && OpenPDBFile(name, handle, mode, 0);
}

void CloseFinanceScreenTable(quint8 subMode, qint32 handle)
{
    if (subMode == 1) {
        CloseRatesDatabase();
    } else if (handle != 0) {
        db::CloseDatabase(handle);
    }
}

bool IsChartScreen()
{
    const qint32 screen = Shell().CurrentScreenType;
    // A range test: a chart screen's number has to lie between these two, and no other kind of
    // screen may be placed there.
    return screen >= ShellScreen::Forecast && screen <= ShellScreen::PersonsBar;
}

void InitScreenBottomBar()
{
    ShellSeams& up = ShellServices();
    ListPageState& page = ListPage();
    AddToNavigationLog(QStringLiteral("I"), Shell().CurrentScreenType);
    page.SelectedCount = 0;
    page.SettingsFirstRow = 0;
    if (!page.BottomBarDrawn) {
        up.DrawToolbarFrames();
        up.DrawToolbarButtons();
        page.BottomBarDrawn = true;
    }
    for (int button : {3, 4, 6}) {
        up.SetToolbarButtonState(button, 2);
    }
}

qint64 ScreenVisit()
{
    // Two equal values, with no reset between them, mean that the screen has not changed in the
    // meantime.
    return g_visits.count;
}

void ResetScreenVisits()
{
    g_visits = ScreenVisitState{};
}

void ShowScreen()
{
    ShellState& s = Shell();
    ShellSeams& up = ShellServices();
    ListPageState& page = ListPage();
    const qint32 screen = s.CurrentScreenType;
    const quint8 sub = s.CurrentScreenSubType;

    AddToNavigationLog(QStringLiteral("I"), screen);
    ScreenVisitState& visit = g_visits;
    // Sub-screens of Actions count as one visit, while going from Categories 2 to 3 is a new one.
    // A redraw of the same screen leaves the count alone and keeps a notice that stands on it.
    const quint8 visitedSub = screen == ScreenType::Actions ? 0 : sub;
    if (screen != visit.screen || visitedSub != visit.sub) {
        ++visit.count;
        visit.screen = screen;
        visit.sub = visitedSub;
        EndScreenNotice();
    }
    DrawButtonBar();
    if (!(screen == ScreenType::Categories && (sub == 2 || sub == 3))) {
        HideDatePicker();
    }
    page.DetailPressed = false;
    page.PanelPressed = false;
    // Must come before HidePopupLists: it releases the bottom-bar button only while LS(0) is still
    // visible, so in the other order the button would keep its state.
    HidePopupList();
    HidePopupLists();
    HideHelpArrowAndInstructions();
    page.ReturnScreen = 0;
    CloseDetailWindow();
    if (!page.BottomBarDrawn) {
        up.DrawToolbarFrames();
        up.DrawToolbarButtons();
        page.BottomBarDrawn = true;
    }
    page.SelectedCount = 0;
    // Starting states for the new screen; the hints below may still change them, so they are set
    // first.
    up.SetToolbarButtonState(4, 2);
    up.SetToolbarButtonState(5, 0);
    up.SetToolbarButtonState(1, 2);
    up.SetToolbarButtonState(2, 2);
    SetScreenButtonStates();
    SelectScreenColumnList(screen, sub);
    up.SetColumnPositions();
    up.SetListCursorCount();
    ClearListArea();
    up.DrawScreenPicture();
    up.RedrawTitleLine();
    // The table stays open while the hints and the list are drawn. Each way out below calls
    // finish, and a new early return has to do the same.
    OpenActionsForScreen();
    const LayoutMetricsState& m = LayoutMetrics();
    up.DrawCurrencyLine(m.ListBottom - m.RowMetrics[3], true);
    page.BottomBarActive = true;
    if (screen == ScreenType::Payments) {
        up.SetPaymentsCurrency();
    }
    const auto finish = [] { CloseActionsForScreen(); };
    // A hint has taken the list's place, so no row counts as painted and the buttons 6 to 8 get
    // state 2.
    if (ShowEmptyScreenHints()) {
        for (int button : {6, 7, 8}) {
            up.SetToolbarButtonState(button, 2);
        }
        page.RowsPainted = 0;
        finish();
        return;
    }
    if (screen == ScreenType::Payments && page.PaymentsAccount < 1) {
        DisableListButtonsWithoutAccount();
        finish();
        return;
    }
    // Tried before the list is asked for; a table that does not open leaves the screen with its
    // frame and no list.
    if (screen == ScreenType::FinanceValues && !FinanceTableOpens(sub)) {
        finish();
        return;
    }
    up.ResetViewState();
    if (screen == ScreenType::Payments) {
        up.ShowAccountPayments();
    } else {
        page.AtEnd = false;
        page.AtStart = false;
        up.RefreshList(0, 1);
    }
    page.SelectedRow = -1;
    // Has to follow the list: it reads how many rows were painted and writes below them, and it
    // needs the actions table still open.
    ShowNextStepHint();
    finish();
}
