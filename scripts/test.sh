#!/usr/bin/env bash
# Sets up the machine, builds everything and runs the whole test suite headless, then every
# fuzz harness for a short fixed number of inputs (FUZZ_RUNS, 2000 by default).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh"
build="${BUILD_DIR:-$root/build}"
cd "$build"
export QT_QPA_PLATFORM=offscreen
ctest --output-on-failure -j "${TEST_JOBS:-2}" --timeout 600
bash "$root/scripts/fuzz.sh"
