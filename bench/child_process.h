// The benchmark program run again as a child, so a measured start happens in
// a fresh process: its settings folders in a scratch folder, its phases read
// back from lines "phase <name> <milliseconds> <peak RSS in KiB>".
#pragma once

#include <map>
#include <string>
#include <vector>

namespace bench {

// The high-water mark of this process image's resident set. Not getrusage's
// ru_maxrss: Linux carries that over an exec from the memory the process had
// before, and a spawned child starts in its parent's, so it reports the
// benchmark program's own peak.
long PeakRssKiB();
// The resident set now (VmRSS).
long ResidentKiB();
// The part of it that is anonymous memory (RssAnon): the heap and the like,
// not the pages of mapped files.
long AnonymousResidentKiB();
// Starts the high-water mark again from the resident set now (Linux's
// clear_refs "5"); false where that cannot be done.
bool ResetPeakRss();

struct ChildRun {
    std::string error;
    std::map<std::string, double> phaseMs;
    double peakRssKiB = 0;
    double processMs = 0;
    // The lines that are not phases.
    std::vector<std::string> otherLines;
};

// The child's environment names the steady clock's time (in ns) taken just
// before it was spawned, so that it can time its start from there.
inline constexpr const char kLaunchVariable[] = "COINHARBOR_BENCH_LAUNCH_NS";

// Runs the benchmark program with the one argument; an error unless it exits
// 0 having reported lastPhase.
ChildRun RunBenchChild(const std::string& argument, const char* lastPhase);

}  // namespace bench
