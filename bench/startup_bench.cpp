// Starting the program on the household's data folder, offscreen, in a fresh
// process, from the process's start to its first painted window, on the
// household and on ten times its activity.
//
//   startup/<scale>: the benchmark program runs itself as a child
//     (--startup-child=<folder>) for every repetition. Time: "process_start"
//     (from the spawn to the child's first line: the program loaded, its
//     libraries linked, the application made), "start_program" (the program
//     folder filled, the window made and shown), "stages" (the first
//     activation: StartUp, the settings, the first-run wizard and every
//     stage to the first screen) and "first_paint" (the window painted
//     whole). Counters: each phase in ms, "shutdown_ms" (the orderly end,
//     not in the time), process_ms and peak_rss_MB.
//   startup_long_texts/<scale>: the same start on the household whose
//     newest actions, the rows the start's Actions screen shows first, have
//     descriptions of 10,000 characters.
//
// The folder is a copy of the shared household folder, started on once
// before the measured runs, so that each of them finds it as the program
// leaves it.
#include "bench_files.h"
#include "child_process.h"
#include "household_folder.h"
#include "startup_child.h"

#include "foundation/registry.h"
#include "platform/ui/messagebox.h"
#include "shell/frm_main.h"
#include "shell/program_state.h"
#include "shell/shell_state.h"
#include "shell/startup.h"
#include "wiring/layer_wiring.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <utility>

namespace bench {

int RunStartupChild(const char* argument)
{
    using Clock = std::chrono::steady_clock;
    auto mark = Clock::now();
    if (const QByteArray launch = qgetenv(kLaunchVariable); !launch.isEmpty()) {
        mark = Clock::time_point(std::chrono::nanoseconds(launch.toLongLong()));
    }
    const auto phase = [&mark](const char* phaseName) {
        const auto now = Clock::now();
        std::printf("phase %s %.3f %ld\n", phaseName, std::chrono::duration<double, std::milli>(now - mark).count(),
                    PeakRssKiB());
        mark = now;
    };
    const QString folder = QString::fromLocal8Bit(argument + std::strlen(kStartupChildArgument));
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int argc = 1;
    char name[] = "coinharbor_bench";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    phase("process_start");
    platform::SetMsgBoxHandler([](const platform::MsgBoxRequest& request) {
        std::fprintf(stderr, "message: %s\n", qPrintable(request.text));
        return int(platform::IdOk);
    });
    // As main() starts it: every layer in, so the first screen is drawn.
    ResetAllProgramState();
    InstallProgramLayers();
    SetRegValue(QStringLiteral("Folder1"), QStringLiteral("&1 ") + folder);

    if (!StartProgram()) {
        return 2;
    }
    phase("start_program");
    for (int round = 0; round < 1000 && (MainWindow()->StartupStage < 11); ++round) {
        QApplication::processEvents();
    }
    if (MainWindow()->StartupStage < 11) {
        std::fprintf(stderr, "the start stopped at stage %g\n", double(MainWindow()->StartupStage));
        return 3;
    }
    phase("stages");
    // What the user first sees: the window painted whole.
    MainWindow()->grab();
    phase("first_paint");
    DestroyMainWindow();
    phase("shutdown");
    std::fflush(stdout);
    return 0;
}

namespace {

// A copy of the household's folder per scale and texts, started on once.
const QString& StartupFolder(int scale, bool longTexts, std::string& error)
{
    static std::map<std::pair<int, bool>, QString> folders;
    const std::pair key{scale, longTexts};
    auto it = folders.find(key);
    if (it != folders.end()) {
        return it->second;
    }
    const SharedHouseholdFolder& shared = longTexts ? HouseholdFolderWithLongTexts(scale, LongTextPlace::Newest)
                                                    : HouseholdDataFolderAtScale(scale);
    QString copy = NewScratchFolder();
    if (!shared.ok || !CopyFolderFiles(shared.folder, copy)) {
        error = "the household's data folder could not be copied";
    } else {
        const ChildRun first = RunBenchChild(kStartupChildArgument + copy.toStdString(), "stages");
        error = first.error;
    }
    return folders.emplace(key, copy).first->second;
}

void RunStartup(benchmark::State& state, bool longTexts)
{
    std::string error;
    const QString& folder = StartupFolder(int(state.range(0)), longTexts, error);
    if (!error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (auto _ : state) {
        const ChildRun run = RunBenchChild(kStartupChildArgument + folder.toStdString(), "stages");
        if (!run.error.empty()) {
            state.SkipWithError(run.error.c_str());
            return;
        }
        for (const auto& [name, ms] : run.phaseMs) {
            state.counters[name + "_ms"] = ms;
        }
        state.SetIterationTime((run.phaseMs.at("process_start") + run.phaseMs.at("start_program") +
                                run.phaseMs.at("stages") + run.phaseMs.at("first_paint")) /
                               1000.0);
        state.counters["process_ms"] = run.processMs;
        state.counters["peak_rss_MB"] = run.peakRssKiB / 1024.0;
    }
    state.SetLabel("process start to the first painted window, offscreen, fresh process");
}

void BM_Startup(benchmark::State& state)
{
    RunStartup(state, false);
}

void BM_StartupLongTexts(benchmark::State& state)
{
    RunStartup(state, true);
}

BENCHMARK(BM_Startup)->Name("startup")->Arg(1)->Arg(10)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartupLongTexts)
    ->Name("startup_long_texts")
    ->Arg(1)
    ->Arg(10)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace bench
