#!/usr/bin/env bash
# Builds with AddressSanitizer and UndefinedBehaviorSanitizer and runs every
# test headless. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

export CCACHE_BASEDIR="$PWD"
export CCACHE_NOHASHDIR=1
build=build/test
jobs=$(nproc)
t0=$(date +%s)
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" \
  -DCOINHARBOR_SANITIZE=ON >/dev/null
cmake --build "$build" -j "$jobs"
t1=$(date +%s)

export QT_QPA_PLATFORM=offscreen
export LC_ALL=C
# The leak checker's walk of dynamically loaded modules' thread storage can
# crash at exit on this system's C library (Qt's image plugins are loaded
# at run time); without tracking that storage the leak check still runs.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0"
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
status=0
ctest --test-dir "$build" -j "$jobs" --output-on-failure --timeout 600 || status=$?
t2=$(date +%s)

echo "build time: $((t1 - t0)) s, test time: $((t2 - t1)) s"
exit "$status"
