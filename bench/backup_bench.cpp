// A backup and a restore of the household's whole data folder (20 accounts
// with their payments and balances tables, the actions, lines, master data
// and settings), and of ten times its activity, as File > Backup and File >
// Restore do them without their dialogs.
//
//   backup/save/<scale>: BackupDataFolder into a fresh folder: the checkpoint,
//     the unfinished mark, every program data file copied whole (synced,
//     renamed), read back, compared and opened as a table, the manifest.
//   backup/restore/<scale>: RestoreBackupCopy of one such backup into a fresh
//     folder under a Restored root: the manifest checked, every file copied
//     into a staging folder and compared with it, every table opened there,
//     the folder renamed into place and read back once more.
//
// Counter: MB, the bytes of the copied files. The folders written are
// removed outside the timing; the source files are in the page cache, as
// they are for a backup of a folder in use.
#include "bench_files.h"
#include "household_folder.h"

#include "datastore/table_catalogue.h"
#include "shell/backup_restore.h"

#include <QDir>
#include <QFileInfo>
#include <benchmark/benchmark.h>

namespace bench {

namespace {

qint64 DataBytes(const QString& folder)
{
    return OtherFilesBytes(folder, QString::fromLatin1(kBackupManifest));
}

void BM_Backup(benchmark::State& state)
{
    const SharedHouseholdFolder& household = HouseholdDataFolderAtScale(int(state.range(0)));
    if (!household.ok) {
        state.SkipWithError("the household folder could not be written");
        return;
    }
    SetTableNames();
    qint64 bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString target = NewScratchFolder();
        state.ResumeTiming();
        QStringList failed;
        if (!BackupDataFolder(household.folder, target, failed)) {
            state.SkipWithError(qPrintable(QStringLiteral("backup failed: ") + failed.join(QLatin1Char(' '))));
            return;
        }
        state.PauseTiming();
        bytes = DataBytes(target);
        RemoveFolder(target);
        state.ResumeTiming();
    }
    state.counters["MB"] = double(bytes) / 1e6;
}

void BM_Restore(benchmark::State& state)
{
    const SharedHouseholdFolder& household = HouseholdDataFolderAtScale(int(state.range(0)));
    if (!household.ok) {
        state.SkipWithError("the household folder could not be written");
        return;
    }
    SetTableNames();
    const QString backup = NewScratchFolder() + QStringLiteral("/2024-12-31");
    QStringList failed;
    if (!BackupDataFolder(household.folder, backup, failed)) {
        state.SkipWithError(qPrintable(QStringLiteral("backup failed: ") + failed.join(QLatin1Char(' '))));
        return;
    }
    const QString restoredRoot = NewScratchFolder();
    for (auto _ : state) {
        QString problem;
        const QString copy = RestoreBackupCopy(backup, restoredRoot, problem);
        if (copy.isEmpty()) {
            state.SkipWithError(qPrintable(problem));
            return;
        }
        state.PauseTiming();
        RemoveFolder(copy);
        state.ResumeTiming();
    }
    state.counters["MB"] = double(DataBytes(backup)) / 1e6;
    RemoveFolder(QFileInfo(backup).path());
    RemoveFolder(restoredRoot);
}

}  // namespace

BENCHMARK(BM_Backup)->Name("backup/save")->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Restore)->Name("backup/restore")->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace bench
