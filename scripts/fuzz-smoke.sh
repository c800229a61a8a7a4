#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build/fuzz and runs each over its seed corpus
# (fuzz/corpus/<target>/) with a short fixed-seed mutation run. Exits non-zero when a
# target crashes.
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD_DIR=${FUZZ_BUILD_DIR:-build/fuzz}
# A fixed seed and a fixed number of runs keep the smoke run the same on every machine;
# longer fuzzing is for developers (FUZZ_RUNS, FUZZ_SEED).
RUNS_PER_TARGET=${FUZZ_RUNS:-2000}
SEED=${FUZZ_SEED:-1}
# The inputs the fuzzing makes are at most this long (FUZZ_MAX_LEN; a target whose inputs are
# longer by nature has its own below). Without a limit libFuzzer takes the largest seed's
# length, and the few seeds of a hundred kilobytes that check a parser's time bound would
# slow every execution of their target a hundredfold. Those seeds are run whole, each under
# the time bound, by the pass over the seeds that comes first.
MAX_LEN=${FUZZ_MAX_LEN:-4096}
declare -A TARGET_MAX_LEN=(
    [SaveFile_fuzz]=8668 # a save file's length
)
TIMEOUT_S=10

shopt -s nullglob
sources=(fuzz/*_fuzz.cpp)
if ((${#sources[@]} == 0)); then
    echo "fuzz-smoke: no fuzz targets"
    exit 0
fi

cmake -S . -B "$BUILD_DIR" -G Ninja \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g1 -O1" \
    -DTARNWICK_SANITIZE=ON -DTARNWICK_TESTS=OFF -DTARNWICK_FUZZ=ON
# No new compiler while the machine's load is at FUZZ_BUILD_LOAD (its cores unless given).
cmake --build "$BUILD_DIR" -j "${FUZZ_BUILD_JOBS:-$(nproc)}" --target fuzz_all \
    -- -l "${FUZZ_BUILD_LOAD:-$(nproc)}"

# New inputs go to a scratch corpus; the checked-in seeds are only read.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export TMPDIR="$work"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

# One target's whole run; its report goes to standard output (captured per target below).
fuzz_one() {
    local src=$1 name seeds log started startup startupUnits elapsed units fuzzed fuzzing rate
    name=$(basename "$src" .cpp)
    # Seeds live in fuzz/corpus/<target>/ (or the target's name without "_fuzz").
    seeds=fuzz/corpus/$name
    if [[ ! -d $seeds ]]; then
        seeds=fuzz/corpus/${name%_fuzz}
    fi
    mkdir -p "$work/$name"
    echo "== fuzz $name ($RUNS_PER_TARGET runs, seed $SEED, inputs up to" \
        "${TARGET_MAX_LEN[$name]:-$MAX_LEN} bytes)"
    args=("$work/$name")
    if [[ -d $seeds ]]; then
        args+=("$seeds")
    fi
    log="$BUILD_DIR/$name.log"
    # Start-up and the seeds alone first, each whole and under the time bound, so that the
    # rate below is that of the fuzzing.
    started=$(date +%s%N)
    if ! "$BUILD_DIR/fuzz/$name" -runs=0 -timeout="$TIMEOUT_S" -print_final_stats=1 \
        -artifact_prefix="$work/$name-start-" "${args[@]}" >"$log.start" 2>&1; then
        tail -n 60 "$log.start"
        echo "fuzz-smoke: $name failed on its seeds; reproducer:" "$work/$name-start-"*
        cp "$work/$name-start-"* "$BUILD_DIR/" 2>/dev/null || true
        return 1
    fi
    startup=$(($(date +%s%N) - started))
    startupUnits=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log.start" | tail -n 1)
    started=$(date +%s%N)
    if ! "$BUILD_DIR/fuzz/$name" -runs="$RUNS_PER_TARGET" -seed="$SEED" -timeout="$TIMEOUT_S" \
        -max_len="${TARGET_MAX_LEN[$name]:-$MAX_LEN}" -print_final_stats=1 \
        -artifact_prefix="$work/$name-" "${args[@]}" >"$log" 2>&1; then
        tail -n 60 "$log"
        echo "fuzz-smoke: $name failed; reproducer:" "$work/$name-"*
        cp "$work/$name-"* "$BUILD_DIR/" 2>/dev/null || true
        return 1
    fi
    grep -E "^Done [0-9]+ runs" "$log" || true
    # The rate of the fuzzing: the run less its start-up (the target is 1,000 executions a
    # second or more in this build). When the fuzzing is too quick to tell apart from the
    # start-up, the rate of the whole run (a lower bound) is given.
    elapsed=$(($(date +%s%N) - started))
    units=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    units=${units:-0}
    fuzzed=$((units - ${startupUnits:-0}))
    fuzzing=$((elapsed - startup))
    if ((fuzzing >= 100000000)); then
        rate=$((fuzzed * 1000000000 / fuzzing))
        echo "fuzz-smoke: $name: $fuzzed executions in $((fuzzing / 1000000)) ms after a" \
            "start-up of $((startup / 1000000)) ms: $rate a second"
    else
        rate=$((units * 1000000000 / (elapsed > 0 ? elapsed : 1)))
        echo "fuzz-smoke: $name: $units executions in $((elapsed / 1000000)) ms with the" \
            "start-up: at least $rate a second"
    fi
    if ((rate < 1000)); then
        echo "fuzz-smoke: warning: $name runs below 1,000 executions a second"
    fi
}

# The targets run side by side, one per core (each is single-threaded); their reports are
# printed whole, in the targets' order, once all have run.
pids=()
for src in "${sources[@]}"; do
    while (($(jobs -rp | wc -l) >= $(nproc))); do
        wait -n || true
    done
    name=$(basename "$src" .cpp)
    fuzz_one "$src" >"$work/$name.report" 2>&1 &
    pids+=($!)
done
failed=0
for i in "${!sources[@]}"; do
    status=0
    wait "${pids[$i]}" || status=$?
    cat "$work/$(basename "${sources[$i]}" .cpp).report"
    if ((status != 0)); then
        failed=1
    fi
done
exit "$failed"
