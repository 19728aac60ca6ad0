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
//     (the child's VmHWM). With COINHARBOR_PEER_FOLDER set, also
//     peer_balances_differing: the accounts whose balance is not the peers'
//     journal's to the cent (household_peers.h); an error when any is.
//
// The folder is written once per scale and left as the opening path leaves
// it; each child is checked to leave it as it found it, so every repetition
// does the same work. Its files are in the page cache, as they are for a
// program started again soon after.
#include "bench_files.h"
#include "child_process.h"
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
#include <cmath>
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
    std::vector<std::pair<qint32, double>> balances;
    for (int i = 0; i < accounts.count(); ++i) {
        double balance = 0;
        notOk += SafeFindBalance(kBalanceDate, accounts.itemData(i), balance) ? 0 : 1;
        sum += balance;
        balances.emplace_back(accounts.itemData(i), balance);
    }
    phase("balances");
    std::printf("accounts %d %d\n", accounts.count(), notOk);
    for (const auto& [id, balance] : balances) {
        std::printf("balance %d %.6f\n", id, balance);
    }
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

// Opens the folder in a fresh child and reads back its phases, accounts and
// their balances.
ChildRun RunChild(const QString& folder, int& accounts, int& notOk, std::map<qint32, double>& balances)
{
    ChildRun run = RunBenchChild(kOpeningChildArgument + folder.toStdString(), "balances");
    for (const std::string& line : run.otherLines) {
        std::sscanf(line.c_str(), "accounts %d %d", &accounts, &notOk);
        int id = 0;
        double balance = 0;
        if (std::sscanf(line.c_str(), "balance %d %lf", &id, &balance) == 2) {
            balances[id] = balance;
        }
    }
    return run;
}

// The accounts whose balance differs from the peers' journal by half a cent
// or more (or that one side lacks). The program's balances go beside the
// journal as program-balances.txt (journal account, balance, commodity), for
// the peers' balances to be held against them (bench/peers.sh).
int PeerBalancesDiffering(const PeerFiles& peers, const std::map<qint32, double>& balances, int scale)
{
    int differing = 0;
    QByteArray text;
    for (const auto& [id, peer] : peers.accounts) {
        const auto ours = balances.find(id);
        if (ours == balances.end() || std::abs(ours->second - peer.balance) >= 0.005) {
            ++differing;
            std::fprintf(stderr, "account %d: program %.6f, journal %.6f\n", id,
                         ours == balances.end() ? 0.0 : ours->second, peer.balance);
        }
        if (ours != balances.end()) {
            text += peer.name.toUtf8() + '\t' + QByteArray::number(ours->second, 'f', 2) + '\t' +
                    peer.commodity.toUtf8() + '\n';
        }
    }
    differing += std::max(0, int(balances.size()) - int(peers.accounts.size()));
    QFile file(PeerFolderAtScale(scale) + QStringLiteral("/program-balances.txt"));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        file.write(text);
    }
    return differing;
}

void BM_OpeningBalances(benchmark::State& state)
{
    const SharedHouseholdFolder& f = HouseholdDataFolderAtScale(int(state.range(0)));
    if (!f.ok) {
        state.SkipWithError("the household's data folder could not be written");
        return;
    }
    // A benchmark before this one may have left the folder open here: the
    // child's verification would find its Sync table locked.
    ReleaseDataFolder();
    const std::string before = FolderState(f.folder);
    for (auto _ : state) {
        int accounts = 0;
        int notOk = 0;
        std::map<qint32, double> balances;
        const ChildRun run = RunChild(f.folder, accounts, notOk, balances);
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
        state.counters["accounts"] = accounts;
        state.counters["not_ok"] = notOk;
        if (!f.peers.accounts.empty()) {
            const int differing = PeerBalancesDiffering(f.peers, balances, int(state.range(0)));
            state.counters["peer_balances_differing"] = differing;
            if (differing != 0) {
                state.SkipWithError("the program's balances differ from the peers' journal");
                return;
            }
        }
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
