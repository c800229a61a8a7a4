#!/usr/bin/env bash
# One command from a fresh Debian machine to a full test run:
# installs the packages, checks the sources' layout, builds the Release configuration (the
# program players get) with the bundle's host tools and runs every test there, builds with
# AddressSanitizer and UndefinedBehaviorSanitizer over the same bundle and runs every test
# again, runs the fuzz targets' smoke run, then the threaded tests under ThreadSanitizer. The
# builds after the first run at a lower priority beside the tests, which mostly wait on real
# time. Exits non-zero when anything fails, and prints the start, wall and CPU time of each
# stage.
set -euo pipefail
cd "$(dirname "$0")/.."

# --every-test: the sanitizer builds define and run every test too, not only what each is there
# to find (README: Tests and artefacts).
EVERY_TEST=OFF
for arg in "$@"; do
    case $arg in
    --every-test) EVERY_TEST=ON ;;
    *)
        echo "usage: scripts/test.sh [--every-test]" >&2
        exit 2
        ;;
    esac
done

JOBS=$(nproc)
# The compilers a build runs at once: three in four of the cores, at least two. Measured on an
# 8-core machine, 6 compilers at once finished as soon as 8 and took a fifth less CPU: beyond 6
# they only slowed one another down.
BUILD_JOBS=${BUILD_JOBS:-$((JOBS * 3 / 4 > 2 ? JOBS * 3 / 4 : 2))}
# The two builds that run side by side with the others take half the cores each, so that
# three builds at once do not hold three full sets of compilers in memory.
SIDE_JOBS=$(((JOBS + 1) / 2))
# A build starts another compiler only while the machine's load is under its cores. The builds
# run beside the tests and beside each other, and together they would start three or four
# compilers a core: measured on an 8-core machine, 12 or 16 compilers at once took longer than
# 8, and a third to a half as much CPU again, the processes slowing one another down.
BUILD_LOAD=${BUILD_LOAD:-$JOBS}
export FUZZ_BUILD_LOAD=$BUILD_LOAD
REL_DIR=${REL_DIR:-build/rel}
BUILD_DIR=${BUILD_DIR:-build/test}
TSAN_DIR=${TSAN_DIR:-build/tsan}

