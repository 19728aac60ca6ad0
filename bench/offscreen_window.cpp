/*
 * Puts the real program, with its main window, into a state where drawing code can be timed
 * without a display. Opening a household writes or finds the folder for the scale in
 * state.range(0), opens it, makes sure of the window, resets and reinstalls the layers, and then
 * fills the pickers. Those steps share process-wide state (the window, Shell(), Language()), so
 * each opening sets it up again while the window itself is reused. The account search reads the
 * picker that the opening fills, so it has to come after it.
 */
#include "offscreen_window.h"

#include "bench_files.h"
#include "household_folder.h"

#include "wiring/layer_wiring.h"

#include "datastore/category_tree.h"
#include "datastore/setting_defaults.h"
#include "language/fonts.h"
#include "language/language_state.h"
#include "datastore/table_access.h"
#include "datastore/table_modules.h"
#include "money/account_tables.h"
#include "shell/shell_seams.h"

#include "foundation/ui_state.h"
#include "shell/frm_main.h"
#include "shell/shell_state.h"

#include <QApplication>

namespace bench {

bool EnsureOffscreenWindow()
{
    // Kept to the end of the process: the window outlives every benchmark
    // and is never torn down after the statics it uses.
    static QApplication* app = nullptr;
    static FrmMain* window = nullptr;
    if (app == nullptr) {
        // Qt chooses its platform plugin while QApplication is constructed, so this has to be set
        // first.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // QApplication keeps a reference to argc and uses argv for as long as it lives, so both
        // are static rather than locals of this call.
        static int argc = 1;
        static char name[] = "coinharbor_bench";
        static char* argv[] = {name, nullptr};
        app = new QApplication(argc, argv);
    }
    if (window == nullptr) {
        window = new FrmMain();
        // As the start does: texts are measured in the window's font.
        FoundationUi().MainWindowFont = window->font();
    }
    SetMainWindow(window);
    return MainWindow() != nullptr && MainWindow()->MainCanvas != nullptr;
}

bool OpenHouseholdInProgram(benchmark::State& state, const QString& copy)
{
    const SharedHouseholdFolder& f = HouseholdDataFolderAtScale(int(state.range(0)));
    if (!f.ok) {
        state.SkipWithError("the household's data folder could not be written");
        return false;
    }
    OpenDataFolder(copy.isEmpty() ? f.folder : copy);
    if (!EnsureOffscreenWindow()) {
        state.SkipWithError("no offscreen window");
        return false;
    }
    // The shell's calls up start as their placeholders, then the layers put
    // theirs in.
    ResetShellSeams();
    InstallProgramLayers();
    // These read Shell() at the time of the call, so the screen type set further down, or changed
    // later by a benchmark, is seen without installing them again.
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

QString OpenHouseholdCopy(benchmark::State& state)
{
    ReleaseDataFolder();
    const QString copy = NewScratchFolder();
    if (!CopyFolderFiles(HouseholdDataFolderAtScale(int(state.range(0))).folder, copy)) {
        state.SkipWithError("the household could not be copied");
        return QString();
    }
    // On failure the state has already been marked as skipped, so the caller only needs to return
    // on an empty path.
    return OpenHouseholdInProgram(state, copy) ? copy : QString();
}

qint32 AccountWithMostPayments()
{
    qint32 best = 0;
    // Starting below zero lets an account with no rows still be chosen. With counts 0, 7, 7 the
    // second account wins, since a tie keeps the earlier one; 0 is returned when no table opens.
    qint32 most = -1;
    const platform::ListControl& accounts = MainWindow()->PopupList(2);
    for (int i = 0; i < accounts.count(); ++i) {
        const qint32 id = accounts.itemData(i);
        const AFCoreDatabase::Handle h = id > 0 ? OpenPaymentsDatabase(id, OpenModeRead) : 0;
        if (h != 0 && AFCoreDatabase::RecordCount(h) > most) {
            most = AFCoreDatabase::RecordCount(h);
            best = id;
        }
        AFCoreDatabase::CloseDatabase(h);
    }
    return best;
}

benchmark::internal::Benchmark* RegisterScaledBenchmark(const std::string& name,
                                                         std::function<void(benchmark::State&)> run)
{
    // With manual time, run must call SetIterationTime in each iteration.
    return benchmark::RegisterBenchmark(name.c_str(), [run = std::move(run)](benchmark::State& s) { run(s); })
        ->Arg(1)
        ->Arg(10)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(5)
        ->ReportAggregatesOnly(true);
}

}  // namespace bench
