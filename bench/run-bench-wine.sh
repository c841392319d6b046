#!/bin/sh
# Runs the end-to-end figure under Wine: registers OrvControllerSim.dll and
# OrvEventLog.dll in a private Wine prefix, runs orv_bench_wine.exe against
# them, and stops that prefix's server again, whatever the outcome.
#
#   run-bench-wine.sh <win32 bin folder> <prefix> [events] [baseline bin folder] [turns]
#
# With a baseline (the bin folder of another build of OrvEventLog.dll and
# OrvControllerSim.dll, such as the code before a change), the two builds
# take turns in the same prefix, each registered right before its turn and
# read by the same orv_bench_wine.exe; the figures of each are given as the
# minimum, median and maximum over its turns (default 3), and the accessor's
# part of this build is held to at most 60 % of the baseline's, median
# against median. Exits non-zero when a target is missed.
# (bench-wine-prefix.sh: the prefix, kept for the next run.)
set -eu

if [ $# -lt 2 ]; then
    echo "usage: $0 <win32 bin folder> <prefix> [events] [baseline bin folder] [turns]" >&2
    exit 2
fi
bin=$1
prefix=$2
events=${3:-100000}
baseline=${4:-}
turns=${5:-3}
. "$(dirname "$0")/bench-wine-prefix.sh"

orv_bench_require "the win32 preset's targets" \
    "$bin/OrvEventLog.dll" "$bin/OrvControllerSim.dll" "$bin/orv_bench_wine.exe"
out=$(mktemp -d)
orv_bench_prefix "$prefix" win32 'rm -rf "$out"'

if [ -z "$baseline" ]; then
    orv_bench_register "$bin" regsvr32 OrvControllerSim.dll OrvEventLog.dll
    cd "$bin"
    wine orv_bench_wine.exe "$events"
    exit $?
fi

orv_bench_require "the baseline's OrvEventLog and OrvControllerSim" \
    "$baseline/OrvEventLog.dll" "$baseline/OrvControllerSim.dll"
# One turn of one build: its DLLs registered, then the same client.
turn_of() {
    orv_bench_register "$2" regsvr32 OrvControllerSim.dll OrvEventLog.dll
    status=0
    (cd "$bin" && wine orv_bench_wine.exe "$events") > "$out/turn.txt" || status=$?
    # 4: every figure is there, a target of this run is missed (the
    # baseline is expected to miss its own).
    if [ $status -ne 0 ] && [ $status -ne 4 ]; then
        cat "$out/turn.txt"
        echo "$0: orv_bench_wine.exe failed against $2" >&2
        exit 1
    fi
    [ "$1" = build ] && echo "$status" >> "$out/build.status"
    grep '^FIGURES' "$out/turn.txt" | sed "s/^FIGURES/$1/" >> "$out/figures.txt"
    sed -n '1,6p;/platform.s heap  /p' "$out/turn.txt" | sed 's/^/    /'
}
turn=1
while [ "$turn" -le "$turns" ]; do
    echo "turn $turn: baseline ($baseline)"
    turn_of baseline "$baseline"
    echo "turn $turn: this build ($bin)"
    turn_of build "$bin"
    turn=$((turn + 1))
done

# min / median / max of one figure of one build's turns.
spread() {
    awk -v who="$1" -v key="$2" '
        $1 == who { for (i = 2; i <= NF; ++i) { split($i, kv, "="); if (kv[1] == key) v[n++] = kv[2] } }
        END {
            for (i = 0; i < n; ++i) for (j = i + 1; j < n; ++j) if (v[j] < v[i]) { t = v[i]; v[i] = v[j]; v[j] = t }
            printf "%.3f %.3f %.3f", v[0], v[int(n / 2)], v[n - 1]
        }' "$out/figures.txt"
}
echo
echo "$events events, FIFO batches of 1,000, $turns turns of each build (min / median / max of the turns,"
echo "each turn the median of its 5 rounds)"
printf '  %-44s %-28s %-28s\n' "" "baseline" "this build"
for key in whole_ms simulator_ms accessor_ms heap_calls_per_event heap_share; do
    printf '  %-44s %-28s %-28s\n' "$key" "$(spread baseline $key)" "$(spread build $key)"
done
ratio=$(awk -v a="$(spread build accessor_ms | cut -d' ' -f2)" \
            -v b="$(spread baseline accessor_ms | cut -d' ' -f2)" 'BEGIN { printf "%.3f", a / b }')
met=$(awk -v r="$ratio" 'BEGIN { print (r <= 0.60 ? "met" : "NOT MET") }')
echo
echo "Targets"
printf '  %-66s %7s  (at most 0.600)  %s\n' "accessor's part, this build / baseline (medians)" "$ratio" "$met"
calls_missed=$(grep -c '^4$' "$out/build.status" || true)
printf '  %-66s %7s  %s\n' "heap calls per event (each turn's own target, above)" \
    "$(spread build heap_calls_per_event | cut -d' ' -f3)" \
    "$([ "$calls_missed" = 0 ] && echo "met in every turn" || echo "NOT MET in $calls_missed turns")"
[ "$met" = met ] && [ "$calls_missed" = 0 ]
