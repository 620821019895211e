#!/usr/bin/env bash
# Renders every page of the interface in both colour themes and both languages to PNG files.
#   scripts/screenshots.sh [output folder]     (default: <build>/screenshots)
# Runs off-screen; no device is needed. Uses a private home folder, so the user's Documents
# folder and settings stay untouched.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
out="${1:-$build/screenshots}"
mkdir -p "$out"
out="$(cd "$out" && pwd)"

generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
cmake -S "$root" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" >/dev/null
cmake --build "$build" --target ui_screenshots page_screenshots plugin_page_screenshots calibration_screenshots -j "${JOBS:-$(nproc)}"

home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/Documents" "$home/run"
chmod 700 "$home/run"
HOME="$home" XDG_RUNTIME_DIR="$home/run" XDG_CONFIG_HOME="$home/.config" \
    QT_QPA_PLATFORM=offscreen QT_QUICK_BACKEND=software \
    "$build/tests/ui/ui_screenshots" "$out"
# The measurements page with live data, paused with the hover read-out, and the recording page.
HOME="$home" XDG_RUNTIME_DIR="$home/run" XDG_CONFIG_HOME="$home/.config" \
    QT_QPA_PLATFORM=offscreen QT_QUICK_BACKEND=software \
    "$build/tests/pages/page_screenshots" "$out"
# The plug-ins page with the live stream plug-in's page, stopped and streaming.
HOME="$home" XDG_RUNTIME_DIR="$home/run" XDG_CONFIG_HOME="$home/.config" \
    QT_QPA_PLATFORM=offscreen QT_QUICK_BACKEND=software \
    "$build/tests/plugins/plugin_page_screenshots" "$out"
# The calibration page locked and unlocked, with a status table and a result dialog.
HOME="$home" XDG_RUNTIME_DIR="$home/run" XDG_CONFIG_HOME="$home/.config" \
    QT_QPA_PLATFORM=offscreen QT_QUICK_BACKEND=software \
    "$build/tests/calibration/calibration_screenshots" "$out"
echo "screenshots: $out"
