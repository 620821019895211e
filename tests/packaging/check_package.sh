#!/usr/bin/env bash
# Builds the .deb from a finished build tree and checks that it installs what a user needs.
# Usage: check_package.sh BUILD_DIR OUT_DIR
set -euo pipefail
build="$1"
out="$2"
rm -rf "$out"
mkdir -p "$out"

cpack --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1 || { cat "$out/cpack.log"; exit 1; }
deb=$(ls "$out"/korvex4_*.deb)
echo "package: $(basename "$deb")"
dpkg-deb -c "$deb" | awk '{ print $6 }' | sed 's|^\./|/|' >"$out/contents.txt"

failures=0
expect() {
    if grep -qx -- "$1" "$out/contents.txt"; then
        echo "ok       $1"
    else
        echo "MISSING  $1"
        failures=$((failures + 1))
    fi
}

expect /usr/lib/korvex4/KORVEX-4
expect /usr/lib/korvex4/korvex4-sim
expect /usr/bin/korvex4
expect /usr/bin/korvex4-sim
expect /usr/lib/korvex4/fluxload
expect /usr/bin/fluxload
expect /usr/lib/korvex4/korvex4-record
expect /usr/bin/korvex4-record
expect /usr/lib/korvex4/plugins_NOX/libkorvex4_websocketstream.so
expect /usr/lib/korvex4/plugins_NOX/libkorvex4_mqttpublish.so
expect /usr/share/applications/korvex4.desktop
expect /usr/share/icons/hicolor/scalable/apps/korvex4.svg
expect /usr/lib/udev/rules.d/60-korvex4.rules
expect /usr/share/korvex4/translations/turkish.qm

# The program link points at the program in the private folder.
link=$(dpkg-deb -c "$deb" | awk '$6 == "./usr/bin/korvex4" { print $8 }')
if [ "$link" != "../lib/korvex4/KORVEX-4" ]; then
    echo "WRONG    /usr/bin/korvex4 -> '$link'"
    failures=$((failures + 1))
fi

# Run-time dependencies: the shared libraries found by dpkg-shlibdeps and the QML modules.
depends=$(dpkg-deb -f "$deb" Depends)
for p in libqt6serialport6 libqt6quick6 libqt6websockets6 libmosquitto1 qml6-module-qtquick-controls qml6-module-qtquick-dialogs qt6-qpa-plugins; do
    if printf '%s' "$depends" | grep -q "\b$p\b"; then
        echo "ok       depends $p"
    else
        echo "MISSING  depends $p"
        failures=$((failures + 1))
    fi
done

# The udev rule sets the latency timer and gives the port to the serial group.
rules=$(dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/lib/udev/rules.d/60-korvex4.rules)
for want in 'ATTRS{idVendor}=="0403"' 'ATTRS{idProduct}=="6015"' 'ATTR{latency_timer}="1"' 'GROUP="dialout"'; do
    if printf '%s' "$rules" | grep -qF -- "$want"; then
        echo "ok       rule $want"
    else
        echo "MISSING  rule $want"
        failures=$((failures + 1))
    fi
done

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "package checks passed"
