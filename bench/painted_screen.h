// The household's data folder open on the offscreen main window, as the
// benchmarks of painted screens use it.
#pragma once

#include "household_folder.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QElapsedTimer>
#include <QImage>

namespace bench {

// The folder at the case's scale opened, with the list layer's own services
// and the shell's stand-ins, showing screen and sub; null (the benchmark
// skipped) when either cannot be had.
const SharedHouseholdFolder* OpenPaintedScreen(benchmark::State& state, qint32 screen, quint8 subMode);

struct FundTablesFolder;
// OpenPaintedScreen with every layer installed and the fund tables at the
// case's scale as the program folder; null (the benchmark skipped) when
// either cannot be had.
const FundTablesFolder* OpenPaintedScreenWithFunds(benchmark::State& state, qint32 screen, quint8 subMode);

// The picture saved as fileName in the folder COINHARBOR_KEEP_PNG names,
// when it names one.
inline void KeepBenchPicture(const QImage& picture, const QString& fileName)
{
    if (const QString keep = qEnvironmentVariable("COINHARBOR_KEEP_PNG"); !keep.isEmpty()) {
        QDir().mkpath(keep);
        picture.save(keep + QLatin1Char('/') + fileName);
    }
}

// Times each run of the case by the wall clock, for cases registered with
// manual time.
template <typename F>
void TimeEachRun(benchmark::State& state, F run)
{
    TimeEachRun(state, [] {}, run);
}

// The same with untimed work before each run.
template <typename P, typename F>
void TimeEachRun(benchmark::State& state, P before, F run)
{
    for (auto _ : state) {
        before();
        QElapsedTimer timer;
        timer.start();
        run();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
}

}  // namespace bench
