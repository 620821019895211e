#!/usr/bin/env bash
# Builds the libFuzzer harnesses with clang (AddressSanitizer + UndefinedBehaviorSanitizer),
# writes their seed corpus and runs each one.
#   bash scripts/fuzz.sh                 a fixed number of inputs per harness (FUZZ_RUNS, 2000)
#   bash scripts/fuzz.sh --seconds 900   each harness for that long, keeping what it found
#   bash scripts/fuzz.sh [--seconds S] reply_frames ini_loader   only the harnesses named
# Build folder: ${FUZZ_BUILD_DIR:-build-fuzz}. A finding stops the run with the fuzzer's report
# and the crashing input saved in the build folder.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${FUZZ_BUILD_DIR:-$root/build-fuzz}"
limit=(-runs="${FUZZ_RUNS:-2000}")
if [ "${1:-}" = "--seconds" ]; then
    limit=(-max_total_time="${2:?seconds}")
    shift 2
fi
only=" $* "

bash "$root/scripts/setup.sh"
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
cmake -S "$root" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DKORVEX4_FUZZ=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" --target fuzzers -j "${JOBS:-$(nproc)}"

seeds="$build/fuzz/seeds"
rm -rf "$seeds"
"$build/fuzz/fuzz_seeds" "$seeds"

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
summary=()
failed=0
for harness in "$build"/fuzz/fuzz_*; do
    name=$(basename "$harness")
    [ "$name" = fuzz_seeds ] && continue
    [ -f "$harness" ] && [ -x "$harness" ] || continue
    target=${name#fuzz_}
    [ "$only" = "  " ] || [[ "$only" == *" $target "* ]] || continue
    corpus="$build/fuzz/corpus/$target"
    mkdir -p "$corpus" "$build/fuzz/findings/$target"
    log="$build/fuzz/$target.log"
    # A calibration backup file is about 17 KB: shorter inputs could never be a whole one.
    max_len="${FUZZ_MAX_LEN:-16384}"
    [ "$target" = calibration_backup ] && max_len=$((max_len > 32768 ? max_len : 32768))
    echo "fuzz: $target"
    if (cd "$build/fuzz/findings/$target" && "$harness" "${limit[@]}" -max_len="$max_len" -rss_limit_mb=2048 \
            -print_final_stats=1 "$corpus" "$seeds/$target") >"$log" 2>&1; then
        runs=$(sed -n 's/^Done \([0-9]*\) runs in \([0-9]*\) second.*/\1 runs in \2 s/p' "$log" | tail -1)
        cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1)
        summary+=("$target: ok, ${runs:-?}, ${cov:-cov ?}, corpus $(ls "$corpus" | wc -l) inputs")
    else
        tail -40 "$log"
        summary+=("$target: FAILED (see $log and $build/fuzz/findings/$target)")
        failed=1
    fi
done
printf '%s\n' "${summary[@]}"
exit "$failed"
