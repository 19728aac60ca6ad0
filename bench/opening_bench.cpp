// Opening the household's data folder in a fresh process, as the program
// starts, and then the balance of every account at one date, on the whole
// folder of a household of 20 accounts and ten years (about 300,000 payment
// rows, with its actions, lines, monthly sums and master data) and on ten
// times its activity.
//
//   opening_balances/<scale>: the benchmark program runs itself as a child
//     (--opening-child=<folder>) for every repetition; the child opens the
//     folder with the opening path as it stands (locating the files, the
//     settings, VerifyAllDataFiles, the category table) and takes every
//     account's balance at 2024-12-31 with SafeFindBalance, timing each
//     phase. Time: the child's phases together. Counters: each phase in ms,
//     process_ms (from starting the child to its exit, Qt and the C++
//     runtime's start and the end of the process included) and peak_rss_MB
//     (the child's VmHWM).
//
// The folder is written once per scale and left as the opening path leaves
// it; each child is checked to leave it as it found it, so every repetition
// does the same work. Its files are in the page cache, as they are for a
// program started again soon after.
#include "bench_files.h"
#include "household_folder.h"
#include "opening_child.h"

#include "datastore/table_modules.h"
#include "money/balances.h"
#include "platform/ui/list_control.h"
#include "platform/ui/messagebox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace bench {

namespace {

using Clock = std::chrono::steady_clock;

// The last day of the household's ten years.
constexpr double kBalanceDate = kLedgerFirstDay + kLedgerDays - 1;

double Millis(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// The high-water mark of this process image's resident set. Not getrusage's
// ru_maxrss: Linux carries that over an exec from the memory the process had
// before, and a spawned child starts in its parent's, so it reports the
// benchmark program's own peak.
long PeakRssKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    for (QByteArray line; !(line = status.readLine()).isEmpty();) {
        if (line.startsWith("VmHWM:")) {
            return line.mid(6).trimmed().split(' ').value(0).toLong();
        }
    }
    return 0;
}

}  // namespace

int RunOpeningChild(const char* argument)
{
    const QString folder = QString::fromLocal8Bit(argument + std::strlen(kOpeningChildArgument));
    // Nobody answers a message box here: its text goes to stderr for the
    // parent to show, and a fatal one ends the child with a failing status.
    platform::SetMsgBoxHandler([](const platform::MsgBoxRequest& request) {
        std::fprintf(stderr, "message: %s\n", qPrintable(request.text));
        return int(platform::IdOk);
    });
    auto mark = Clock::now();
    auto phase = [&](const char* name) {
        const auto now = Clock::now();
        std::printf("phase %s %.3f %ld\n", name, Millis(now - mark), PeakRssKiB());
        mark = now;
    };

    OpenDataFolder(folder, phase);

    platform::ListControl accounts;
    FillAccountsList(accounts);
    int notOk = 0;
    double sum = 0;
    for (int i = 0; i < accounts.count(); ++i) {
        double balance = 0;
        notOk += SafeFindBalance(kBalanceDate, accounts.itemData(i), balance) ? 0 : 1;
        sum += balance;
    }
    phase("balances");
    std::printf("accounts %d %d\n", accounts.count(), notOk);
    benchmark::DoNotOptimize(sum);
    std::fflush(stdout);
    return 0;
}

namespace {

// Name, size and modification time of every file: what a child must leave as
// it found it.
std::string FolderState(const QString& folder)
{
    std::string state;
    for (const QFileInfo& f : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name)) {
        state += f.fileName().toStdString() + ' ' + std::to_string(f.size()) + ' ' +
                 std::to_string(f.lastModified().toMSecsSinceEpoch()) + '\n';
    }
    return state;
}

struct ChildRun {
    std::string error;
    std::map<std::string, double> phaseMs;
    double peakRssKiB = 0;
    int accounts = 0;
    int notOk = 0;
    double processMs = 0;
};

