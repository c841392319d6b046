#!/bin/sh
# Runs one fuzz target over its seed corpus and then for a bounded time, and
# prints one summary line: executions, coverage (and how much of it is new
# beyond the corpus), corpus size and failures.
#
#   run-fuzzer.sh <target binary> <seed corpus> <work root> <seconds> [<dictionary>]
#
# <seconds> 0 runs the corpus once and nothing more. New inputs go to
# <work root>/<target>/corpus (the seed corpus is only read); a failing
# input lands in <work root>/<target>/artifacts/. The exit status is the
# fuzzer's: 0 when nothing failed.
#
# Environment: ORV_FUZZ_SECONDS, when set, replaces <seconds> (`make fuzz`
# runs the CTest replays for longer this way); ORV_FUZZ_FLAGS are further
# libFuzzer flags (`make fuzz` sets the input lengths with them);
# ORV_FUZZ_SUMMARY names a file that the summary line is appended to.
set -u

if [ $# -lt 4 ]; then
    echo "usage: $0 <target binary> <seed corpus> <work root> <seconds> [<dictionary>]" >&2
    exit 2
fi
binary=$1
seeds=$2
root=$3
seconds=${ORV_FUZZ_SECONDS:-$4}
dict=${5:-}

name=$(basename "$binary")
work="$root/$name"
mkdir -p "$work/corpus" "$work/artifacts"
log="$work/last-run.log"

if [ "$seconds" -eq 0 ]; then
    bound="-runs=0"
else
    bound="-max_total_time=$seconds"
fi
set -- "$bound" -print_final_stats=1 -timeout=10 -rss_limit_mb=2048 \
       -artifact_prefix="$work/artifacts/"
if [ -n "$dict" ]; then
    set -- "$@" -dict="$dict"
fi
# Word splitting on purpose: one flag a word.
# shellcheck disable=SC2086
set -- "$@" ${ORV_FUZZ_FLAGS:-}

"$binary" "$@" "$work/corpus" "$seeds" >"$log" 2>&1
status=$?

stat() { sed -n "s/^stat::$1: *//p" "$log" | tail -n 1; }
execs=$(stat number_of_executed_units)
added=$(stat new_units_added)
cov_start=$(sed -n 's/.*INITED cov: \([0-9]*\).*/\1/p' "$log" | head -n 1)
cov_end=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' "$log" | tail -n 1)
seed_count=$(find "$seeds" -type f | wc -l)
: "${execs:=0}" "${added:=0}" "${cov_start:=0}" "${cov_end:=$cov_start}"

if [ $status -eq 0 ]; then failures=0; else failures=1; fi
summary=$(printf 'fuzz %-30s %9s executions in %ss, coverage %s edges (%s new beyond the corpus), %s seed inputs, %s new inputs, failures: %s' \
    "$name" "$execs" "$seconds" "$cov_end" "$((cov_end - cov_start))" "$seed_count" "$added" "$failures")
echo "$summary"
if [ -n "${ORV_FUZZ_SUMMARY:-}" ]; then
    echo "$summary" >>"$ORV_FUZZ_SUMMARY"
fi

if [ $status -ne 0 ]; then
    echo "---- $name failed (exit $status); the end of its log ($log):"
    tail -n 60 "$log"
    for artifact in "$work"/artifacts/*; do
        [ -e "$artifact" ] || continue
        echo "---- failing input: $artifact"
        echo "     once the fault is fixed, keep it: cp '$artifact' '$seeds/'"
    done
fi
exit $status
