#!/usr/bin/env bash
# Processor use of the program while it streams 1000 samples per second from the device
# simulator with the measurements page shown and a recording running, offscreen. Reads the
# driver's user and system time from /proc at the start and the end of the measured phase.
# Usage: bench/pages/streaming_cpu.sh [build-dir] [seconds]
set -euo pipefail
build="${1:-$(cd "$(dirname "$0")/../.." && pwd)/build}"
seconds="${2:-60}"
work="$(mktemp -d)"
trap 'kill "${sim_pid:-}" "${drv_pid:-}" 2>/dev/null || true; rm -rf "$work"' EXIT

export HOME="$work/home" XDG_RUNTIME_DIR="$work/run" XDG_CONFIG_HOME="$work/home/.config"
mkdir -p "$HOME/Documents" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
export QT_QPA_PLATFORM=offscreen

# The simulator prints its port path first and reads fault commands from its standard input,
# which must stay open while it runs.
tail -f /dev/null | "$build/sim/korvex4-sim" --link "$work/ttyKORVEX0" >"$work/sim.out" 2>"$work/sim.err" &
sim_pid=$!
for _ in $(seq 50); do [ -s "$work/sim.out" ] && break; sleep 0.1; done
read -r port <"$work/sim.out"
export KORVEX4_PORT="$port"

ticks=$(getconf CLK_TCK)
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

"$build/bench/pages/bench_pages_stream_driver" "$seconds" >"$work/driver.out" 2>"$work/driver.err" &
drv_pid=$!
start_ticks=""
start_ns=""
while kill -0 "$drv_pid" 2>/dev/null; do
    if [ -z "$start_ticks" ] && grep -qs '^STREAMING' "$work/driver.out"; then
        start_ticks=$(cpu_ticks "$drv_pid"); start_ns=$(date +%s%N)
    fi
    if [ -n "$start_ticks" ] && grep -qs '^MEASURED' "$work/driver.out"; then
        end_ticks=$(cpu_ticks "$drv_pid"); end_ns=$(date +%s%N)
        break
    fi
    sleep 0.2
done
wait "$drv_pid" || true
if [ -z "${end_ticks:-}" ]; then
    echo "streaming_cpu: the driver did not reach the measured phase" >&2
    cat "$work/driver.err" >&2
    exit 1
fi
grep '^STREAMING' "$work/driver.out"
samples=$(awk '/^MEASURED/ { print $2 }' "$work/driver.out")
awk -v t="$((end_ticks - start_ticks))" -v hz="$ticks" -v ns="$((end_ns - start_ns))" -v s="$samples" 'BEGIN {
    cpu = t / hz; wall = ns / 1e9
    printf "wall %.1f s, user+system %.2f s, processor use %.1f %% of one core, samples %d (%.0f/s)\n",
           wall, cpu, 100 * cpu / wall, s, s / wall }'
