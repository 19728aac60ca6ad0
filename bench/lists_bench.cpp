// The Actions list walked as the screen walks it, on the household's data
// folder: the first, next, previous and last page, oldest and newest first,
// without a filter and filtered on a category with sub-categories; and one
// page of the payment-consistency filter; and pages painted on an offscreen
// canvas (from the anchor, first, last); a Balances page and a page of the
// report by categories painted from the top. The _cold cases forget what the
// lists keep between moves (visible counts, balances) before each one. A frame is 16 ms: each move
// should stay under half of that.
#include "household_folder.h"
#include "offscreen_window.h"
#include "painted_screen.h"

#include "lists/date_selection.h"
#include "lists/draw_loop.h"
#include "lists/list_seams.h"
#include "lists/lists_state.h"
#include "lists/draw_support.h"
#include "lists/paging.h"
#include "lists/visible_count.h"
#include "lists/payments_month.h"

#include "datastore/datastore_state.h"
#include "datastore/setting_defaults.h"
#include "datastore/settings_state.h"
#include "datastore/table_access.h"
#include "datastore/table_catalogue.h"
#include "datastore/table_modules.h"
#include "foundation/clock.h"
#include "foundation/dates.h"
#include "language/fonts.h"
#include "language/language_state.h"
#include "money/balance_cache.h"
#include "foundation/widgets/canvas.h"
#include "money/account_tables.h"
#include "shell/frm_main.h"
#include "shell/screen_switching.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"

#include <QDir>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>

#include <functional>
#include <map>

