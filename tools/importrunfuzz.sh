#!/bin/sh
# The import run's fuzz test for longer: COINHARBOR_FUZZ_CASES mutated files
# (default 2000) through the whole run of the started program, under the
# sanitizers of the test build. Usage: tools/importrunfuzz.sh [cases] [build dir]
set -eu
cases="${1:-2000}"
build="${2:-build/test}"
export QT_QPA_PLATFORM=offscreen LC_ALL=C
export COINHARBOR_FUZZ_CASES="$cases"
exec "$build/tests/test_exchange" --gtest_filter='ImportRunFuzzTest.*'
