#!/usr/bin/env bash
# Builds the program (release) and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
build=build/release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCOINHARBOR_TESTS=OFF -DCOINHARBOR_BENCH=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target coinharbor
exec "$build/src/coinharbor" "$@"
