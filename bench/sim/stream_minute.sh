#!/bin/sh
# Manual check of the simulated stream: starts korvex4-sim as its own process and lets a
# QSerialPort client read it at 1000 packets per second for a minute (or SECONDS), requiring
# every packet valid and no sequence gap.
#   bench/sim/stream_minute.sh BUILD_DIR [SECONDS]
set -eu
build=${1:?usage: stream_minute.sh BUILD_DIR [SECONDS]}
seconds=${2:-60}
sim=$(find "$build" -name korvex4-sim -type f -perm -u+x | head -n 1)
check=$(find "$build" -name tst_simstream -type f -perm -u+x | head -n 1)
[ -n "$sim" ] && [ -n "$check" ] || { echo "build korvex4-sim and tst_simstream first" >&2; exit 2; }

work=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; rm -rf "$work"' EXIT
mkfifo "$work/in"
"$sim" --link "$work/ttyKORVEX0" < "$work/in" > "$work/out" &
pid=$!
exec 3> "$work/in"   # keeps the simulator's standard input open
while [ ! -s "$work/out" ]; do sleep 0.1; done
port=$(head -n 1 "$work/out")
echo "korvex4-sim on $port, reading for $seconds s"
KORVEX4_SIM_STREAM_PORT=$port KORVEX4_SIM_STREAM_SECONDS=$seconds QT_QPA_PLATFORM=offscreen "$check"
echo status >&3
sleep 0.5
tail -n 4 "$work/out"