# --- The time of each stage: when it started, its wall clock and the CPU time of what it ran
STAGES=()
RUN_START=$(date +%s.%N)
# Stages that run in the background leave their line and their output here, and every stage
# the CPU time of what it ran.
BG_DIR=$(mktemp -d)
declare -A BG_PIDS=()
# The build folders whose test run failed, a line each.
FAILED_RUNS=$BG_DIR/failed-runs
touch "$FAILED_RUNS"
# The user and system seconds of the calling shell's finished children, printed. A stage runs
# in a subshell of its own and asks this there: the shell that runs the stages also reaps the
# background stages as they end, and their time would otherwise be counted in the stage that
# was running then.
children_cpu() {
    # `times` itself must run in that shell: in a pipeline it would run in a subshell of its own.
    local file=$BG_DIR/times.$BASHPID
    times >"$file"
    tail -n 1 "$file" | awk '{
        total = 0
        for (i = 1; i <= 2; i++) {
            split($i, part, "m"); sub("s", "", part[2]); total += part[1] * 60 + part[2]
        }
        printf "%.1f", total
    }'
}
print_stages() {
    ((${#STAGES[@]})) || return 0
    echo
    echo "== stages (start s, wall s, CPU s of the stage's processes; $JOBS cores," \
        "load $(cut -d ' ' -f 1-3 /proc/loadavg); total" \
        "$(awk -v a="$RUN_START" -v b="$(date +%s.%N)" 'BEGIN { printf "%.0f", b - a }') s)"
    printf '%s\n' "${STAGES[@]}"
    printf '%s\n' "${STAGES[@]}" | awk '{ sub(/  FAILED$/, ""); cpu += $NF }
        END { printf "%-22s %6s %7s %8.1f\n", "total CPU", "", "", cpu }'
}
cleanup() {
    local status=$?
    # A stage that failed ends the run: background stages still running end with it.
    for pid in "${BG_PIDS[@]}"; do
        kill -- "-$pid" 2>/dev/null || true
    done
    print_stages
    # What each failed test said, last, where the end of a long log shows it.
    local dir
    while read -r dir; do
        echo "== failed tests of $dir (whole output: $dir/Testing/Temporary/LastTest.log)"
        bash scripts/failed-tests.sh "$dir" || true
    done <"$FAILED_RUNS"
    rm -rf "$BG_DIR"
    return "$status"
}
trap cleanup EXIT
# Runs one stage: stage NAME COMMAND...
stage() {
    local name=$1
    shift
    local wall0 wall1 cpu status=0
    wall0=$(date +%s.%N)
    (
        status=0
        "$@" || status=$?
        children_cpu >"$BG_DIR/$name.cpu"
        exit "$status"
    ) || status=$?
    wall1=$(date +%s.%N)
    cpu=$(cat "$BG_DIR/$name.cpu" 2>/dev/null || echo 0)
    STAGES+=("$(awk -v n="$name" -v r="$RUN_START" -v w0="$wall0" -v w1="$wall1" -v c="$cpu" \
        -v s="$status" 'BEGIN { printf "%-22s %6.0f %7.1f %8.1f%s", n, w0 - r, w1 - w0, c,
                                (s ? "  FAILED" : "") }')")
    return "$status"
}
# Starts a stage in the background at the idle CPU priority: stage_bg NAME AFTER COMMAND...,
# where AFTER names a background stage to wait for first (or is -). The tests play songs in
# real time on the real program, so a build beside them may only take the cores they leave
# idle: the idle policy (SCHED_IDLE) gives the tests' processes the processor the moment they
# wake, where a niced build would still hold it for its slice and slow a song's frames under
# load. Its output is kept and printed whole when it is waited for.
stage_bg() {
    local name=$1 after=$2
    shift 2
    # A process group of its own, so that a failed run can end the whole stage.
    set -m
    (
        set +e
        chrt --idle -p 0 "$BASHPID" >/dev/null 2>&1 || renice -n 19 -p "$BASHPID" >/dev/null
        # A stage waited for leaves its line when it ends, however it ends; if this run ends
        # first, it ends this stage with it.
        while [[ $after != - && ! -e $BG_DIR/$after.stage ]]; do
            sleep 2
        done
        stage "$name" "$@" >"$BG_DIR/$name.log" 2>&1
        status=$?
        printf '%s\n' "${STAGES[-1]}" >"$BG_DIR/$name.stage"
        exit "$status"
    ) &
    BG_PIDS[$name]=$!
    set +m
}
# Waits for a background stage, prints its output and takes its line; fails as it did.
stage_wait() {
    local name=$1 status=0
    wait "${BG_PIDS[$name]}" || status=$?
    unset "BG_PIDS[$name]"
    echo "== output of the stage $name"
    cat "$BG_DIR/$name.log"
    if [[ -s $BG_DIR/$name.stage ]]; then
        STAGES+=("$(cat "$BG_DIR/$name.stage")")
    fi
    return "$status"
}

stage deps bash scripts/deps.sh
# Every C++ source laid out as .clang-format says (bash scripts/check-format.sh --fix lays them out).
stage format bash scripts/check-format.sh

# A compiler cache when one is installed: its folder stays outside the checkout (ccache's own
# default, or CCACHE_DIR), and paths under the checkout are hashed relative to it so that
# another clone of the same commit hits the same entries. Every build below (the fuzz build
# included) takes the launcher from the environment.
if command -v ccache >/dev/null 2>&1 && [[ -z ${CCACHE_DISABLE:-} ]]; then
    export CMAKE_C_COMPILER_LAUNCHER=ccache
    export CMAKE_CXX_COMPILER_LAUNCHER=ccache
    export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD}
    export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
    # The tests' precompiled header is cached too.
    export CCACHE_SLOPPINESS=${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}
    # The depend mode keys an object on its sources and the headers the compiler reports, where
    # the default runs the preprocessor once more at every miss: a clone built on a machine with
    # an empty cache paid that for every object and got nothing back.
    export CCACHE_DEPEND=${CCACHE_DEPEND:-1}
    ccache --zero-stats >/dev/null 2>&1 || true
fi

# The build's Python is the interpreter itself: a version manager's shim (pyenv's) in its place
# starts a shell and looks the version up at every run, about a second each time.
CMAKE_ARGS=(-G Ninja -DTARNWICK_EVERY_TEST="$EVERY_TEST")
if PYTHON=$(python3 -c 'import sys; print(sys.executable)' 2>/dev/null) && [[ -x $PYTHON ]]; then
    CMAKE_ARGS+=(-DPython3_EXECUTABLE="$PYTHON")
fi

# Rendering and audio run for real but headless.
export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen}
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-disk}
export SDL_DISKAUDIOFILE=${SDL_DISKAUDIOFILE:-/dev/null}
# The software rasteriser draws each program's small screen on one thread beside the program's
# own: by default it starts one a core in every program, and with the tests side by side,
# waking them all at every frame cost a fifth of the program tests' CPU.
export LP_NUM_THREADS=${LP_NUM_THREADS:-1}
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

