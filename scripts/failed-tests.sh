#!/usr/bin/env bash
# Prints what each failed test of a ctest run said of its failure, a few lines each: the
# name, then every "Failure" line of GoogleTest with the lines that explain it (the run's
# full output stays in the build folder's Testing/Temporary/LastTest.log).
# Usage: scripts/failed-tests.sh BUILD_DIR
set -euo pipefail
dir=$1/Testing/Temporary
log=$dir/LastTest.log
[[ -f $log ]] || log=$dir/LastTest.log.tmp
[[ -f $log ]] || exit 0
awk '
    function flush() {
        if (failed && name != "") {
            printf "-- %s\n%s", name, (said == "" ? "   (no failure line: see the full log)\n" : said)
        }
        name = ""; said = ""; failed = 0; keep = 0; lines = 0
    }
    /^[0-9]+\/[0-9]+ Testing: / { flush(); name = $3; next }
    /^Test Failed\./ { failed = 1; next }
    /: Failure$/ || /^(==[0-9]+==)?ERROR: / || /^WARNING: ThreadSanitizer/ { keep = 5 }
    keep > 0 && lines < 10 {
        said = said "   " substr($0, 1, 160) "\n"; --keep; ++lines
    }
    END { flush() }
' "$log"
