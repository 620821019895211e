#!/usr/bin/env bash
# Sets up the machine, builds, starts the device simulator in the background and runs the
# program against it. Without a display the program runs under xvfb-run.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh"
build="${BUILD_DIR:-$root/build}"

if [ -x "$build/sim/korvex4-sim" ]; then
    # The simulator prints its port path first and reads fault commands from its standard input,
    # which stays open for as long as this script runs.
    coproc SIM { exec "$build/sim/korvex4-sim"; }
    sim_pid=$SIM_PID
    trap 'kill "$sim_pid" 2>/dev/null || true' EXIT
    read -r port <&"${SIM[0]}"
    export KORVEX4_PORT="$port"
    echo "run: device simulator on $port"
    cat <&"${SIM[0]}" >/dev/null &
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    xvfb-run -a -s "-screen 0 1600x1000x24" "$build/KORVEX-4"
else
    "$build/KORVEX-4"
fi
