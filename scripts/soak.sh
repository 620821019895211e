#!/usr/bin/env bash
# A long unattended run: the program's objects with the measurements page shown and a
# recording on, against the simulated device at 1000 samples per second, with a fault every few
# minutes (stall, garbage, CRC errors, sequence gap, unplug for 3 s). Prints resident memory,
# processor share and event-loop delay every minute, then checks that every packet the device
# wrote and the link accepted is in the recording once, that memory stays flat once the plot
# holds its maximum number of points, and that the program answered throughout.
#   bash scripts/soak.sh            one hour
#   bash scripts/soak.sh 600        ten minutes
# FAULT_EVERY (seconds, default 180) and SAMPLE_EVERY (default 60) change the pace; KEEP=1 keeps
# the recording and the logs (the folder is printed). Runs under Xvfb when it is installed,
# so the window is really drawn; otherwise on the offscreen platform.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
seconds="${1:-3600}"

bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh" >/dev/null
[ -x "$build/bench/soak/soak_driver" ] || { echo "soak: $build/bench/soak/soak_driver was not built" >&2; exit 1; }

work="$(mktemp -d /tmp/korvex4-soak.XXXXXX)"
cleanup() { [ "${KEEP:-0}" = 1 ] || rm -rf "$work"; }
trap cleanup EXIT
mkdir -p "$work/home" "$work/runtime"
chmod 700 "$work/runtime"
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share"
export XDG_RUNTIME_DIR="$work/runtime" LC_ALL=C.UTF-8

driver=("$build/bench/soak/soak_driver" --seconds "$seconds" --fault-every "${FAULT_EVERY:-180}"
        --sample-every "${SAMPLE_EVERY:-60}" --sim "$build/sim/korvex4-sim" --out "$work/logs")
echo "soak: working folder $work$([ "${KEEP:-0}" = 1 ] && echo ' (kept)')"
if command -v xvfb-run >/dev/null; then
    xvfb-run -a -s "-screen 0 1280x800x24" "${driver[@]}"
else
    QT_QPA_PLATFORM=offscreen "${driver[@]}"
fi
