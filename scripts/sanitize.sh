#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer and runs the whole
# test suite headless. Build folder: ${SANITIZE_BUILD_DIR:-build-asan}. Extra arguments go to
# ctest (for example -R session).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${SANITIZE_BUILD_DIR:-$root/build-asan}"
bash "$root/scripts/setup.sh"
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
cmake -S "$root" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVEX4_SANITIZE=ON >/dev/null
cmake --build "$build" -j "${JOBS:-$(nproc)}"
cd "$build"
export QT_QPA_PLATFORM=offscreen
# No leak checking: Qt Quick's pixmap cache outlives the tests and its stacks end inside Qt.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1:strict_string_checks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
ctest --output-on-failure -j "${TEST_JOBS:-2}" --timeout 1200 "$@"
