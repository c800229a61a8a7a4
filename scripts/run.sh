#!/usr/bin/env bash
# Runs Tarnwick from a fresh Debian machine: installs the packages, builds the program in
# Release and starts it with the arguments given (see: scripts/run.sh --help). It opens a
# window where a display exists and runs headless otherwise.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh

BUILD_DIR=${BUILD_DIR:-build/run}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARNWICK_TESTS=OFF >/dev/null
cmake --build "$BUILD_DIR" -j "$(nproc)" --target tarnwick bundle

# Without a sound card the audio goes to a sink that keeps real time.
if [[ -z "${SDL_AUDIODRIVER:-}" ]] && ! ls /dev/snd/pcm* >/dev/null 2>&1; then
    export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null
fi

exec "$BUILD_DIR/tarnwick" "$@"
