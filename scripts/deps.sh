#!/usr/bin/env bash
# Installs the Debian packages that building, testing and running Tarnwick need.
# Safe to run again: it only calls apt-get when something is missing.
set -euo pipefail

PACKAGES=(
    build-essential cmake ninja-build pkg-config ccache clang lld libclang-rt-14-dev clang-format
    zlib1g-dev libminizip-dev libjpeg62-turbo-dev libjpeg-turbo-progs libvorbisidec-dev
    libsdl2-dev libx11-dev libgles-dev libegl-dev libgl1-mesa-dri libegl-mesa0
    libcurl4-openssl-dev libpng-dev libssl-dev libfreetype-dev fonts-dejavu-core
    libgtest-dev libgmock-dev libbenchmark-dev libcpp-httplib-dev
    rapidjson-dev libpugixml-dev vorbis-tools sox openssl python3
    fluidsynth timgm6mb-soundfont
    xvfb openbox xdotool
)

missing=()
for p in "${PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    SUDO=""
    if [[ $(id -u) -ne 0 ]]; then SUDO="sudo"; fi
    export DEBIAN_FRONTEND=noninteractive
    $SUDO apt-get update -qq
    $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
