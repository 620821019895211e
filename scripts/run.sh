#!/usr/bin/env bash
# Sets up the machine, builds, starts the device simulator in the background and runs the
# program against it. Without a display the program runs under xvfb-run. While the program
# runs, lines typed into this terminal go to the simulator as its commands (fault injection:
# "help" lists them), and its answers appear here.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh"
build="${BUILD_DIR:-$root/build}"

work="$(mktemp -d)"
sim_pid=""
echo_pid=""
app_pid=""
cleanup() {
    exec 3>&- 2>/dev/null || true
    for pid in "$app_pid" "$echo_pid" "$sim_pid"; do
        [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
    done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

if [ -x "$build/sim/korvex4-sim" ]; then
    # The simulator reads its commands from a named pipe that this script keeps open, and
    # writes to a file that is shown here as it grows; its first line is the port path.
    mkfifo "$work/sim.in"
    "$build/sim/korvex4-sim" <"$work/sim.in" >"$work/sim.out" 2>&1 &
    sim_pid=$!
    exec 3>"$work/sim.in"
    for _ in $(seq 100); do
        [ -s "$work/sim.out" ] && break
        kill -0 "$sim_pid" 2>/dev/null || break
        sleep 0.1
    done
    read -r port <"$work/sim.out" || true
    if [ -z "${port:-}" ]; then
        echo "run: the device simulator did not start" >&2
        cat "$work/sim.out" >&2
        exit 1
    fi
    export KORVEX4_PORT="$port"
    echo "run: device simulator on $port"
    echo "run: type simulator commands here (help lists them, e.g. \"stall 10\", \"unplug 3\")"
    tail -n +2 -f "$work/sim.out" &
    echo_pid=$!
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    xvfb-run -a -s "-screen 0 1600x1000x24" "$build/KORVEX-4" </dev/null &
else
    "$build/KORVEX-4" </dev/null &
fi
app_pid=$!

# Forward the terminal's lines to the simulator until the program ends. A line arrives whole
# (the terminal sends it on Enter), so the one-second wait never splits a command.
if [ -n "$sim_pid" ]; then
    while kill -0 "$app_pid" 2>/dev/null; do
        if read -r -t 1 line; then
            printf '%s\n' "$line" >&3
        elif [ $? -le 128 ]; then
            # End of input (not a terminal, or Ctrl+D): just wait for the program.
            break
        fi
    done
fi
wait "$app_pid" || true