namespace {

namespace db = AFCoreDatabase;
using bench::HouseholdDataFolderAtScale;
using bench::RegisterScaledBenchmark;
using bench::SharedHouseholdFolder;

// A built-in category whose sub-categories hold many of the household's
// actions (the household's spending).
constexpr qint32 kSpendingCategory = 998;
constexpr int kRowsPerPage = 16;

qint64 g_rows = 0;

// The folder opened and the Actions screen shown, its rows counted; with
// long texts, the household whose middle actions have 10,000-character
// descriptions.
bool ShowActions(int scale, bool newestFirst, qint32 category, qint32 filterKind, qint32 filterValue,
                 bool longTexts = false)
{
    const SharedHouseholdFolder& f =
        longTexts ? bench::HouseholdFolderWithLongTexts(scale) : HouseholdDataFolderAtScale(scale);
    if (!f.ok) {
        return false;
    }
    bench::OpenDataFolder(f.folder);
    InstallListServices();
    Language().CurrentScreenType = [] { return Shell().CurrentScreenType; };
    Language().CurrentScreenSubType = [] { return qint32(Shell().CurrentScreenSubType); };
    Shell().CurrentScreenType = ScreenType::Actions;
    Shell().CurrentScreenSubType = 2;
    Shell().DisplayColorLevel = [] { return 24; };
    Settings().ShowHints = true;
    Settings().ActionsMonthMode = newestFirst ? 2 : 1;
    ListFilterValues().CategoryFilter = category;
    ListFilterValues().ActionsTextFilterKind = filterKind;
    ListFilterValues().ActionsFilterValue = filterValue;
    ListsStateRecord& st = ListsState();
    st.FirstCursor = 0;
    st.CursorCount = 1;
    ListPage().MaxRecInPage = kRowsPerPage;
    const auto count = [](int, quint8) { ++g_rows; };
    ListServices().DrawListRow = count;
    ListServices().WriteExportRow = count;
    return true;
}

// A page in the middle of the list: the anchor on the middle record, drawn
// once so every mark is as a draw leaves it.
void DrawMiddlePage()
{
    ListsStateRecord& st = ListsState();
    if (OpenActionsDatabase(OpenModeRead, 0)) {
        const db::Handle h = DataStore().ActionsHandle;
        db::GoToRecordIndex(h, db::RecordCount(h) / 2);
        st.PageStartID[0] = db::CurrentRecordID(h);
        st.PageStartIndex[0] = db::CurrentRecordIndex(h);
        db::GetNumberField(h, 1, st.PageStartActionTime);
        CloseActionsDatabase();
    }
    st.CursorEmpty[0] = false;
    RefreshList(ListStartMode::FromAnchors, DrawListMode::Paint);
}

enum class Move { First, Next, Previous, Last };

// What happens before each move: nothing, the kept visible counts
// forgotten (as on the first count after opening), or one action and one of
// its lines changed and changed back (as a saved action changes them).
enum class Before { Nothing, Forget, Change };

// The middle action's time and its first line's category changed and back:
// two commits to each table.
void TouchAction()
{
    const auto touch = [](int table, qint32 field, double delta) {
        const QString path = TablePath(DataStore().TableFileNames[TransactionTableNumber(table, 0)]);
        const db::Handle h = db::OpenDatabase(path, db::ModeReadWrite);
        if (h == 0) {
            return;
        }
        if (db::GoToRecordIndex(h, db::RecordCount(h) / 2)) {
            const qint32 id = db::CurrentRecordID(h);
            const double value = db::GetField(h, field).toDouble();
            for (const double v : {value + delta, value}) {
                db::GoToRecordID(h, id);
                db::EditRecord(h);
                db::SetField(h, field, v);
                db::UpdateRecord(h);
            }
        }
        db::CloseDatabase(h);
    };
    touch(TableNumber::Actions, 1, 1);
    touch(TableNumber::ActionCategories, 3, 1);
}

void RunMove(benchmark::State& state, Move move, bool newestFirst, qint32 category, qint32 kind = 0,
             qint32 value = 0, Before before = Before::Nothing)
{
    const int scale = int(state.range(0));
    if (!ShowActions(scale, newestFirst, category, kind, value)) {
        state.SkipWithError("the household's data folder could not be written");
        return;
    }
    DrawMiddlePage();
    const ListsStateRecord start = ListsState();
    const ListPageState startPage = ListPage();
    if (move == Move::Last && before != Before::Forget) {
        // What the lists keep for the last page is in place, as on every
        // jump after the first.
        LastPageCommand();
    }
    qint64 visited = 0;
    for (auto _ : state) {
        ListsState() = start;
        ListPage() = startPage;
        ListsState().RecordsVisited = 0;
        g_rows = 0;
        if (before == Before::Forget) {
            ForgetVisibleCounts();
        } else if (before == Before::Change) {
            TouchAction();
        }
        QElapsedTimer timer;
        timer.start();
        switch (move) {
        case Move::First:
            ShowFirstPage();
            break;
        case Move::Next:
            NextPageCommand();
            break;
        case Move::Previous:
            PreviousPageCommand();
            break;
        case Move::Last:
            LastPageCommand();
            break;
        }
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        visited = ListsState().RecordsVisited;
    }
    state.counters["rows"] = double(g_rows);
    state.counters["records_visited"] = double(visited);
    state.counters["actions"] = double(HouseholdDataFolderAtScale(scale).household.actions);
}

void Register(const char* name, Move move, bool newestFirst, qint32 category)
{
    RegisterScaledBenchmark(name, [=](benchmark::State& s) { RunMove(s, move, newestFirst, category); });
}

// Registered at load, as BENCHMARK does.
const bool g_registered = [] {
    struct Case {
        const char* name;
        Move move;
    };
    const Case moves[] = {{"first", Move::First}, {"next", Move::Next}, {"previous", Move::Previous},
                          {"last", Move::Last}};
    static std::vector<std::string> names;
    for (const bool newestFirst : {false, true}) {
        for (const qint32 category : {qint32(0), kSpendingCategory}) {
            for (const Case& m : moves) {
                names.push_back(std::string("lists_actions_") + m.name + (newestFirst ? "_newest" : "_oldest") +
                                (category != 0 ? "_category" : ""));
            }
        }
    }
    std::size_t n = 0;
    for (const bool newestFirst : {false, true}) {
        for (const qint32 category : {qint32(0), kSpendingCategory}) {
            for (const Case& m : moves) {
                Register(names[n++].c_str(), m.move, newestFirst, category);
            }
        }
    }
    RegisterScaledBenchmark("lists_actions_consistency_page",
                            [](benchmark::State& s) { RunMove(s, Move::Next, false, 0, 7, 1); });
    const std::pair<const char*, qint32> coldLast[] = {{"lists_actions_last_oldest_cold", 0},
                                                        {"lists_actions_last_oldest_category_cold", kSpendingCategory}};
    for (const auto& [name, category] : coldLast) {
        const qint32 c = category;
        RegisterScaledBenchmark(name,
                                [c](benchmark::State& s) { RunMove(s, Move::Last, false, c, 0, 0, Before::Forget); });
    }
    RegisterScaledBenchmark("lists_actions_last_oldest_category_after_change", [](benchmark::State& s) {
        RunMove(s, Move::Last, false, kSpendingCategory, 0, 0, Before::Change);
    });
    return true;
}();

}  // namespace

