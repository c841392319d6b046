#!/bin/sh
# orvlog's listing speed under Wine beside the component's figure on the
# same work, in one run and one private prefix: registers
# OrvControllerSim.dll and OrvEventLog.dll, then takes turns, each of them:
#
#   - the component: orv_bench_wine.exe --in-place, reading the log that the
#     simulator makes from ORVSIM_HISTORY in FIFO batches of 1,000 through
#     GetElems in place, timed in its own process (the median of its rounds);
#   - orvlog.exe count of the same log (Wine's start, the component's, the
#     making of the log), then list --format json --batch 1000 to a file and
#     to /dev/null, each a whole process.
#
# orvlog reads the same log (the simulator's history series, 1.5 arguments
# per event) through the same path (in place, batches of 1,000). Its
# listing is each turn's list less that turn's count: paired differences,
# whose spread is given, not the best of one kind less the best of another.
# They are taken in wall time and in the processor time of the process
# (/usr/bin/time); the targets are judged on the latter, which a busy
# machine stretches far less (orvlog's figure is then its own work, not its
# waits; the component's is the wall time of its reading).
# The server is stopped again at the end, whatever the outcome.
#
#   run-bench-wine-orvlog.sh <win32 bin folder> <prefix> [events] [turns]
#
# Targets: orvlog at least 60 % of the component's rate (medians of the
# turns' own shares), to a file and to /dev/null; /dev/null no slower than
# a file (the median of the turns' differences within 5 % of the listing).
# Exits non-zero when one is missed.
set -eu

