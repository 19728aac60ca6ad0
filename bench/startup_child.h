// The child side of the start-up benchmark (startup_bench.cpp): the
// benchmark program runs itself with this argument to start the program on
// a data folder in a fresh process.
#pragma once

#include <cstring>

namespace bench {

inline constexpr const char kStartupChildArgument[] = "--startup-child=";

inline bool IsStartupChildArgument(const char* argument)
{
    return std::strncmp(argument, kStartupChildArgument, sizeof kStartupChildArgument - 1) == 0;
}

// Starts the program offscreen on the data folder named after the "=" until
// its last start-up stage, then shuts it down, printing each phase:
//   phase <name> <milliseconds> <peak RSS in KiB>
// Returns the process's exit code.
int RunStartupChild(const char* argument);

}  // namespace bench
