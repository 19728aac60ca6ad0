// The detail window opened on the household's data folder, offscreen:
//
//   detail_open_card_action/<scale>: an existing action of a credit-card
//     account with five category lines and two person lines, the layout
//     already built once; the time runs from OpenDetailWindow to page 0
//     painted with its lines and the personal fields loaded.
//   detail_open_new_action/<scale>: a new ordinary action on the Actions
//     screen (OpenNewRecordWindow), its empty first line written.
//
// The window is cancelled after each repetition, outside the time, so every
// opening finds the tables as the one before it did.
#include "household_folder.h"
#include "offscreen_window.h"

#include "detail/detail_child_lines.h"
#include "detail/detail_mapping.h"
#include "detail/detail_save.h"
#include "detail/detail_lifecycle.h"
#include "detail/detail_state.h"
#include "wiring/layer_wiring.h"

#include "datastore/datastore_state.h"
#include "datastore/setting_defaults.h"
#include "datastore/settings_state.h"
#include "datastore/table_modules.h"
#include "datastore/table_records.h"
#include "language/fonts.h"
#include "language/language_state.h"
#include "datastore/category_tree.h"
#include "lookups/lookups_state.h"
#include "money/money_state.h"
#include "money/payment_schedule.h"
#include "foundation/dates.h"
#include "datastore/table_access.h"
#include "shell/frm_main.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"

#include <QElapsedTimer>
#include <benchmark/benchmark.h>

#include <cmath>
#include <functional>
#include <map>

using bench::RegisterScaledBenchmark;

namespace {

namespace db = AFCoreDatabase;

constexpr int kCategoryLines = 5;
constexpr int kPersonLines = 2;

// The first action of a credit-card account, read into the screen's buffer.
bool LoadCardAction()
{
    if (!OpenActionsDatabase(OpenModeRead, 0)) {
        return false;
    }
    const db::Handle h = DataStore().ActionsHandle;
    bool found = false;
    for (db::MoveFirst(h); !found && !db::IsEOF(h); db::MoveNext(h)) {
        ActionRecord a;
        ReadRecordInto(h, a);
        quint8 flag = 0;
        if (FindAccountType(a.AccountID, flag) == 1) {
            Lookups().ScreenRecordBuffer.Action = a;
            DetailState().DetailRecordID = db::CurrentRecordID(h);
            found = true;
        }
    }
    CloseActionsDatabase();
    return found;
}

// The action's lines replaced by five category lines and two person lines.
bool GiveLines(qint32 action)
{
    db::Handle h = 0;
    for (int kind : {ChildTableKind::CategoryLines, ChildTableKind::PersonLines}) {
        if (!OpenChildTable(kind, h)) {
            return false;
        }
        while (db::FindFirst(h, 0, action)) {
            db::DeleteRecord(h);
        }
        const int lines = kind == ChildTableKind::CategoryLines ? kCategoryLines : kPersonLines;
        for (int i = 0; i < lines; ++i) {
            db::AddNew(h);
            if (kind == ChildTableKind::CategoryLines) {
                WriteRecordFrom(h, ActionCategoryRecord{action, qint16(i), 0, qint32(100 + i), 10.0 + i,
                                                        i == 2 ? 2.0f : 1.0f, 0, 0, 0});
            } else {
                WriteRecordFrom(h, ActionPersonRecord{action, qint16(i), 0, qint32(1 + i), 5.0, 0, 0, 0});
            }
            db::UpdateRecord(h);
        }
        db::CloseDatabase(h);
    }
    return true;
}

bool PrepareActions(benchmark::State& state)
{
    return bench::OpenHouseholdInProgram(state);
}

void BM_OpenCardAction(benchmark::State& state)
{
    if (!PrepareActions(state)) {
        return;
    }
    if (!LoadCardAction() || !GiveLines(Lookups().ScreenRecordBuffer.Action.ActionID)) {
        state.SkipWithError("no action of a card account");
        return;
    }
    const ActionRecord action = Lookups().ScreenRecordBuffer.Action;
    // The layout built once, as after the first opening of the session.
    OpenDetailWindow();
    CancelDetailedWindow();
    for (auto _ : state) {
        Shell().CurrentScreenType = 3;
        Shell().CurrentScreenSubType = 0;
        Lookups().ScreenRecordBuffer.Action = action;
        QElapsedTimer timer;
        timer.start();
        OpenDetailWindow();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        CancelDetailedWindow();
    }
    state.counters["lines"] = double(Page(ChildTableKind::CategoryLines).ContentRows);
}

void BM_OpenNewAction(benchmark::State& state)
{
    if (!PrepareActions(state)) {
        return;
    }
    Lookups().ScreenRecordBuffer.Action = ActionRecord{};
    OpenNewRecordWindow();
    CancelDetailedWindow();
    for (auto _ : state) {
        Shell().CurrentScreenType = 3;
        Shell().CurrentScreenSubType = 0;
        DetailState().ActionEntryKind = 1;
        QElapsedTimer timer;
        timer.start();
        OpenNewRecordWindow();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        if (MainWindow()->DetailedCanvas->isHidden()) {
            state.SkipWithError("the new action's window did not open");
            return;
        }
        CancelDetailedWindow();
    }
}

const bool g_registered = [] {
    for (const auto& [name, run] : {std::pair{"detail_open_card_action", &BM_OpenCardAction},
                                    std::pair{"detail_open_new_action", &BM_OpenNewAction}}) {
        RegisterScaledBenchmark(name, run);
    }
    return true;
}();

}  // namespace

