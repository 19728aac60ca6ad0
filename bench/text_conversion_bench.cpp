// The stored texts of the household's whole data folder converted as a
// Hebrew interface converts them (to Unicode letters, reordered for
// display), at the household and at ten times it.
//
//   text_conversion/<scale>: ChangeFilesEncoding of every table (set 99),
//     each time on a fresh copy of the folder opened as the program opens
//     it (outside the time).
#include "bench_files.h"
#include "household_folder.h"

#include "datastore/datastore_state.h"
#include "datastore/settings_state.h"
#include "textconversion/stored_texts.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

void BM_TextConversion(benchmark::State& state)
{
    const bench::SharedHouseholdFolder& f = bench::HouseholdDataFolderAtScale(int(state.range(0)));
    if (!f.ok) {
        state.SkipWithError("the household's folder could not be written");
        return;
    }
    for (auto _ : state) {
        const QString copy = bench::NewScratchFolder();
        bench::CopyFolderFiles(f.folder, copy);
        bench::OpenDataFolder(copy);
        Settings().LanguageName = QStringLiteral("Hebrew");
        const auto start = Clock::now();
        ChangeFilesEncoding(EncodingTableSet::All, EncodingChange::ToUnicode, 1, false);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        bench::RemoveFolder(copy);
    }
}

BENCHMARK(BM_TextConversion)
    ->Name("text_conversion")
    ->Arg(1)
    ->Arg(10)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
