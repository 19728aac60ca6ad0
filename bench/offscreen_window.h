// One offscreen application and main window for every benchmark that draws,
// made at the first use and kept to the end of the process.
#pragma once

#include <QString>
#include <QtGlobal>
#include <benchmark/benchmark.h>

#include <functional>
#include <string>

namespace bench {

// True when the window exists and is the program's main window.
bool EnsureOffscreenWindow();

// The household's data folder at the state's scale (its first argument)
// opened in the program as the start-up leaves it for the Actions screen:
// both layers installed, the fonts and row metrics, the category and
// account pickers. False, the benchmark skipped, when it cannot be. With a
// folder, that copy of the household's folder is opened instead.
bool OpenHouseholdInProgram(benchmark::State& state, const QString& copy = QString());

// A fresh copy of that folder (in a scratch folder of its own), opened the
// same way after the folder open before is let go; its path, or empty (the
// benchmark skipped) when it cannot be.
QString OpenHouseholdCopy(benchmark::State& state);

// The account of the open household with the most payment rows (the
// accounts of LS(2)).
qint32 AccountWithMostPayments();

// A drawing benchmark at the household and at ten times it (the argument),
// timed by the case itself in milliseconds, five repetitions reported as
// their aggregates.
benchmark::internal::Benchmark* RegisterScaledBenchmark(const std::string& name,
                                                         std::function<void(benchmark::State&)> run);

}  // namespace bench
