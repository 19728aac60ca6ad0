// A handheld send and receive of the household's whole data folder (and of
// ten times its activity) to and from a Laptop folder, through the flows as
// Next on the sync window's page 2 starts them (the window offscreen).
//
//   handheld/send/<scale>: ToNetwork: every table staged under the program
//     folder (checkpointed, each replaced whole), then copied to the target.
//   handheld/receive/<scale>: FromNetwork: the source's set gathered into the
//     day's staging folder, every file opened as a table, the data folder
//     backed up into Backup/Temp (checked, with its manifest), the set put in
//     place at once, the tables verified and the settings read again.
//
// The folders written are made and removed outside the timing.
#include "bench_files.h"
#include "household_folder.h"
#include "offscreen_window.h"

#include "datastore/datastore_state.h"
#include "datastore/table_catalogue.h"
#include "handheld/handheld_install.h"
#include "handheld/handheld_state.h"
#include "handheld/transfer_flows.h"
#include "shell/frm_main.h"
#include "shell/shell_state.h"

#include <QDir>
#include <QFile>
#include <benchmark/benchmark.h>
#include <unistd.h>

namespace bench {

namespace {

bool Prepare(benchmark::State& state, const SharedHouseholdFolder& household)
{
    if (!household.ok) {
        state.SkipWithError("the household folder could not be written");
        return false;
    }
    if (!EnsureOffscreenWindow()) {
        state.SkipWithError("no offscreen window");
        return false;
    }
    // The flows let events run: the window's internet sync steps, which this
    // process has not installed, must not come due meanwhile.
    MainWindow()->AFTimerSyncFinish.SetEnabled(false);
    MainWindow()->AFTimerSync.SetEnabled(false);
    InstallHandheld();
    return true;
}

void UseProgramFolder(const QString& folder)
{
    DataStore().ProgramFolder = folder;
    HandheldState().SelectedDevice = SyncDevice::Laptop;
    HandheldState().SelectedOptionsStr.clear();
}

// A data folder as a running program finds its own: every file on disk, so
// that the receive's syncs do not write the copy made for it.
bool CopyFolder(const QString& from, const QString& to)
{
    QDir().mkpath(to);
    for (const QString& name : QDir(from).entryList(QDir::Files)) {
        const QString target = to + QLatin1Char('/') + name;
        if (!QFile::copy(from + QLatin1Char('/') + name, target)) {
            return false;
        }
        QFile copy(target);
        if (!copy.open(QIODevice::ReadWrite) || ::fsync(copy.handle()) != 0) {
            return false;
        }
    }
    return true;
}

void BM_HandheldSend(benchmark::State& state)
{
    const SharedHouseholdFolder& household = HouseholdDataFolderAtScale(int(state.range(0)));
    if (!Prepare(state, household)) {
        return;
    }
    const QString program = NewScratchFolder();
    OpenDataFolder(household.folder);
    UseProgramFolder(program);
    HandheldState().SyncType = SyncDirection::Send;
    for (auto _ : state) {
        state.PauseTiming();
        const QString target = NewScratchFolder();
        state.ResumeTiming();
        ToNetwork(SyncDevice::Laptop, target);
        state.PauseTiming();
        if (QDir(target).entryList({QStringLiteral("*.pdb")}, QDir::Files).isEmpty()) {
            state.SkipWithError("nothing was sent");
            return;
        }
        RemoveFolder(target);
        state.ResumeTiming();
    }
    ReleaseDataFolder();
    RemoveFolder(program);
}

void BM_HandheldReceive(benchmark::State& state)
{
    const SharedHouseholdFolder& household = HouseholdDataFolderAtScale(int(state.range(0)));
    if (!Prepare(state, household)) {
        return;
    }
    const QString program = NewScratchFolder();
    for (auto _ : state) {
        state.PauseTiming();
        const QString data = NewScratchFolder();
        if (!CopyFolder(household.folder, data)) {
            state.SkipWithError("the data folder could not be copied");
            return;
        }
        OpenDataFolder(data);
        UseProgramFolder(program);
        HandheldState().SyncType = SyncDirection::Receive;
        state.ResumeTiming();
        FromNetwork(SyncDevice::Laptop, household.folder);
        state.PauseTiming();
        if (QDir(data + QStringLiteral("/.replacing")).exists() ||
            !QFile::exists(program + QStringLiteral("/Backup/Temp/backup-manifest.txt"))) {
            state.SkipWithError("the receive did not finish");
            return;
        }
        ReleaseDataFolder();
        RemoveFolder(data);
        state.ResumeTiming();
    }
    RemoveFolder(program);
}

}  // namespace

BENCHMARK(BM_HandheldSend)->Name("handheld/send")->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HandheldReceive)->Name("handheld/receive")->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace bench
