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

shopt -s nullglob
sources=(fuzz/*_fuzz.cpp)
if ((${#sources[@]} == 0)); then
    echo "fuzz-smoke: no fuzz targets"
    exit 0
fi

cmake -S . -B "$BUILD_DIR" -G Ninja \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" \
    -DTARNWICK_SANITIZE=ON -DTARNWICK_TESTS=OFF -DTARNWICK_FUZZ=ON
cmake --build "$BUILD_DIR" -j "$(nproc)" --target fuzz_all

# New inputs go to a scratch corpus; the checked-in seeds are only read.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export TMPDIR="$work"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

for src in "${sources[@]}"; do
    name=$(basename "$src" .cpp)
    # Seeds live in fuzz/corpus/<target>/ (or the target's name without "_fuzz").
    seeds=fuzz/corpus/$name
    if [[ ! -d $seeds ]]; then
        seeds=fuzz/corpus/${name%_fuzz}
    fi
    mkdir -p "$work/$name"
    echo "== fuzz $name ($RUNS_PER_TARGET runs, seed $SEED)"
    args=("$work/$name")
    if [[ -d $seeds ]]; then
        args+=("$seeds")
    fi
    log="$BUILD_DIR/$name.log"
    if ! "$BUILD_DIR/fuzz/$name" -runs="$RUNS_PER_TARGET" -seed="$SEED" -timeout=10 \
        -artifact_prefix="$work/$name-" "${args[@]}" >"$log" 2>&1; then
        tail -n 60 "$log"
        echo "fuzz-smoke: $name failed; reproducer:" "$work/$name-"*
        cp "$work/$name-"* "$BUILD_DIR/" 2>/dev/null || true
        exit 1
    fi
    grep -E "^Done [0-9]+ runs" "$log" || true
done
