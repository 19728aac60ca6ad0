// The language table of a Hebrew interface (2,000 texts) converted between
// visual and logical order, as a change of the text-order option does.
//
//   text_order/2000: one conversion (ReverseTextResult), alternating the
//     order, on the table open for writing in a scratch program folder.
#include "bench_files.h"
#include "household_data.h"

#include "datastore/datastore_state.h"
#include "datastore/settings_state.h"
#include "datastore/table_access.h"
#include "language/language_state.h"
#include "language/language_tables.h"
#include "language/text_direction.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

namespace db = AFCoreDatabase;
using Clock = std::chrono::steady_clock;

// Builds the table from the map, whose iteration gives ascending IDs, and returns true only if
// each step through the final checkpoint succeeded.
bool WriteLanguageTable(const QString& folder, const std::map<qint32, QString>& texts)
{
    const QString path = folder + QStringLiteral("/RscHebrew");
    const db::Handle h = db::CreateDatabase(path, db::TypeDATA, db::CreatorSave);
    if (h == 0 || !db::CreateTable(h, QStringLiteral("RscHebrew"), QStringLiteral("ResourceID long,Text string"))) {
        return false;
    }
    bool ok = true;
    for (const auto& [id, text] : texts) {
        // Once one call fails, ok stays false and the && chain skips the work for the remaining
        // texts, while control still reaches the close below.
        ok = ok && db::AddNew(h) && db::SetField(h, 0, id) && db::SetField(h, 1, text) && db::UpdateRecord(h);
    }
    ok = ok && db::SortTable(h, QStringLiteral("ResourceID"));
    // Closed whether or not the rows were written, and before the checkpoint, which takes the path
    // rather than the handle.
    db::CloseDatabase(h);
    return ok && db::CheckpointDatabase(path);
}

void BM_TextOrder(benchmark::State& state)
{
    const int count = int(state.range(0));
    const QString folder = bench::NewScratchFolder();
    if (!WriteLanguageTable(folder, bench::MakeHebrewLanguageTexts(count))) {
        state.SkipWithError("the language table could not be written");
        return;
    }
    ResetLanguageState();
    DataStore().ProgramFolder = folder;
    Settings().LanguageName = QStringLiteral("Hebrew");
    if (!OpenRscDatabase(3)) {
        state.SkipWithError("the language table does not open");
        return;
    }
    // Carried across iterations: the passes ask for 1, 2, 1, 2, each on the table as the pass
    // before left it.
    quint8 order = 1;
    for (auto _ : state) {
        const auto start = Clock::now();
        const bool converted = ReverseTextResult(order);
        // Only the conversion lies between the two clock readings; with UseManualTime this value
        // is what the library reports.
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        if (!converted) {
            state.SkipWithError("the table was not converted");
            // SkipWithError does not leave the loop by itself, so the break is needed.
            break;
        }
        order = order == 1 ? 2 : 1;
    }
    ResetLanguageState();
}

// The 2000 arrives as state.range(0) and sets how many texts are made.
BENCHMARK(BM_TextOrder)->Name("text_order")->Arg(2000)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
