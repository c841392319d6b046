#!/bin/sh
# The end-to-end figure under Wine of two win32 builds in one run: the
# product's SSE2 baseline and a build for the compiler's own i686 default
# (configured with ORV_X86_SSE2=OFF: no SSE2, floating point on the x87).
# They take turns, SSE2 first, each registered in the same private prefix
# right before its turn, so that both meet the same drift of a shared
# machine; then one line per turn.
#
#   run-bench-wine-sse2.sh <SSE2 bin folder> <x87 bin folder> <prefix> [events] [turns]
#
# turns (default 2) is how often each build runs; each run is
# run-bench-wine.sh with its own five rounds. The last lines are the medians
# and the best of each build's turns (the heap share: its median in both).
set -eu

if [ $# -lt 3 ]; then
    echo "usage: $0 <SSE2 bin folder> <x87 bin folder> <prefix> [events] [turns]" >&2
    exit 2
fi
sse2=$1
x87=$2
prefix=$3
events=${4:-100000}
turns=${5:-2}
here=$(cd "$(dirname "$0")" && pwd)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

# The figure before "ms" on the line that begins with the given words.
figure() {
    awk -v key="$2" 'index($0, key) == 1 { for (i = 2; i <= NF; ++i) if ($i == "ms") { print $(i - 1); exit } }' "$1"
}
share() {
    awk -v key="$2" 'index($0, key) == 1 { print $(NF - 1); exit }' "$1"
}
# The median of the numbers on standard input, one a line.
median() {
    sort -n | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'
}

turn=1
while [ "$turn" -le "$turns" ]; do
    for build in sse2 x87; do
        if [ $build = sse2 ]; then bin=$sse2; else bin=$x87; fi
        echo "==> turn $turn, $build: $bin"
        sh "$here/run-bench-wine.sh" "$bin" "$prefix" "$events" | tee "$out/$build.$turn"
        echo
    done
    turn=$((turn + 1))
done

echo "==== $events events, FIFO batches of 1,000: the win32 build with and without SSE2 ===="
printf '%-6s %-5s %10s %10s %10s %12s %10s\n' turn build "whole ms" "simulator" "accessor" \
    "heap share" "own ms"
turn=1
while [ "$turn" -le "$turns" ]; do
    for build in sse2 x87; do
        f=$out/$build.$turn
        printf '%-6s %-5s %10s %10s %10s %10s %% %10s\n' "$turn" "$build" \
            "$(figure "$f" '  whole:')" "$(figure "$f" '  simulator:')" \
            "$(figure "$f" '  accessor:')" "$(share "$f" "  the platform's heap")" \
            "$(figure "$f" "  the rest: the component's")"
    done
    turn=$((turn + 1))
done
# The medians of each build's turns, then the best turn of each figure: on
# a shared machine a turn is slowed by what else runs, never sped up.
for statistic in median best; do
    for build in sse2 x87; do
        row=""
        for key in '  whole:' '  simulator:' '  accessor:' "  the rest: the component's"; do
            values=$(for f in "$out/$build".*; do figure "$f" "$key"; done)
            if [ $statistic = median ]; then
                value=$(echo "$values" | median)
            else
                value=$(echo "$values" | sort -n | head -n 1)
            fi
            row="$row $value"
        done
        heap=$(for f in "$out/$build".*; do share "$f" "  the platform's heap"; done | median)
        set -- $row
        printf '%-6s %-5s %10s %10s %10s %10s %% %10s\n' $statistic "$build" "$1" "$2" "$3" \
            "$heap" "$4"
    done
done