# The Release build: the program players get, and the one that builds the bundle's host tools
# (optimised, so the songs render quickly) and the bundle every build of this run shares.
release_build() {
    cmake -S . -B "$REL_DIR" "${CMAKE_ARGS[@]}" -DCMAKE_BUILD_TYPE=Release -DTARNWICK_TESTS=ON \
        -DTARNWICK_PREBUILT_BUNDLE_DIR= &&
        cmake --build "$REL_DIR" -j "$BUILD_JOBS" -- -l "$BUILD_LOAD"
}
stage release-build release_build
BUNDLE=$(cd "$REL_DIR" && pwd)/bundle

# The sanitizer build over the Release build's bundle.
asan_build() {
    cmake -S . -B "$BUILD_DIR" "${CMAKE_ARGS[@]}" \
        -DCMAKE_BUILD_TYPE=Debug \
        -DCMAKE_CXX_FLAGS_DEBUG="-g1 -O1" \
        -DTARNWICK_SANITIZE=ON -DTARNWICK_TESTS=ON \
        -DTARNWICK_PREBUILT_BUNDLE_DIR="$BUNDLE" &&
        cmake --build "$BUILD_DIR" -j "$BUILD_JOBS" -- -l "$BUILD_LOAD"
}
# The tests whose code runs on several threads, again under ThreadSanitizer: a build of
# their own that compiles only those tests and the libraries they link.
tsan_build() {
    cmake -S . -B "$TSAN_DIR" "${CMAKE_ARGS[@]}" \
        -DCMAKE_BUILD_TYPE=Debug \
        -DCMAKE_CXX_FLAGS_DEBUG="-g1 -O1" \
        -DTARNWICK_TSAN=ON -DTARNWICK_TESTS=ON \
        -DTARNWICK_PREBUILT_BUNDLE_DIR="$BUNDLE" &&
        cmake --build "$TSAN_DIR" -j "$SIDE_JOBS" \
            $([[ $EVERY_TEST == ON ]] || echo --target threaded_tests) -- -l "$BUILD_LOAD"
}

# The other builds start beside the Release tests and take what the tests leave: the
# sanitizer build first (its tests come next), then the fuzz targets' short run (clang,
# libFuzzer) and the ThreadSanitizer build, which wait for it so that it has those cores alone.
stage_bg asan-build - asan_build
if [[ -f scripts/fuzz-smoke.sh ]]; then
    FUZZ_BUILD_JOBS=$SIDE_JOBS stage_bg fuzz asan-build bash scripts/fuzz-smoke.sh
fi
stage_bg tsan-build asan-build tsan_build
# Runs the tests of a build folder: run_tests DIR [CTEST ARGUMENTS...].
run_tests() {
    local dir=$1
    shift
    ctest --test-dir "$dir" -j "$JOBS" --output-on-failure --timeout 300 "$@" || {
        echo "$dir" >>"$FAILED_RUNS"
        return 1
    }
}
stage release-tests run_tests "$REL_DIR"
stage_wait asan-build
stage asan-tests run_tests "$BUILD_DIR"
if [[ -f scripts/fuzz-smoke.sh ]]; then
    stage_wait fuzz
fi
stage_wait tsan-build
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}
stage tsan-tests run_tests "$TSAN_DIR" $([[ $EVERY_TEST == ON ]] || echo -L threads)

if [[ -n ${CMAKE_CXX_COMPILER_LAUNCHER:-} ]]; then
    ccache --show-stats 2>/dev/null | grep -iE 'hits|misses' || true
fi
