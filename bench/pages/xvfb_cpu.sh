#!/usr/bin/env bash
# Processor use of the real program as a user runs it: KORVEX-4 under a real X server (Xvfb,
# xcb platform) against the device simulator at 1000 samples per second, measurements page
# shown, with and without a recording, for each scene-graph backend. The steps are a user's
# clicks (xdotool): Connect, "Upload to device" (the prepared settings ask for 1000/s and all
# four channels), the "Measurements" menu entry and "Save to File".
# Prints per run the processor share of every thread (threads of one pool summed), the total,
# and the resident memory when the window appeared, when the measured phase began and at its end.
#
# Usage: bench/pages/xvfb_cpu.sh [build-dir] [seconds] [backend...]
#   backend: auto (what the program picks), software, hardware; default: auto software hardware
#   RECORDING="off on" (default) selects the runs without and with a recording.
#   ALARMS="off" (default) or "off on": with "on", four alarm rules per channel, checked on every
#   sample, their levels drawn in the plots and their events marked.
set -euo pipefail
build="${1:-$(cd "$(dirname "$0")/../.." && pwd)/build}"
seconds="${2:-30}"
shift $(( $# > 2 ? 2 : $# ))
backends=("$@")
[ ${#backends[@]} -gt 0 ] || backends=(auto software hardware)
recordings=(${RECORDING:-off on})
alarm_choices=(${ALARMS:-off})

for tool in Xvfb xdotool; do
    command -v "$tool" >/dev/null || { echo "xvfb_cpu: $tool is missing (scripts/setup.sh)" >&2; exit 1; }
done

work="$(mktemp -d)"
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

log() { echo "xvfb_cpu: $*" >&2; }

# Waits up to $2 seconds for a line matching $1 in the program's log.
wait_log() {
    local pattern="$1" deadline=$(( $(date +%s) + $2 ))
    while [ "$(date +%s)" -lt "$deadline" ]; do
        grep -qs -- "$pattern" "$run/app.log" && return 0
        kill -0 "$app_pid" 2>/dev/null || return 1
        sleep 0.2
    done
    return 1
}

click() { xdotool mousemove --window "$wid" "$1" "$2" click 1; }

rss_kb() { awk '/^VmRSS:/ { print $2 }' "/proc/$1/status"; }

# One line per thread: "<tid> <name> <processor time>". The scheduler's own account of the
# time each thread ran (schedstat, nanoseconds) where the kernel keeps it; otherwise the
# user and system clock ticks, which sample who ran at each tick and so scatter by a few
# tenths of a percent between runs of a program that wakes a few hundred times a second.
# The name sits in parentheses and may hold blanks.
if [ -r /proc/self/schedstat ]; then
    time_unit="ns"; units_per_s=1000000000
else
    time_unit="ticks"; units_per_s=$(getconf CLK_TCK)
fi
thread_times() {
    local t name
    for t in /proc/"$1"/task/*; do
        [ -r "$t/stat" ] || continue
        if [ "$time_unit" = ns ]; then
            name=$(cat "$t/comm" 2>/dev/null) || continue
            printf '%s\t%s\t%s\n' "${t##*/}" "$name" "$(cut -d' ' -f1 "$t/schedstat" 2>/dev/null || echo 0)"
        else
            sed -E 's/^([0-9]+) \((.*)\) [A-Za-z] (.*)$/\1 \2\t\3/' "$t/stat" 2>/dev/null |
                awk -F'\t' '{ split($2, f, " "); n = $1; sub(/ /, "\t", n); print n "\t" f[11] + f[12] }'
        fi
    done
}

run_once() {
    local backend="$1" recording="$2" alarms="${3:-off}"
    run="$work/$backend-$recording-$alarms"
    mkdir -p "$run/home/Documents/Telmora_Measurement_Technologies/Configuration" "$run/rt"
    chmod 700 "$run/rt"
    # Rate code 0 is 1000 samples per second; every channel on and recorded.
    {
        echo "[integer]"
        echo "freq_sel=0"
        echo "record_enable=true"
        for n in 1 2 3 4; do echo "ain_enable_$n=true"; echo "save_ain${n}_enable=true"; done
        if [ "$alarms" = on ]; then
            # Levels the simulated sines (0.6 mV on the 1 mV range) cross every few seconds.
            echo "[alarms]"
            local rules=() states=()
            for n in 1 2 3 4; do
                rules+=("$n > 0.0003 for 100ms hysteresis 0.00005" "$n < -0.0003"
                        "$n outside -0.0005..0.0005 for 2s hysteresis 0.00001" "$n > 0")
                states+=(on on on on)
            done
            (IFS=,; echo "rules=${rules[*]}"; echo "enabled=${states[*]}")
        fi
    } >"$run/home/Documents/Telmora_Measurement_Technologies/Configuration/KORVEX-4.ini"

    exec 3>"$run/display"
    Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp >"$run/xvfb.log" 2>&1 &
    xvfb_pid=$!
    pids+=("$xvfb_pid")
    exec 3>&-
    for _ in $(seq 50); do [ -s "$run/display" ] && break; sleep 0.1; done
    export DISPLAY=":$(head -n1 "$run/display")"

    # The simulator reads fault commands from its standard input, which stays open while it runs.
    mkfifo "$run/sim.in"
    "$build/sim/korvex4-sim" --link "$run/ttyKORVEX0" <"$run/sim.in" >"$run/sim.out" 2>"$run/sim.err" &
    sim_pid=$!
    pids+=("$sim_pid")
    exec 4>"$run/sim.in"
    for _ in $(seq 50); do [ -s "$run/sim.out" ] && break; sleep 0.1; done
    local port
    read -r port <"$run/sim.out"

    local env_backend=()
    case "$backend" in
        software) env_backend=(KORVEX4_SCENE_GRAPH=software QT_QUICK_BACKEND=software) ;;
        hardware) env_backend=(KORVEX4_SCENE_GRAPH=hardware) ;;
        auto) ;;
    esac
    env -u QT_QPA_PLATFORM -u QT_QUICK_BACKEND HOME="$run/home" XDG_RUNTIME_DIR="$run/rt" \
        XDG_CONFIG_HOME="$run/home/.config" KORVEX4_PORT="$port" "${env_backend[@]}" \
        "$build/KORVEX-4" >"$run/app.log" 2>&1 &
    app_pid=$!
    pids+=("$app_pid")

    wid="$(timeout 30 xdotool search --sync --onlyvisible --name '^KORVEX-4$' | head -n1)" || true
    if [ -z "$wid" ]; then log "no window ($backend, recording $recording)"; tail -5 "$run/app.log" >&2; return 1; fi
    # Maximised, as the program asks; without a window manager the size is set here.
    xdotool windowmove "$wid" 0 0 windowsize "$wid" 100% 100%
    sleep 2
    local rss_start
    rss_start=$(rss_kb "$app_pid")
    eval "$(xdotool getwindowgeometry --shell "$wid")"
    local w=$WIDTH h=$HEIGHT

    # Connect: the button at the foot of the 168-pixel drawer; then "Upload to device", the
    # lower of the two buttons in the dialog centred in the window.
    click 84 $(( h - 25 ))
    wait_log "Clicked on Connect button" 5 || { log "Connect was not clicked"; return 1; }
    sleep 0.5
    click $(( w / 2 )) $(( h / 2 + 54 ))
    # The upload asks once more: "Upload", the right-hand button of the question's pair.
    sleep 0.5
    click $(( w / 2 + 77 )) $(( h / 2 + 56 ))
    wait_log "Uploading configuration to device" 5 || { log "Upload was not chosen"; return 1; }

    # "Measurements": the entry below the expanded "Device Configuration" entry. The click is
    # repeated until the page is shown and its backend runs (the window is blocked while the
    # configuration is uploaded).
    local deadline=$(( $(date +%s) + 60 ))
    until grep -qs "Activating device backend for --> Measurement" "$run/app.log"; do
        [ "$(date +%s)" -lt "$deadline" ] || { log "the measurement did not start"; tail -20 "$run/app.log" >&2; return 1; }
        grep -qs "Current page --> measurements.qml" "$run/app.log" || click 84 115
        sleep 1
    done
    sleep 3

    local data="$run/home/Documents/Telmora_Measurement_Technologies/Data"
    if [ "$recording" = on ]; then
        click $(( w - 80 )) 35
        for _ in $(seq 50); do ls "$data"/*.csv >/dev/null 2>&1 && break; sleep 0.2; done
        if ! ls "$data"/*.csv >/dev/null 2>&1; then
            command -v import >/dev/null && import -window root "$run/screen.png" 2>/dev/null
            log "no recording started"
            return 1
        fi
        sleep 1
    fi

    local rows_before=0 rows_after=0
    [ "$recording" = on ] && rows_before=$(cat "$data"/*.csv | wc -l)
    thread_times "$app_pid" >"$run/times.start"
    local rss_begin start_ns end_ns
    rss_begin=$(rss_kb "$app_pid")
    start_ns=$(date +%s%N)
    sleep "$seconds"
    thread_times "$app_pid" >"$run/times.end"
    end_ns=$(date +%s%N)
    local rss_end
    rss_end=$(rss_kb "$app_pid")
    [ "$recording" = on ] && rows_after=$(cat "$data"/*.csv | wc -l)

    local chosen
    chosen=$(grep -o 'Scene graph: [^|]*' "$run/app.log" | head -n1 || true)
    echo "== backend $backend, recording $recording, alarms $alarms, window ${w}x${h}${chosen:+, $chosen}"
    awk -F'\t' -v pid="$app_pid" -v hz="$units_per_s" -v ns="$((end_ns - start_ns))" -v rows="$((rows_after - rows_before))" \
        -v rss0="$rss_start" -v rss1="$rss_begin" -v rss2="$rss_end" '
        FNR == NR { start[$1] = $3; next }
        {
            name = $2
            if ($1 == pid) name = "main thread"
            else sub(/[-:]?[0-9]+$/, "-*", name)     # llvmpipe-0, llvmpipe-1 ... -> llvmpipe-*
            d = $3 - (($1 in start) ? start[$1] : 0)
            per[name] += d; total += d
        }
        END {
            wall = ns / 1e9
            for (n in per) if (per[n] > 0) printf "   %-24s %5.1f %%\n", n, 100 * per[n] / hz / wall
            printf "   %-24s %5.1f %% of one core over %.1f s\n", "total", 100 * total / hz / wall, wall
            if (rows > 0) printf "   recorded rows            %d (%.0f/s)\n", rows, rows / wall
            printf "   resident memory          %.1f MB at start, %.1f MB at measuring, %.1f MB after\n",
                   rss0 / 1024, rss1 / 1024, rss2 / 1024
        }' "$run/times.start" "$run/times.end"

    stop_run
}

# The program ends through its closing path on SIGTERM; then the simulator and the X server.
stop_run() {
    kill "${app_pid:-}" 2>/dev/null || true
    wait "${app_pid:-}" 2>/dev/null || true
    exec 4>&-
    kill "${sim_pid:-}" "${xvfb_pid:-}" 2>/dev/null || true
    wait "${sim_pid:-}" "${xvfb_pid:-}" 2>/dev/null || true
}

for backend in "${backends[@]}"; do
    for recording in "${recordings[@]}"; do
        for alarms in "${alarm_choices[@]}"; do
            if ! run_once "$backend" "$recording" "$alarms"; then
                kept="$(mktemp -d /tmp/xvfb_cpu.XXXXXX)"
                cp "$run"/*.log "$run"/*.out "$run"/*.err "$run"/*.png "$kept"/ 2>/dev/null || true
                log "run $backend/$recording/alarms $alarms failed; logs in $kept"
                stop_run
            fi
        done
    done
done