// Painting: the same Actions pages drawn on an offscreen main window's
// canvas with the real row painter, header row and group lines; the middle
// page also with 10,000-character descriptions.
namespace {

bool EnsurePaintWindow()
{
    return bench::EnsureOffscreenWindow();
}

// The font and the row metrics the start-up measures: without them every
// row is painted at the list's top.
void MeasureRows()
{
    ChangeFont();
    CalcLayoutMetrics();
}

void RunPaint(benchmark::State& state, Move move, bool longTexts = false)
{
    const int scale = int(state.range(0));
    if (!ShowActions(scale, false, 0, 0, 0, longTexts)) {
        state.SkipWithError("the household's data folder could not be written");
        return;
    }
    if (!EnsurePaintWindow()) {
        state.SkipWithError("no offscreen window");
        return;
    }
    MeasureRows();
    // The real painters, not the counting ones.
    ResetListSeams();
    // With long texts the description column (3010) shows them.
    Shell().CurrentColumnList =
        longTexts ? QStringLiteral("3011|-1|3010|-1|3026") : QStringLiteral("3011|-1|3001|-1|3026");
    DrawMiddlePage();
    const ListsStateRecord start = ListsState();
    const ListPageState startPage = ListPage();
    for (auto _ : state) {
        ListsState() = start;
        ListPage() = startPage;
        QElapsedTimer timer;
        timer.start();
        switch (move) {
        case Move::First:
            ShowFirstPage();
            break;
        case Move::Last:
            LastPageCommand();
            break;
        default:
            RefreshList(ListStartMode::FromAnchors, DrawListMode::Paint);
            break;
        }
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
    state.counters["rows"] = double(ListPage().RowsPainted);
}

const bool g_paintRegistered = [] {
    const std::pair<const char*, Move> cases[] = {{"lists_actions_paint_anchor", Move::Next},
                                                  {"lists_actions_paint_first", Move::First},
                                                  {"lists_actions_paint_last", Move::Last}};
    for (const auto& [name, move] : cases) {
        const Move m = move;
        RegisterScaledBenchmark(name, [m](benchmark::State& s) { RunPaint(s, m); });
    }
    // The middle page again, its rows' descriptions 10,000 characters long:
    // a cell is cut to what fits before it is measured.
    RegisterScaledBenchmark("lists_actions_paint_long_texts",
                            [](benchmark::State& s) { RunPaint(s, Move::Next, true); });
    return true;
}();

}  // namespace

// Other screens painted from their first row on the same offscreen canvas:
// the Balances list at the household's last day and a page of the report by
// categories.
namespace {

// Every node of the category tree opened, so the report's page is full
// (the household's tree is stored closed), and each category's total and
// count of actions written as the report's calculation leaves them: the
// report hides a category whose total is 0, and the household is written
// before any calculation ran. The totals are the sums of the household's
// category lines.
void PrepareCategoryReport()
{
    constexpr int kLineCategoryField = 3;
    constexpr int kLineAmountField = 4;
    constexpr int kTotalAmountField = 7;
    constexpr int kTotalActionsField = 9;
    constexpr int kIsOpenField = 10;
    std::map<qint32, std::pair<double, qint32>> totals;
    if (OpenActionCategoriesDatabase(OpenModeRead, 0)) {
        const db::Handle lines = DataStore().ActionCategoriesHandle;
        for (bool on = db::MoveFirst(lines); on; on = db::MoveNext(lines)) {
            double category = 0;
            double amount = 0;
            db::GetNumberField(lines, kLineCategoryField, category);
            db::GetNumberField(lines, kLineAmountField, amount);
            auto& [sum, count] = totals[qint32(category)];
            sum += amount;
            ++count;
        }
        CloseActionCategoriesDatabase();
    }
    if (!OpenCategoriesDatabase(OpenModeReadWrite)) {
        return;
    }
    const db::Handle h = DataStore().CategoriesHandle;
    const int count = db::RecordCount(h);
    for (int i = 0; i < count; ++i) {
        if (db::GoToRecordIndex(h, i) && db::EditRecord(h)) {
            double id = 0;
            db::GetNumberField(h, 0, id);
            const auto found = totals.find(qint32(id));
            // A category without lines of its own still shows in the
            // report (a parent's total is its children's).
            const double total = found != totals.end() ? found->second.first : 100.0 * (i + 1);
            db::SetField(h, kTotalAmountField, total != 0 ? total : 1.0);
            db::SetField(h, kTotalActionsField, found != totals.end() ? found->second.second : 0);
            db::SetField(h, kIsOpenField, true);
            db::UpdateRecord(h);
        }
    }
    CloseCategoriesDatabase();
}

}  // namespace

const SharedHouseholdFolder* bench::OpenPaintedScreen(benchmark::State& state, qint32 screen, quint8 subMode)
{
    const SharedHouseholdFolder& f = HouseholdDataFolderAtScale(int(state.range(0)));
    if (!f.ok) {
        state.SkipWithError("the household's data folder could not be written");
        return nullptr;
    }
    if (!EnsurePaintWindow()) {
        state.SkipWithError("no offscreen window");
        return nullptr;
    }
    bench::OpenDataFolder(f.folder);
    MeasureRows();
    // The shell's calls these screens make (the account balances, the
    // report's period) answered by their stand-ins.
    ResetShellSeams();
    InstallListServices();
    Language().CurrentScreenType = [] { return Shell().CurrentScreenType; };
    Language().CurrentScreenSubType = [] { return qint32(Shell().CurrentScreenSubType); };
    Shell().CurrentScreenType = screen;
    Shell().CurrentScreenSubType = subMode;
    Shell().DisplayColorLevel = [] { return 24; };
    Settings().ShowHints = true;
    return &f;
}

namespace {

using bench::OpenPaintedScreen;

// What the lists keep before a paint: everything from the paint before, no
// balance at all (as after a change to every account), or the balances but
// one account's, whose payments changed (as after a saved action).
enum class Kept { All, None, AllButOneAccount };

void RunScreenPaint(benchmark::State& state, qint32 screen, quint8 subMode, Kept kept)
{
    if (OpenPaintedScreen(state, screen, subMode) == nullptr) {
        return;
    }
    const int scale = int(state.range(0));
    ListPage().BalanceDate = DateSerial(2024, 12, 31);
    Settings().AnalysisPeriodStart = DateSerial(2024, 1, 1);
    Settings().AnalysisPeriodEnd = DateSerial(2024, 12, 31);
    SelectScreenColumnList(screen, subMode);
    SetListCursorCount();
    ListPage().MaxRecInPage = kRowsPerPage;
    if (screen == ScreenType::Categories) {
        PrepareCategoryReport();
    }
    RefreshList(ListStartMode::FromTop, DrawListMode::Paint);
    const ListsStateRecord start = ListsState();
    const ListPageState startPage = ListPage();
    const SharedHouseholdFolder& f = HouseholdDataFolderAtScale(scale);
    const qint32 changedAccount = f.household.ledger.accounts.empty() ? 0 : f.household.ledger.accounts.front().id;
    for (auto _ : state) {
        ListsState() = start;
        ListPage() = startPage;
        if (kept == Kept::None) {
            ForgetCachedBalances();
        } else if (kept == Kept::AllButOneAccount) {
            bench::TouchAccountPayments(changedAccount);
        }
        QElapsedTimer timer;
        timer.start();
        RefreshList(ListStartMode::FromTop, DrawListMode::Paint);
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
    state.counters["rows"] = double(ListPage().RowsPainted);
    // The painted page kept for a look when asked.
    if (const QString keep = qEnvironmentVariable("COINHARBOR_KEEP_PNG"); !keep.isEmpty() && MainWindow()) {
        QDir().mkpath(keep);
        MainWindow()->MainCanvas->Surface().save(keep + QStringLiteral("/lists_bench_screen%1_%2_x%3.png")
                                             .arg(screen).arg(subMode).arg(scale));
    }
}

const bool g_screensRegistered = [] {
    struct Case {
        const char* name;
        qint32 screen;
        quint8 subMode;
        Kept kept;
    };
    const Case cases[] = {{"lists_balances_paint_first", ScreenType::Balances, 0, Kept::All},
                          {"lists_balances_paint_first_cold", ScreenType::Balances, 0, Kept::None},
                          {"lists_balances_paint_first_after_change", ScreenType::Balances, 0, Kept::AllButOneAccount},
                          {"lists_category_report_paint_first", ScreenType::Categories, 2, Kept::All}};
    for (const Case& c : cases) {
        RegisterScaledBenchmark(c.name,
                                [c](benchmark::State& s) { RunScreenPaint(s, c.screen, c.subMode, c.kept); });
    }
    return true;
}();

}  // namespace

// The Payments screen of the household's busiest account painted on the
// same offscreen canvas: shown at the current month, the next page, the
// previous page inside a month and into the month before, the last page and
// a jump to the middle of a month. The clock stands in the household's last
// year, so the current month has records.
namespace {

enum class PaymentsMove { CurrentMonth, Next, PreviousInMonth, PreviousMonth, Last, MiddleOfMonth };

const QDate kPaymentsToday(2024, 6, 15);

qint32 BusiestAccount(const bench::HouseholdFolder& household)
{
    qint32 busiest = 0;
    qint32 most = -1;
    for (const bench::LedgerAccount& a : household.ledger.accounts) {
        const db::Handle h = OpenPaymentsDatabase(a.id, OpenModeRead);
        if (h == 0) {
            continue;
        }
        const qint32 count = db::RecordCount(h);
        db::CloseDatabase(h);
        if (count > most) {
            most = count;
            busiest = a.id;
        }
    }
    return busiest;
}

void RunPaymentsMove(benchmark::State& state, PaymentsMove move)
{
    const SharedHouseholdFolder* household = OpenPaintedScreen(state, ScreenType::Payments, 0);
    if (household == nullptr) {
        return;
    }
    const SharedHouseholdFolder& f = *household;
    SetClockForTest(QDateTime(kPaymentsToday, QTime(12, 0)));
    const qint32 account = BusiestAccount(f.household);
    ListPage().PaymentsAccount = account;
    ListsState().PaymentsDisplayCurrencyID = 0;
    SetPaymentsCurrency();
    SelectScreenColumnList(ScreenType::Payments, 0);
    SetListCursorCount();
    ListPage().MaxRecInPage = kRowsPerPage;
    ResetViewState();
    // Where each move starts from, as the screen left it.
    ListsStateRecord& st = ListsState();
    st.ShownYear = kPaymentsToday.year();
    st.ShownMonth = quint8(kPaymentsToday.month());
    st.PageOfMonth = move == PaymentsMove::PreviousInMonth ? 3 : 1;
    ListPage().LastShownPaymentsAccount = account;
    ShowPaymentsMonth(1, kNoPaymentsDate);
    if (move == PaymentsMove::CurrentMonth) {
        // Another account was shown before: today's month, at today.
        ListPage().LastShownPaymentsAccount = 0;
    }
    const ListsStateRecord start = ListsState();
    const ListPageState startPage = ListPage();
    const double middle = DateSerial(kPaymentsToday.year(), kPaymentsToday.month(), 15);
    qint64 visited = 0;
    for (auto _ : state) {
        ListsState() = start;
        ListPage() = startPage;
        ListsState().RecordsVisited = 0;
        QElapsedTimer timer;
        timer.start();
        switch (move) {
        case PaymentsMove::CurrentMonth:
            // As the screen is shown: no balance known yet.
            ResetViewState();
            ShowAccountPayments();
            break;
        case PaymentsMove::Next:
            NextPageCommand();
            break;
        case PaymentsMove::PreviousInMonth:
        case PaymentsMove::PreviousMonth:
            PreviousPageCommand();
            break;
        case PaymentsMove::Last:
            LastPageCommand();
            break;
        case PaymentsMove::MiddleOfMonth:
            GoToDate(middle, true);
            break;
        }
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        visited = ListsState().RecordsVisited;
    }
    state.counters["rows"] = double(ListPage().RowsPainted);
    state.counters["page_of_month"] = double(ListsState().PageOfMonth);
    state.counters["records_visited"] = double(visited);
    const db::Handle h = OpenPaymentsDatabase(account, OpenModeRead);
    state.counters["account_payments"] = h != 0 ? double(db::RecordCount(h)) : 0;
    if (h != 0) {
        db::CloseDatabase(h);
    }
    ClearClockForTest();
}

const bool g_paymentsRegistered = [] {
    const std::pair<const char*, PaymentsMove> cases[] = {
        {"lists_payments_paint_current_month", PaymentsMove::CurrentMonth},
        {"lists_payments_paint_next", PaymentsMove::Next},
        {"lists_payments_paint_previous_in_month", PaymentsMove::PreviousInMonth},
        {"lists_payments_paint_previous_month", PaymentsMove::PreviousMonth},
        {"lists_payments_paint_last", PaymentsMove::Last},
        {"lists_payments_paint_middle_of_month", PaymentsMove::MiddleOfMonth}};
    for (const auto& [name, move] : cases) {
        const PaymentsMove m = move;
        RegisterScaledBenchmark(name, [m](benchmark::State& s) { RunPaymentsMove(s, m); });
    }
    return true;
}();

}  // namespace
