#!/usr/bin/env bash
# Installs what the program, its tests and benchmarks need on Debian 12. Safe to run again:
# it only calls apt when a package is missing.
set -euo pipefail

packages=(
    cmake ninja-build g++ ccache pkg-config
    qt6-base-dev qt6-declarative-dev qt6-serialport-dev qt6-tools-dev qt6-l10n-tools
    qt6-websockets-dev libqt6websockets6 python3-websockets
    libqcustomplot-dev libbenchmark-dev libqt6svg6
    qml6-module-qtqml qml6-module-qtqml-models qml6-module-qtqml-workerscript
    qml6-module-qtquick qml6-module-qtquick-window qml6-module-qtquick-layouts
    qml6-module-qtquick-controls qml6-module-qtquick-templates qml6-module-qtquick-dialogs
    qml6-module-qt-labs-folderlistmodel qml6-module-qttest
    qt6-translations-l10n
    xvfb xauth libgl1-mesa-dri fonts-dejavu-core imagemagick locales dpkg-dev xdotool
    clang libclang-rt-14-dev
    mosquitto mosquitto-clients libmosquitto-dev python3-paho-mqtt openssl
    libfast-float-dev python3-pandas
    lintian help2man
    influxdb influxdb-client zlib1g-dev
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -gt 0 ]; then
    SUDO=""
    [ "$(id -u)" -ne 0 ] && SUDO="sudo"
    echo "setup: installing ${missing[*]}"
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# A locale with a comma as decimal separator, for the recording tests.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
    SUDO=""
    [ "$(id -u)" -ne 0 ] && SUDO="sudo"
    $SUDO localedef -i de_DE -f UTF-8 de_DE.UTF-8 || echo "setup: could not generate de_DE.UTF-8"
fi
