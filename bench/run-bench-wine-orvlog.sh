#!/bin/sh
# orvlog's listing speed under Wine beside the component's own end-to-end
# figure, in one run and one private prefix: registers OrvControllerSim.dll
# and OrvEventLog.dll, runs orv_bench_wine.exe (the component: 100,000
# events read in FIFO batches of 1,000), then orvlog.exe listing a log of
# as many events as JSON to a file and to /dev/null, and stops the prefix's
# server again, whatever the outcome.
#
#   run-bench-wine-orvlog.sh <win32 bin folder> <prefix> [events] [turns]
#
# orvlog's log is made in its own process by the simulator's settings
# (ORVSIM_HISTORY, ORVSIM_CAPACITY). Each turn times whole processes, so a
# "count" of the same log (Wine's start, the component's, the making of the
# log) is timed beside each listing; the best count of the turns taken off
# the best listing is the listing itself. Load only ever slows a turn.
set -eu

if [ $# -lt 2 ]; then
    echo "usage: $0 <win32 bin folder> <prefix> [events] [turns]" >&2
    exit 2
fi
bin=$1
prefix=$2
events=${3:-100000}
turns=${4:-3}
. "$(dirname "$0")/bench-wine-prefix.sh"

orv_bench_require "the win32 preset's targets" "$bin/OrvEventLog.dll" \
    "$bin/OrvControllerSim.dll" "$bin/orv_bench_wine.exe" "$bin/orvlog.exe"
out=$(mktemp -d)
orv_bench_prefix "$prefix" win32 'rm -rf "$out"'
orv_bench_register "$bin" regsvr32 OrvControllerSim.dll OrvEventLog.dll
cd "$bin"
wine orv_bench_wine.exe "$events" > "$out/component.txt"
component=$(awk '/whole: GetEnumEvents2/ { print $(NF-1) }' "$out/component.txt")
sed -n '1,4p' "$out/component.txt"

now() { date +%s.%N; }
# awk does the arithmetic: calc EXPRESSION [VALUES...] with a, b, c.
calc() { awk -v a="${2:-0}" -v b="${3:-0}" -v c="${4:-0}" "BEGIN { print $1 }"; }
# Seconds of one run of orvlog.exe with the given arguments and output.
timed() {
    target=$1
    shift
    start=$(now)
    if ! ORVSIM_HISTORY=$events ORVSIM_CAPACITY=$events wine orvlog.exe "$@" > "$target"; then
        echo "$0: orvlog.exe $* failed" >&2
        exit 1
    fi
    calc 'a - b' "$(now)" "$start"
}

url=/BENCH/EVENTLOGS/Main
best() { if [ -z "$1" ] || [ "$(calc 'a < b' "$2" "$1")" = 1 ]; then echo "$2"; else echo "$1"; fi; }
best_count=; best_file=; best_null=
turn=1
while [ "$turn" -le "$turns" ]; do
    count=$(timed "$out/count.txt" "$url" count)
    file=$(timed "$out/list.json" "$url" list --format json --batch 1000)
    null=$(timed /dev/null "$url" list --format json --batch 1000)
    lines=$(wc -l < "$out/list.json")
    if [ "$(cat "$out/count.txt")" != "$events" ] || [ "$lines" != "$events" ]; then
        echo "$0: orvlog listed $lines events of $(cat "$out/count.txt"), not $events" >&2
        exit 1
    fi
    printf '  turn %d: count %.3f s, list to a file %.3f s, list to /dev/null %.3f s\n' \
        "$turn" "$count" "$file" "$null"
    best_count=$(best "$best_count" "$count")
    best_file=$(best "$best_file" "$file")
    best_null=$(best "$best_null" "$null")
    turn=$((turn + 1))
done

# The listing itself: the best list less the best count.
file=$(calc 'a - b' "$best_file" "$best_count")
null=$(calc 'a - b' "$best_null" "$best_count")
rate() { calc 'sprintf("%.0f", a / b)' "$events" "$1"; }
share() { calc 'sprintf("%.1f", 100 * a / b / c)' "$events" "$1" "$component"; }
echo "orvlog list --format json --batch 1000 under Wine: $events events, best of $turns turns,"
echo "the best count taken off the best list"
printf '  %-36s %12.0f events/s\n' "the component end to end (above)" "$component"
# A listing no longer than the spread of the counts gives no figure: the
# turns were too few, or the machine too busy, to tell the two apart.
report() {
    if [ "$(calc '(a > 0)' "$2")" = 1 ]; then
        printf '  %-36s %12s events/s  %5s %% of the component  (%.3f s)\n' "$1" \
            "$(rate "$2")" "$(share "$2")" "$2"
    else
        printf '  %-36s no figure: the best listing took no longer than the best count\n' "$1"
        printf '  %-36s (%.3f s against %.3f s); take more turns (BENCH_TURNS_ORVLOG)\n' "" \
            "$(calc 'a + b' "$2" "$best_count")" "$best_count"
    fi
}
report "orvlog to a file" "$file"
report "orvlog to /dev/null" "$null"
