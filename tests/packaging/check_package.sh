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
expect /usr/lib/korvex4/plugins_NOX/libkorvex4_influxwrite.so
expect /usr/share/applications/korvex4.desktop
expect /usr/share/icons/hicolor/scalable/apps/korvex4.svg
expect /usr/lib/udev/rules.d/60-korvex4.rules
expect /usr/share/korvex4/translations/turkish.qm
expect /usr/share/doc/korvex4/copyright
expect /usr/share/doc/korvex4/changelog.gz
for p in korvex4 korvex4-record korvex4-sim fluxload; do
    expect /usr/share/man/man1/$p.1.gz
done

# The maintainer is a name and an address.
maintainer=$(dpkg-deb -f "$deb" Maintainer)
if printf '%s' "$maintainer" | grep -Eq '^[^<>]+ <[^<>@ ]+@[^<>@ ]+>$'; then
    echo "ok       maintainer $maintainer"
else
    echo "WRONG    maintainer '$maintainer'"
    failures=$((failures + 1))
fi

# Debian's own check of the package: no error and no warning.
if command -v lintian >/dev/null; then
    if lintian --fail-on error,warning "$deb" >"$out/lintian.txt" 2>&1; then
        echo "ok       lintian"
    else
        echo "FAILED   lintian"
        grep -E '^(E|W): ' "$out/lintian.txt" || cat "$out/lintian.txt"
        failures=$((failures + 1))
    fi
else
    echo "MISSING  lintian (scripts/setup.sh installs it)"
    failures=$((failures + 1))
fi

# The program link points at the program in the private folder.
link=$(dpkg-deb -c "$deb" | awk '$6 == "./usr/bin/korvex4" { print $8 }')
if [ "$link" != "../lib/korvex4/KORVEX-4" ]; then
    echo "WRONG    /usr/bin/korvex4 -> '$link'"
    failures=$((failures + 1))
fi

# Run-time dependencies: the shared libraries found by dpkg-shlibdeps and the QML modules.
depends=$(dpkg-deb -f "$deb" Depends)
for p in libqt6serialport6 libqt6quick6 libqt6websockets6 libmosquitto1 libqt6network6 zlib1g qml6-module-qtquick-controls qml6-module-qtquick-dialogs qt6-qpa-plugins; do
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

# The rule keys the tty rule to the bridge's serial ports only.
if printf '%s' "$rules" | grep -q '^SUBSYSTEM=="tty", KERNEL=="ttyUSB\[0-9\]\*"'; then
    echo "ok       rule matches ttyUSB ports only"
else
    echo "MISSING  rule KERNEL==\"ttyUSB[0-9]*\""
    failures=$((failures + 1))
fi

# Installed into a scratch root, the programs are stripped and start from their installed paths.
root="$out/root"
dpkg-deb -x "$deb" "$root"
echo "installed size: $(dpkg-deb -f "$deb" Installed-Size) KiB"
for p in KORVEX-4 korvex4-record korvex4-sim fluxload plugins_NOX/libkorvex4_websocketstream.so; do
    if readelf -S "$root/usr/lib/korvex4/$p" | grep -q '\.debug_info'; then
        echo "NOT STRIPPED $p"
        failures=$((failures + 1))
    else
        echo "ok       stripped $p"
    fi
done
scratch_home="$out/home"
mkdir -p "$scratch_home"
if HOME="$scratch_home" "$root/usr/bin/korvex4-record" --help | grep -q '^usage: korvex4-record '; then
    echo "ok       installed korvex4-record --help"
else
    echo "FAILED   installed korvex4-record --help"
    failures=$((failures + 1))
fi
# Each tool's manual page lists every option its help gives.
for p in korvex4-record korvex4-sim fluxload; do
    help=$(HOME="$scratch_home" "$root/usr/bin/$p" --help 2>&1 || true)
    page=$(gzip -dc "$root/usr/share/man/man1/$p.1.gz" | sed 's/\\-/-/g')
    options=$(printf '%s\n' "$help" | grep -Eo -- '(^|[[:space:]])--?[[:alnum:]][[:alnum:]-]*' | sed 's/^[[:space:]]*//' | sort -u)
    missing_options=""
    for o in $options; do
        printf '%s' "$page" | grep -qF -- "$o" || missing_options="$missing_options $o"
    done
    if [ -n "$options" ] && [ -z "$missing_options" ]; then
        echo "ok       manual page of $p lists its $(printf '%s\n' $options | wc -l) options"
    else
        echo "MISSING  manual page of $p:${missing_options:- no options in its help}"
        failures=$((failures + 1))
    fi
done

# The window starts, loads its pages and ends on SIGTERM with status 0.
log="$scratch_home/Documents/Telmora_Measurement_Technologies/Logs/TelmoraNOX1704_log.txt"
# A single-instance key of its own (and a temporary folder of its own), so a copy of the
# program running beside the test does not turn it away.
mkdir -p "$scratch_home/tmp"
HOME="$scratch_home" XDG_RUNTIME_DIR="$scratch_home" TMPDIR="$scratch_home/tmp" QT_QPA_PLATFORM=offscreen \
    KORVEX4_INSTANCE="package-check-$$" \
    "$root/usr/bin/korvex4" >"$out/window.out" 2>&1 &
window=$!
for _ in $(seq 1 300); do
    grep -q 'started' "$log" 2>/dev/null && break
    kill -0 "$window" 2>/dev/null || break
    sleep 0.1
done
sleep 1
kill -TERM "$window" 2>/dev/null || true
status=0
wait "$window" || status=$?
if [ "$status" -eq 0 ] && grep -q 'started' "$log" 2>/dev/null; then
    echo "ok       installed program starts and ends"
else
    echo "FAILED   installed program start-up (status $status)"
    tail -n 20 "$out/window.out"
    failures=$((failures + 1))
fi

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "package checks passed"
