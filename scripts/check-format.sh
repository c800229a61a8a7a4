#!/usr/bin/env bash
# Checks that every C++ source and header of the checkout is laid out as .clang-format says,
# with Debian's clang-format. Lists the files that differ and exits 1 when there is one;
# `bash scripts/check-format.sh --fix` formats them in place instead.
set -euo pipefail
cd "$(dirname "$0")/.."

if [[ ${1:-} == --fix ]]; then
    git ls-files -z '*.cpp' '*.h' | xargs -0 -P "$(nproc)" -n 50 clang-format -i
    exit 0
fi

faults=$(git ls-files -z '*.cpp' '*.h' |
    xargs -0 -P "$(nproc)" -n 50 clang-format --dry-run 2>&1 |
    sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: warning: code should be clang-formatted.*/\1/p' |
    sort -u)
if [[ -n $faults ]]; then
    echo "$faults"
    echo "check-format: $(wc -l <<<"$faults") file(s) not laid out as .clang-format says;" \
        "bash scripts/check-format.sh --fix formats them"
    exit 1
fi
echo "check-format: every source is laid out as .clang-format says"