// OK pressed in the detail window on the household's folder, offscreen:
//
//   detail_save_new_card_purchase/<scale>: a new purchase on a credit-card
//     account, 12 instalments, two lines in categories of the household's
//     own (three levels deep with the built-in tree); the time runs from
//     AFButtonDetailedOK_Click to the list drawn again, the lines committed,
//     the monthly sums and the card's payments and their billing written.
//   detail_save_move_weekly_order/<scale>: a weekly standing order of about
//     1,000 payments with two lines, made once through the same OK; each
//     repetition moves its date by three days (back and forth), so its sums
//     are taken out and put back and its payments taken back and redone.
//
// The window is opened and its fields and lines set outside the time.
namespace {

constexpr qint32 kDeepCategory = 1001;   // After-school clubs, under children
constexpr qint32 kSecondCategory = 1004;  // Organic food, under groceries

// The depth of the category's branch (1 for a root).
int CategoryDepth(qint32 id)
{
    int depth = 0;
    for (int guard = 0; id != 0 && guard < 16; ++guard, ++depth) {
        id = FindCategoryFather(id);
    }
    return depth;
}

// The first account of the type (with a paying account when asked).
qint32 FirstAccountOfType(quint8 wanted, bool paidOff)
{
    qint32 found = 0;
    if (OpenAccountsDatabase(OpenModeRead)) {
        const db::Handle h = DataStore().AccountsHandle;
        for (bool on = db::MoveFirst(h); on && found == 0 && !db::IsEOF(h); on = db::MoveNext(h)) {
            AccountRecord a;
            ReadRecordInto(h, a);
            if (a.AccountTypeID == wanted && (!paidOff || a.CreditCardBalanceAccountID != 0)) {
                found = a.AccountID;
            }
        }
        CloseAccountsDatabase();
    }
    return found;
}

// Two work-copy lines of the owner, as the window writes them.
bool AddTwoLines(qint32 owner, double amount)
{
    db::Handle h = 0;
    if (!OpenChildTable(ChildTableKind::CategoryLines, h)) {
        return false;
    }
    bool ok = true;
    const std::pair<qint32, double> lines[] = {{kDeepCategory, amount * 0.75}, {kSecondCategory, amount * 0.25}};
    for (std::size_t i = 0; ok && i < std::size(lines); ++i) {
        ok = db::AddNew(h) &&
             WriteRecordFrom(h, ActionCategoryRecord{owner, qint16(10 + i), WorkEria::WorkCopy, lines[i].first,
                                                     lines[i].second, 1.0f, 0, 0, 0}) &&
             db::UpdateRecord(h);
    }
    db::CloseDatabase(h);
    return ok;
}

// A new action's window on the Actions screen with its fields set.
bool OpenNewAction(qint32 account, double amount, qint16 payments, quint8 special, double date, double end)
{
    Shell().CurrentScreenType = 3;
    Shell().CurrentScreenSubType = 0;
    DetailState().ActionEntryKind = 1;
    OpenNewRecordWindow();
    if (MainWindow()->DetailedCanvas->isHidden()) {
        return false;
    }
    Fld(3).Code = account;
    Fld(17).Text = QString::number(amount, 'f', 2);
    Fld(7).Text = QString::number(payments);
    Fld(9).Text = QString::number(std::round(amount / payments * 100) / 100, 'f', 2);
    Fld(61).Code = special;
    Fld(1).Text = FormatDate(date);
    Fld(67).Text = FormatDate(date);
    Fld(65).Text = FormatDate(end);
    Fld(73).Code = MonthOf(date);
    Fld(74).Code = YearOf(date);
    Fld(79).Text = QStringLiteral("1");
    return AddTwoLines(0, amount);
}

// The start sets the schedules' horizon; the benchmarks open the folder
// without it.
bool PrepareSave(benchmark::State& state)
{
    if (!PrepareActions(state)) {
        return false;
    }
    Money().PaymentHorizon = PaymentHorizonDate;
    return true;
}

// The stored action with the ID, its record number the window's.
bool ReadStoredAction(qint32 actionId, ActionRecord& action)
{
    if (!OpenActionsDatabase(OpenModeRead, 0)) {
        return false;
    }
    const db::Handle h = DataStore().ActionsHandle;
    const bool found = db::FindFirst(h, 0, actionId);
    if (found) {
        ReadRecordInto(h, action);
        DetailState().DetailRecordID = db::CurrentRecordID(h);
    }
    CloseActionsDatabase();
    return found;
}

// The ID of the last stored action that fits.
qint32 StoredActionId(const std::function<bool(const ActionRecord&)>& fits)
{
    qint32 id = 0;
    if (OpenActionsDatabase(OpenModeRead, 0)) {
        const db::Handle h = DataStore().ActionsHandle;
        for (bool on = db::MoveFirst(h); on && !db::IsEOF(h); on = db::MoveNext(h)) {
            ActionRecord a;
            ReadRecordInto(h, a);
            if (fits(a)) {
                id = a.ActionID;
            }
        }
        CloseActionsDatabase();
    }
    return id;
}

double TimedOk()
{
    QElapsedTimer timer;
    timer.start();
    AFButtonDetailedOK_Click();
    return double(timer.nsecsElapsed()) / 1e9;
}

void BM_SaveNewCardPurchase(benchmark::State& state)
{
    if (!PrepareSave(state)) {
        return;
    }
    const qint32 card = FirstAccountOfType(1, true);
    if (card == 0) {
        state.SkipWithError("no card paid off from another account");
        return;
    }
    const double date = DateSerial(2024, 11, 20);
    for (auto _ : state) {
        if (!OpenNewAction(card, -1234.56, 12, InstalmentsFromActionTime, date, date)) {
            state.SkipWithError("the new action's window did not open");
            return;
        }
        state.SetIterationTime(TimedOk());
        if (!MainWindow()->DetailedCanvas->isHidden()) {
            state.SkipWithError("the purchase was not saved");
            return;
        }
    }
    state.counters["depth"] = double(CategoryDepth(kDeepCategory));
    ActionRecord purchase;
    const qint32 id = StoredActionId([&](const ActionRecord& a) { return a.AccountID == card && a.ActionTime == date; });
    if (id != 0 && ReadStoredAction(id, purchase)) {
        state.counters["payments"] = double(PlanActionPayments(purchase, Money().PaymentHorizon).size());
    }
}

void BM_SaveMoveWeeklyOrder(benchmark::State& state)
{
    if (!PrepareSave(state)) {
        return;
    }
    // The list drawn after an OK reads its rows through the screen's
    // buffer: the order is read back from its table by its ID.
    static std::map<int, qint32> orders;  // one per scale and process
    qint32& orderId = orders[int(state.range(0))];
    const double start = DateSerial(2020, 9, 7);
    if (orderId == 0) {
        const qint32 bank = FirstAccountOfType(2, false);
        if (bank == 0 || !OpenNewAction(bank, -85, 1, EveryWeek, start, start + 7 * 999)) {
            state.SkipWithError("no window for the standing order");
            return;
        }
        AFButtonDetailedOK_Click();
        orderId = StoredActionId([&](const ActionRecord& a) {
            return a.AccountID == bank && a.SpecialID == EveryWeek && a.ActionTime == start;
        });
    }
    ActionRecord order;
    for (auto _ : state) {
        if (orderId == 0 || !ReadStoredAction(orderId, order)) {
            state.SkipWithError("the standing order was not saved");
            return;
        }
        Shell().CurrentScreenType = 3;
        Shell().CurrentScreenSubType = 0;
        Lookups().ScreenRecordBuffer.Action = order;
        OpenDetailWindow();
        const double shift = order.ActionTime == start ? 3 : start - order.ActionTime;
        Fld(1).Text = FormatDate(order.ActionTime + shift);
        Fld(67).Text = FormatDate(order.FirstPaymentDate + shift);
        Fld(65).Text = FormatDate(order.ActionEndTime + shift);
        state.SetIterationTime(TimedOk());
    }
    if (ReadStoredAction(orderId, order)) {
        state.counters["payments"] = double(PlanActionPayments(order, Money().PaymentHorizon).size());
    }
}

const bool g_saveRegistered = [] {
    for (const auto& [name, run] : {std::pair{"detail_save_new_card_purchase", &BM_SaveNewCardPurchase},
                                    std::pair{"detail_save_move_weekly_order", &BM_SaveMoveWeeklyOrder}}) {
        RegisterScaledBenchmark(name, run)->Iterations(20);
    }
    return true;
}();

}  // namespace
