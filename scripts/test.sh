#!/usr/bin/env bash
# One command from a fresh Debian machine to a full test run:
# installs the packages, builds with AddressSanitizer and UndefinedBehaviorSanitizer,
# runs every test, then the threaded tests under ThreadSanitizer. Exits non-zero when
# anything fails.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh

BUILD_DIR=${BUILD_DIR:-build/test}
JOBS=$(nproc)

cmake -S . -B "$BUILD_DIR" -G Ninja \
    -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" \
    -DTARNWICK_SANITIZE=ON -DTARNWICK_TESTS=ON
cmake --build "$BUILD_DIR" -j "$JOBS"

# Rendering and audio run for real but headless.
export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen}
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-disk}
export SDL_DISKAUDIOFILE=${SDL_DISKAUDIOFILE:-/dev/null}
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

# A short run of every fuzz target over its seed corpus (clang, libFuzzer).
if [[ -f scripts/fuzz-smoke.sh ]]; then
    bash scripts/fuzz-smoke.sh
fi

ctest --test-dir "$BUILD_DIR" -j "$JOBS" --output-on-failure --timeout 300

# The tests whose code runs on several threads, again under ThreadSanitizer: a build of
# their own that compiles only those tests and the libraries they link.
TSAN_DIR=${TSAN_DIR:-build/tsan}
cmake -S . -B "$TSAN_DIR" -G Ninja \
    -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" \
    -DTARNWICK_TSAN=ON -DTARNWICK_TESTS=ON
cmake --build "$TSAN_DIR" -j "$JOBS" --target threaded_tests
TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1} \
    ctest --test-dir "$TSAN_DIR" -L threads -j "$JOBS" --output-on-failure --timeout 300
