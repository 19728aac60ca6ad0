// The benchmark program's main: Google Benchmark's console output, five
// repetitions unless told otherwise, and at the end a summary that sets every
// "<step>/store/<n>" beside its "<step>/sqlite/<n>" (medians, ratio store/SQLite).
// Run with --opening-child=<folder> it is instead the child of the opening
// benchmark, and Google Benchmark does not start.
#include "opening_child.h"
#include "startup_child.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// What one engine gave for one summary row, gathered over several calls of ReportRuns. NAN stands
// for "not reported": it passes through the arithmetic and is printed as "-", so a missing figure
// is never shown as 0.
struct Measured {
    std::vector<double> ms;                               // each repetition
    std::map<std::string, std::vector<double>> counters;  // each repetition
    double medianMs = NAN;                                // from the aggregate, when reported
    std::map<std::string, double> medianCounters;
    double cv = NAN;
    std::string label;
    std::string error;
    // The larger of the single runs counted and the number the median aggregate states, so it
    // holds whichever of the two is reported.
    int repetitions = 0;
};

// Takes a copy, so the sort leaves the caller's order alone. An even count gives the mean of the
// middle two: for 1, 2, 3, 4, m is 2 and the result is (2 + 3) / 2 = 2.5.
double Median(std::vector<double> v)
{
    if (v.empty()) {
        return NAN;
    }
    std::sort(v.begin(), v.end());
    const std::size_t m = v.size() / 2;
    return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

// Brings benchmarks registered with different time units to one scale: 2500 microseconds become
// 2.5.
double ToMs(double value, benchmark::TimeUnit unit)
{
    switch (unit) {
    case benchmark::kNanosecond:
        return value / 1e6;
    case benchmark::kMicrosecond:
        return value / 1e3;
    case benchmark::kMillisecond:
        return value;
    case benchmark::kSecond:
        return value * 1e3;
    }
    return value;
}

// "add/store/100000/manual_time" -> step "add", engine "store", size "100000".
bool SplitName(const std::string& name, std::string& step, std::string& engine, std::string& size)
{
    std::vector<std::string> parts;
    std::size_t from = 0;
    while (from <= name.size()) {
        const std::size_t slash = name.find('/', from);
        parts.push_back(name.substr(from, slash == std::string::npos ? std::string::npos : slash - from));
        if (slash == std::string::npos) {
            break;
        }
        from = slash + 1;
    }
    // Benchmarks outside the store and SQLite comparison, such as "backup/save/1", fail here.
    // Parts after the third are ignored.
    if (parts.size() < 3 || (parts[1] != "store" && parts[1] != "sqlite")) {
        return false;
    }
    step = parts[0];
    engine = parts[1];
    size = parts[2];
    return true;
}

// Prints the usual console output and keeps a copy of the figures for the summary. ReportRuns
// fills rows_ and measured_ while the benchmarks run, and Finalize prints from them once all have
// ended.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            std::string step, engine, size;
            // run_name carries no aggregate suffix, so the single repetitions and their median and
            // cv all lead to the same row. Names that do not split have been printed above and
            // stay out of the summary.
            if (!SplitName(run.run_name.str(), step, engine, size)) {
                continue;
            }
            const std::string row = step + "/" + size;
            // Each row is listed once, at its first appearance, whichever engine ran first.
            if (std::find(rows_.begin(), rows_.end(), row) == rows_.end()) {
                rows_.push_back(row);
            }
            Measured& m = measured_[row][engine];
            if (!run.report_label.empty()) {
                m.label = run.report_label;
            }
            // A failed run leaves its message but no figures, so its time does not enter the
            // median.
            if (run.error_occurred) {
                m.error = run.error_message;
                continue;
            }
            if (run.run_type == Run::RT_Iteration) {
                m.ms.push_back(ToMs(run.GetAdjustedRealTime(), run.time_unit));
                for (const auto& [name, counter] : run.counters) {
                    m.counters[name].push_back(counter.value);
                }
                ++m.repetitions;
            } else if (run.aggregate_name == "median") {
                m.medianMs = ToMs(run.GetAdjustedRealTime(), run.time_unit);
                for (const auto& [name, counter] : run.counters) {
                    m.medianCounters[name] = counter.value;
                }
                m.repetitions = std::max<int>(m.repetitions, int(run.repetitions));
            } else if (run.aggregate_name == "cv") {
                // The cv is a ratio, not a time, so it is taken raw: GetAdjustedRealTime would
                // scale it by the time unit. PrintRow turns 0.031 into "3.1%".
                m.cv = run.real_accumulated_time;
            }
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        // Without any comparison row, for instance when a filter chose other benchmarks, no
        // summary is printed.
        if (rows_.empty()) {
            return;
        }
        std::FILE* out = stdout;
        std::fflush(out);
        int reps = 0;
        for (const auto& [row, engines] : measured_) {
            for (const auto& [engine, m] : engines) {
                reps = std::max(reps, m.repetitions);
            }
        }
        std::fprintf(out,
                     "\nSummary: table store against SQLite, median of %d repetition(s), wall time in ms;\n"
                     "ratio = store / SQLite (below 1: the store is faster); cv = spread over the repetitions.\n\n",
                     reps);
        std::fprintf(out, "%-16s %8s  %-28s %11s %11s %8s %7s %7s\n", "step", "records", "work", "store ms",
                     "sqlite ms", "ratio", "st cv", "sq cv");
        for (const std::string& row : rows_) {
            const std::size_t slash = row.find('/');
            const std::string step = row.substr(0, slash);
            const std::string size = row.substr(slash + 1);
            // The [] adds an empty Measured for an engine that did not run, which then prints as
            // "-". A std::map keeps its references valid when entries are added, so store survives
            // the lookup of sqlite.
            const Measured& store = measured_[row]["store"];
            const Measured& sqlite = measured_[row]["sqlite"];
            const std::string& label = store.label.empty() ? sqlite.label : store.label;
            PrintRow(out, step, size, label, TimeOf(store), TimeOf(sqlite), store.cv, sqlite.cv);
            const double storeClose = CounterOf(store, "close_ms");
            const double sqliteClose = CounterOf(sqlite, "close_ms");
            // The two closing lines appear when at least one engine reported close_ms; the
            // combined time comes from its own counter and is not added up here.
            if (!std::isnan(storeClose) || !std::isnan(sqliteClose)) {
                PrintRow(out, "  then close", size, "(fold / checkpoint)", storeClose, sqliteClose, NAN, NAN);
                PrintRow(out, "  step + close", size, "", CounterOf(store, "with_close_ms"),
                         CounterOf(sqlite, "with_close_ms"), NAN, NAN);
            }
            for (const Measured* m : {&store, &sqlite}) {
                if (!m->error.empty()) {
                    std::fprintf(out, "    %s: %s\n", m == &store ? "store" : "sqlite", m->error.c_str());
                }
            }
        }

        bool sizes = false;
        for (const std::string& row : rows_) {
            const Measured& store = measured_[row]["store"];
            const Measured& sqlite = measured_[row]["sqlite"];
            // The order must match the column headings below: three values of the store, then
            // three of SQLite.
            const double values[] = {CounterOf(store, "main_B"), CounterOf(store, "journal_B"),
                                     CounterOf(store, "closed_B"), CounterOf(sqlite, "main_B"),
                                     CounterOf(sqlite, "journal_B"), CounterOf(sqlite, "closed_B")};
            if (std::all_of(std::begin(values), std::end(values), [](double v) { return std::isnan(v); })) {
                continue;
            }
            // The heading waits for the first row that has sizes, so a run without them prints no
            // empty table.
            if (!sizes) {
                std::fprintf(out,
                             "\nFile sizes after the step, in bytes: open = the table file + what lies beside it\n"
                             "(store: journal; SQLite: -wal and -shm) before closing; closed = all files after "
                             "closing.\n\n");
                std::fprintf(out, "%-16s %8s %12s %12s %12s  %12s %12s %12s\n", "step", "records", "store file",
                             "store jrnl", "store closed", "sqlite db", "sqlite wal", "sqlite closed");
                sizes = true;
            }
            const std::size_t slash = row.find('/');
            std::fprintf(out, "%-16s %8s", row.substr(0, slash).c_str(), row.substr(slash + 1).c_str());
            for (int i = 0; i < 6; ++i) {
                // Index 3 is the first SQLite value; its extra space sets the two halves apart, as
                // in the heading.
                std::fprintf(out, i == 3 ? "  %12s" : " %12s", Num(values[i], 0).c_str());
            }
            std::fprintf(out, "\n");
        }
        std::fflush(out);
    }

