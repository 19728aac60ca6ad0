// The child side of the opening benchmark (opening_bench.cpp): the benchmark
// program runs itself with this argument to open a data folder in a fresh
// process.
#pragma once

#include <cstring>

namespace bench {

inline constexpr const char kOpeningChildArgument[] = "--opening-child=";

inline bool IsOpeningChildArgument(const char* argument)
{
    return std::strncmp(argument, kOpeningChildArgument, sizeof kOpeningChildArgument - 1) == 0;
}

// Opens the data folder named after the argument's "=" as the program does,
// then takes every account's balance at the end of the household's ten years,
// and prints each phase's time and the peak RSS so far on stdout:
//   phase <name> <milliseconds> <peak RSS in KiB>
//   accounts <count> <balances not ok>
// Returns the process's exit code.
int RunOpeningChild(const char* argument);

}  // namespace bench
