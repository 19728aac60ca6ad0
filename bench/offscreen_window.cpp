#include "offscreen_window.h"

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
        qputenv("QT_QPA_PLATFORM", "offscreen");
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

benchmark::internal::Benchmark* RegisterScaledBenchmark(const std::string& name,
                                                         std::function<void(benchmark::State&)> run)
{
    return benchmark::RegisterBenchmark(name.c_str(), [run = std::move(run)](benchmark::State& s) { run(s); })
        ->Arg(1)
        ->Arg(10)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(5)
        ->ReportAggregatesOnly(true);
}

}  // namespace bench