private:
    // Prefers the library's median and works one out from the single repetitions only when no
    // aggregate came.
    static double TimeOf(const Measured& m)
    {
        return std::isnan(m.medianMs) ? Median(m.ms) : m.medianMs;
    }

    // Same preference as TimeOf, decided for each counter by name; NAN when neither map has it.
    static double CounterOf(const Measured& m, const std::string& name)
    {
        if (auto it = m.medianCounters.find(name); it != m.medianCounters.end()) {
            return it->second;
        }
        if (auto it = m.counters.find(name); it != m.counters.end()) {
            return Median(it->second);
        }
        return NAN;
    }

    // A value, or "-" where there is none.
    static std::string Num(double v, int decimals, const char* suffix = "")
    {
        if (std::isnan(v)) {
            return "-";
        }
        char text[64];
        std::snprintf(text, sizeof text, "%.*f%s", decimals, v, suffix);
        return text;
    }

    // The ratio needs both times: 12 ms against 48 ms gives 0.25, while a missing one makes the
    // quotient NAN and so "-". The cv columns are left off when both are NAN, as on the closing
    // lines.
    static void PrintRow(std::FILE* out, const std::string& step, const std::string& size, const std::string& label,
                         double store, double sqlite, double storeCv, double sqliteCv)
    {
        std::fprintf(out, "%-16s %8s  %-28s %11s %11s %8s", step.c_str(), size.c_str(), label.c_str(),
                     Num(store, 1).c_str(), Num(sqlite, 1).c_str(), Num(store / sqlite, 2).c_str());
        if (!std::isnan(storeCv) || !std::isnan(sqliteCv)) {
            std::fprintf(out, " %7s %7s", Num(storeCv * 100, 1, "%").c_str(), Num(sqliteCv * 100, 1, "%").c_str());
        }
        std::fprintf(out, "\n");
    }

    // Keeps the order in which the rows were first reported; the map below sorts its keys as text,
    // which would put "add/100000" before "add/2000".
    std::vector<std::string> rows_;
    // Row ("step/size"), then engine ("store" or "sqlite").
    std::map<std::string, std::map<std::string, Measured>> measured_;
};

}  // namespace

