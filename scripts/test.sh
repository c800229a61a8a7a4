#!/usr/bin/env bash
# One command from a fresh Debian machine to a full test run:
# installs the packages, builds the Release configuration (the program players get) with the
# bundle's host tools and runs every test there, builds with AddressSanitizer and
# UndefinedBehaviorSanitizer over the same bundle and runs every test again, runs the fuzz
# targets' smoke run, then the threaded tests under ThreadSanitizer. Exits non-zero when
# anything fails, and prints the time of each stage at the end.
set -euo pipefail
cd "$(dirname "$0")/.."

JOBS=$(nproc)
REL_DIR=${REL_DIR:-build/rel}
BUILD_DIR=${BUILD_DIR:-build/test}
TSAN_DIR=${TSAN_DIR:-build/tsan}

# --- The time of each stage: wall clock and the CPU time of what it ran -------------------
STAGES=()
# The user and system seconds of this shell's finished children, into the variable named $1
# (`times` runs in this shell, not in a subshell, which would count only its own children).
TIMES_FILE=$(mktemp)
children_cpu() {
    times >"$TIMES_FILE"
    printf -v "$1" '%s' "$(tail -n 1 "$TIMES_FILE" | awk '{
        total = 0
        for (i = 1; i <= 2; i++) {
            split($i, part, "m"); sub("s", "", part[2]); total += part[1] * 60 + part[2]
        }
        printf "%.1f", total
    }')"
}
print_stages() {
    ((${#STAGES[@]})) || return 0
    echo
    echo "== stages (wall s, CPU s of the stage's processes; $JOBS cores," \
        "load $(cut -d ' ' -f 1-3 /proc/loadavg))"
    printf '%s\n' "${STAGES[@]}"
}
trap 'print_stages; rm -f "$TIMES_FILE"' EXIT
# Runs one stage: stage NAME COMMAND...
stage() {
    local name=$1
    shift
    local wall0 cpu0 wall1 cpu1
    wall0=$(date +%s.%N)
    children_cpu cpu0
    local status=0
    "$@" || status=$?
    wall1=$(date +%s.%N)
    children_cpu cpu1
    STAGES+=("$(awk -v n="$name" -v w0="$wall0" -v w1="$wall1" -v c0="$cpu0" -v c1="$cpu1" \
        -v s="$status" 'BEGIN { printf "%-22s %7.1f %8.1f%s", n, w1 - w0, c1 - c0,
                                 (s ? "  FAILED" : "") }')")
    return "$status"
}

stage deps bash scripts/deps.sh

# A compiler cache when one is installed: its folder stays outside the checkout (ccache's own
# default, or CCACHE_DIR), and paths under the checkout are hashed relative to it so that
# another clone of the same commit hits the same entries. Every build below (the fuzz build
# included) takes the launcher from the environment.
if command -v ccache >/dev/null 2>&1 && [[ -z ${CCACHE_DISABLE:-} ]]; then
    export CMAKE_C_COMPILER_LAUNCHER=ccache
    export CMAKE_CXX_COMPILER_LAUNCHER=ccache
    export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD}
    export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
    ccache --zero-stats >/dev/null 2>&1 || true
fi

# Rendering and audio run for real but headless.
export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen}
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-disk}
export SDL_DISKAUDIOFILE=${SDL_DISKAUDIOFILE:-/dev/null}
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

# The Release build: the program players get, and the one that builds the bundle's host tools
# (optimised, so the songs render quickly) and the bundle every build of this run shares.
release_build() {
    cmake -S . -B "$REL_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARNWICK_TESTS=ON \
        -DTARNWICK_PREBUILT_BUNDLE_DIR= &&
        cmake --build "$REL_DIR" -j "$JOBS"
}
stage release-build release_build
stage release-tests ctest --test-dir "$REL_DIR" -j "$JOBS" --output-on-failure --timeout 300
BUNDLE=$(cd "$REL_DIR" && pwd)/bundle

# The sanitizer build over the Release build's bundle.
asan_build() {
    cmake -S . -B "$BUILD_DIR" -G Ninja \
        -DCMAKE_BUILD_TYPE=Debug \
        -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" \
        -DTARNWICK_SANITIZE=ON -DTARNWICK_TESTS=ON \
        -DTARNWICK_PREBUILT_BUNDLE_DIR="$BUNDLE" &&
        cmake --build "$BUILD_DIR" -j "$JOBS"
}
stage asan-build asan_build

# A short run of every fuzz target over its seed corpus (clang, libFuzzer).
if [[ -f scripts/fuzz-smoke.sh ]]; then
    stage fuzz bash scripts/fuzz-smoke.sh
fi

stage asan-tests ctest --test-dir "$BUILD_DIR" -j "$JOBS" --output-on-failure --timeout 300

# The tests whose code runs on several threads, again under ThreadSanitizer: a build of
# their own that compiles only those tests and the libraries they link.
tsan_build() {
    cmake -S . -B "$TSAN_DIR" -G Ninja \
        -DCMAKE_BUILD_TYPE=Debug \
        -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" \
        -DTARNWICK_TSAN=ON -DTARNWICK_TESTS=ON \
        -DTARNWICK_PREBUILT_BUNDLE_DIR="$BUNDLE" &&
        cmake --build "$TSAN_DIR" -j "$JOBS" --target threaded_tests
}
stage tsan-build tsan_build
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}
stage tsan-tests ctest --test-dir "$TSAN_DIR" -L threads -j "$JOBS" --output-on-failure --timeout 300

if [[ -n ${CMAKE_CXX_COMPILER_LAUNCHER:-} ]]; then
    ccache --show-stats 2>/dev/null | grep -iE 'hits|misses' || true
fi
