#!/usr/bin/env bash
# Sets up the machine, builds everything and runs the whole test suite headless, then every
# fuzz harness for a short fixed number of inputs (FUZZ_RUNS, 2000 by default).
# Tests labelled "long" spend minutes waiting for a device that is gone; they run beside the
# rest of the suite instead of taking one of its job slots.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh"
build="${BUILD_DIR:-$root/build}"
cd "$build"
export QT_QPA_PLATFORM=offscreen
long_log="$(mktemp)"
ctest --output-on-failure -L long -j 4 --timeout 600 >"$long_log" 2>&1 &
long_pid=$!
rc=0
ctest --output-on-failure -LE long -j "${TEST_JOBS:-2}" --timeout 600 || rc=$?
long_rc=0
wait "$long_pid" || long_rc=$?
echo "--- tests that wait for a lost device (label long)"
cat "$long_log"
rm -f "$long_log"
[ "$rc" -eq 0 ] && [ "$long_rc" -eq 0 ] || exit 1
bash "$root/scripts/fuzz.sh"