int main(int argc, char** argv)
{
    // The child modes are looked for before Google Benchmark starts, as it would reject their
    // argument as unrecognized. They count only as the sole argument, which is how RunBenchChild
    // passes them.
    if (argc == 2 && bench::IsOpeningChildArgument(argv[1])) {
        return bench::RunOpeningChild(argv[1]);
    }
    if (argc == 2 && bench::IsStartupChildArgument(argv[1])) {
        return bench::RunStartupChild(argv[1]);
    }
    std::vector<char*> args(argv, argv + argc);
    // A writable array, since Initialize takes char** and not const strings; static, so the
    // pointer stays good for the whole run.
    static char defaultRepetitions[] = "--benchmark_repetitions=5";
    bool repetitionsGiven = false;
    for (int i = 1; i < argc; ++i) {
        // Compares the 23 characters of the flag's name only, so any value after it counts as
        // given.
        repetitionsGiven = repetitionsGiven || std::strncmp(argv[i], "--benchmark_repetitions", 23) == 0;
    }
    if (!repetitionsGiven) {
        args.push_back(defaultRepetitions);
    }
    // Taken before the closing nullptr is added, so the terminator is not counted as an argument.
    // Initialize removes the flags it knows and lowers count; whatever is left besides the program
    // name is reported as unrecognized.
    int count = int(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) {
        return 1;
    }
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