// The child's environment: the program's settings folders in the scratch
// folder, so no user's registry file is read or written.
std::vector<std::string> ChildEnvironment()
{
    static const QString home = NewScratchFolder();
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        if (std::strncmp(*e, "XDG_CONFIG_HOME=", 16) != 0 && std::strncmp(*e, "XDG_DATA_HOME=", 14) != 0) {
            env.emplace_back(*e);
        }
    }
    env.push_back("XDG_CONFIG_HOME=" + (home + QStringLiteral("/config")).toStdString());
    env.push_back("XDG_DATA_HOME=" + (home + QStringLiteral("/data")).toStdString());
    return env;
}

ChildRun RunChild(const QString& folder)
{
    ChildRun run;
    const std::string argument = kOpeningChildArgument + folder.toStdString();
    std::vector<char*> argv = {const_cast<char*>("coinharbor_bench"), const_cast<char*>(argument.c_str()),
                               nullptr};
    std::vector<std::string> env = ChildEnvironment();
    std::vector<char*> envp;
    for (std::string& e : env) {
        envp.push_back(e.data());
    }
    envp.push_back(nullptr);

    int out[2];
    if (pipe(out) != 0) {
        run.error = "pipe failed";
        return run;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, out[1]);
    pid_t pid = 0;
    const auto start = Clock::now();
    const int spawned = posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        run.error = "posix_spawn failed: " + std::to_string(spawned);
        return run;
    }
    std::string output;
    char buffer[4096];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) != 0;) {
        if (n > 0) {
            output.append(buffer, std::size_t(n));
        } else if (errno != EINTR) {
            break;
        }
    }
    close(out[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    run.processMs = Millis(Clock::now() - start);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        run.error = "the child failed (status " + std::to_string(status) + "): " + output;
        return run;
    }

    std::size_t from = 0;
    while (from < output.size()) {
        const std::size_t end = std::min(output.find('\n', from), output.size());
        const std::string line = output.substr(from, end - from);
        from = end + 1;
        char name[64] = {};
        double ms = 0;
        long rss = 0;
        if (std::sscanf(line.c_str(), "phase %63s %lf %ld", name, &ms, &rss) == 3) {
            run.phaseMs[name] = ms;
            run.peakRssKiB = std::max(run.peakRssKiB, double(rss));
        } else {
            std::sscanf(line.c_str(), "accounts %d %d", &run.accounts, &run.notOk);
        }
    }
    if (run.phaseMs.count("balances") == 0) {
        run.error = "the child did not report every phase: " + output;
    }
    return run;
}

void BM_OpeningBalances(benchmark::State& state)
{
    const SharedHouseholdFolder& f = HouseholdDataFolderAtScale(int(state.range(0)));
    if (!f.ok) {
        state.SkipWithError("the household's data folder could not be written");
        return;
    }
    const std::string before = FolderState(f.folder);
    for (auto _ : state) {
        const ChildRun run = RunChild(f.folder);
        if (!run.error.empty()) {
            state.SkipWithError(run.error.c_str());
            return;
        }
        if (FolderState(f.folder) != before) {
            state.SkipWithError("the opening path changed the data folder, so repetitions differ");
            return;
        }
        double total = 0;
        for (const auto& [name, ms] : run.phaseMs) {
            total += ms;
            state.counters[name + "_ms"] = ms;
        }
        state.SetIterationTime(total / 1000.0);
        state.counters["process_ms"] = run.processMs;
        state.counters["peak_rss_MB"] = run.peakRssKiB / 1024.0;
        state.counters["accounts"] = run.accounts;
        state.counters["not_ok"] = run.notOk;
    }
    state.counters["payment_rows"] = double(f.household.ledger.paymentRows);
    state.counters["actions"] = double(f.household.actions);
    state.SetLabel("open the folder + 20 balances, fresh process");
}

BENCHMARK(BM_OpeningBalances)
    ->Name("opening_balances")
    ->Arg(1)
    ->Arg(10)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace bench