if [ $# -lt 2 ]; then
    echo "usage: $0 <win32 bin folder> <prefix> [events] [turns]" >&2
    exit 2
fi
bin=$1
prefix=$2
events=${3:-100000}
turns=${4:-5}
. "$(dirname "$0")/bench-wine-prefix.sh"

orv_bench_require "the win32 preset's targets" "$bin/OrvEventLog.dll" \
    "$bin/OrvControllerSim.dll" "$bin/orv_bench_wine.exe" "$bin/orvlog.exe"
out=$(mktemp -d)
orv_bench_prefix "$prefix" win32 'rm -rf "$out"'
orv_bench_register "$bin" regsvr32 OrvControllerSim.dll OrvEventLog.dll
cd "$bin"
export ORVSIM_HISTORY=$events ORVSIM_CAPACITY=$events

# awk does the arithmetic: calc EXPRESSION [VALUES...] with a, b, c.
calc() { awk -v a="${2:-0}" -v b="${3:-0}" -v c="${4:-0}" "BEGIN { print $1 }"; }
# One run of orvlog.exe with the given arguments and output: "<wall seconds>
# <processor seconds> <peak resident KiB>", the processor time the user and
# system time of the process (a busy machine stretches the wall time far
# more than the processor time).
timed() {
    target=$1
    shift
    if ! /usr/bin/time -f '%e %U %S %M' -o "$out/time.txt" wine orvlog.exe "$@" > "$target"; then
        echo "$0: orvlog.exe $* failed" >&2
        exit 1
    fi
    awk '{ printf "%s %.3f %s", $1, $2 + $3, $4 }' "$out/time.txt"
}
url=/BENCH/EVENTLOGS/Main
: > "$out/turns.txt"
turn=1
while [ "$turn" -le "$turns" ]; do
    if ! wine orv_bench_wine.exe --in-place "$events" > "$out/component.txt"; then
        cat "$out/component.txt"
        echo "$0: orv_bench_wine.exe --in-place failed" >&2
        exit 1
    fi
    component=$(awk '/^IN_PLACE/ { split($4, kv, "="); print kv[2] / 1000 }' "$out/component.txt")
    count=$(timed "$out/count.txt" "$url" count)
    file=$(timed "$out/list.json" "$url" list --format json --batch 1000)
    null=$(timed /dev/null "$url" list --format json --batch 1000)
    lines=$(wc -l < "$out/list.json")
    if [ "$(cat "$out/count.txt")" != "$events" ] || [ "$lines" != "$events" ]; then
        echo "$0: orvlog listed $lines events of $(cat "$out/count.txt"), not $events" >&2
        exit 1
    fi
    # The listing of the turn: its list less its count, in wall and in
    # processor time.
    set -- $count $file $null
    listFile=$(calc 'a - b' "$4" "$1")
    listNull=$(calc 'a - b' "$7" "$1")
    cpuFile=$(calc 'a - b' "$5" "$2")
    cpuNull=$(calc 'a - b' "$8" "$2")
    # What the listing adds to the process's peak memory, in MiB.
    memory=$(calc 'a / 1024 - b / 1024' "$6" "$3")
    printf '  turn %d: component %.3f s; count %.3f s (processor %.3f s), list to a file %.3f s (%.3f), to /dev/null %.3f s (%.3f); listing peak +%.1f MiB\n' \
        "$turn" "$component" "$1" "$2" "$4" "$5" "$7" "$8" "$memory"
    echo "$component $listFile $listNull $cpuFile $cpuNull $memory" >> "$out/turns.txt"
    turn=$((turn + 1))
done

# min / median / max of an expression over the turns (c: the component's
# seconds, f and n: the listing to a file and to /dev/null in wall time, pf
# and pn the same in processor time, m what the listing to a file adds to
# the process's peak memory, MiB).
spread() {
    awk -v events="$events" "
        { c = \$1; f = \$2; n = \$3; pf = \$4; pn = \$5; m = \$6; v[k++] = $1 }
        END {
            for (i = 0; i < k; ++i) for (j = i + 1; j < k; ++j) if (v[j] < v[i]) { t = v[i]; v[i] = v[j]; v[j] = t }
            printf \"%.3f %.3f %.3f\", v[0], v[int(k / 2)], v[k - 1]
        }" "$out/turns.txt"
}
median() { spread "$1" | cut -d' ' -f2; }
echo "orvlog list --format json --batch 1000 under Wine beside the component in place: $events events,"
echo "$turns turns, each listing the turn's list less its count (min / median / max over the turns)"
printf '  %-52s %s\n' "the component in place, us per event" "$(spread 'c * 1e6 / events')"
printf '  %-52s %s\n' "orvlog to a file, us per event (wall)" "$(spread 'f * 1e6 / events')"
printf '  %-52s %s\n' "orvlog to /dev/null, us per event (wall)" "$(spread 'n * 1e6 / events')"
printf '  %-52s %s\n' "orvlog to a file, us per event (processor)" "$(spread 'pf * 1e6 / events')"
printf '  %-52s %s\n' "orvlog to /dev/null, us per event (processor)" "$(spread 'pn * 1e6 / events')"
printf '  %-52s %s\n' "orvlog to a file / component, share of rate (processor)" "$(spread '(pf > 0 ? c / pf : 0)')"
printf '  %-52s %s\n' "orvlog to /dev/null / component (processor)" "$(spread '(pn > 0 ? c / pn : 0)')"
printf '  %-52s %s\n' "/dev/null less file, s (processor)" "$(spread 'pn - pf')"
printf '  %-52s %s\n' "the listing's peak memory over the count's, MiB" "$(spread 'm')"

status=0
target() {
    # target TEXT VALUE LIMIT (at least | at most)
    if [ "$(calc "($4 == 1 ? a >= b : a <= b)" "$2" "$3")" = 1 ]; then verdict=met; else
        verdict="NOT MET"; status=1; fi
    printf '  %-58s %7.3f  (%s %.3f)  %s\n' "$1" "$2" "$([ "$4" = 1 ] && echo "at least" || echo "at most")" "$3" "$verdict"
}
echo "Targets"
target "orvlog to a file, share of the component's rate (median)" "$(median '(pf > 0 ? c / pf : 0)')" 0.6 1
target "orvlog to /dev/null, share of the component's rate (median)" "$(median '(pn > 0 ? c / pn : 0)')" 0.6 1
target "/dev/null less file, share of the listing (median)" "$(median '(pf > 0 ? (pn - pf) / pf : 1)')" 0.05 0
exit $status
