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
#include "shell/frm_main.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"

#include <QElapsedTimer>
#include <benchmark/benchmark.h>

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

// The folder opened as the start-up leaves it for the Actions screen: the
// fonts and row metrics, the category and account pickers, both layers.
bool PrepareActions(benchmark::State& state)
{
    const bench::SharedHouseholdFolder& f = bench::HouseholdDataFolderAtScale(int(state.range(0)));
    if (!f.ok) {
        state.SkipWithError("the household's data folder could not be written");
        return false;
    }
    bench::OpenDataFolder(f.folder);
    if (!bench::EnsureOffscreenWindow()) {
        state.SkipWithError("no offscreen window");
        return false;
    }
    // The shell's calls up start as their placeholders, then both layers
    // put theirs in.
    ResetShellSeams();
    InstallProgramLayers();
    Language().CurrentScreenType = [] { return Shell().CurrentScreenType; };
    Language().CurrentScreenSubType = [] { return qint32(Shell().CurrentScreenSubType); };
    Shell().DisplayColorLevel = [] { return 24; };
    ChangeFont();
    CalcLayoutMetrics();
    FrmMain& w = *MainWindow();
    FillSubCategories(w.PopupList(1), 0, true, QString());
    FillAccountsList(w.PopupList(2));
    Shell().CurrentScreenType = 3;
    Shell().CurrentScreenSubType = 0;
    return true;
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
        benchmark::RegisterBenchmark(name, run)
            ->Arg(1)
            ->Arg(10)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Repetitions(5)
            ->ReportAggregatesOnly(true);
    }
    return true;
}();

}  // namespace
