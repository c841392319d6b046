# Sourced by the scripts that set orvlog beside the component on the same
# work, under Wine and natively: the turns, their paired differences, the
# spreads and the targets. The sourcing script has made the output folder
# $out, gone into the folder of the programs and exported ORVSIM_HISTORY
# and ORVSIM_CAPACITY; it sets
#
#   events, turns         the size of the log, the number of turns
#   orv_pair_component    the command of the component's in-place reading
#                         (its figure on the line "IN_PLACE ... median_ms=")
#   orv_pair_orvlog       the command that runs orvlog
#   orv_pair_where        "under Wine" or "natively", for the report
#   orv_pair_inprocess    the command of orv_bench_orvlog, the pairing in
#                         one process, and orv_pair_file the file it lists to
#   orv_pair_memory       the most MiB that the listing may add to the peak
#                         memory of the process
#
# and exits with the status this leaves in $status (non-zero on a miss).

# awk does the arithmetic: calc EXPRESSION [VALUES...] with a, b, c.
calc() { awk -v a="${2:-0}" -v b="${3:-0}" -v c="${4:-0}" "BEGIN { print $1 }"; }
# One run of orvlog with the given arguments and output: "<wall seconds>
# <processor seconds> <peak resident KiB>", the processor time the user and
# system time of the process (a busy machine stretches the wall time far
# more than the processor time).
timed() {
    target=$1
    shift
    # shellcheck disable=SC2086 # the command is words on purpose
    if ! /usr/bin/time -f '%e %U %S %M' -o "$out/time.txt" $orv_pair_orvlog "$@" > "$target"; then
        echo "$0: $orv_pair_orvlog $* failed" >&2
        exit 1
    fi
    awk '{ printf "%s %.3f %s", $1, $2 + $3, $4 }' "$out/time.txt"
}
url=/BENCH/EVENTLOGS/Main
: > "$out/turns.txt"
turn=1
while [ "$turn" -le "$turns" ]; do
    # shellcheck disable=SC2086
    if ! $orv_pair_component "$events" > "$out/component.txt"; then
        cat "$out/component.txt"
        echo "$0: $orv_pair_component failed" >&2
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
echo "orvlog list --format json --batch 1000 $orv_pair_where beside the component in place: $events events,"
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

# The same work in one process: the component's reading and orvlog's
# listing of one log, round by round, each in its own wall time.
# shellcheck disable=SC2086
if ! $orv_pair_inprocess "$events" "$orv_pair_file" "$turns" > "$out/pair.txt"; then
    cat "$out/pair.txt"
    echo "$0: $orv_pair_inprocess failed" >&2
    exit 1
fi
# pair NAME: "min median max" of a figure of the one-process pairing.
pair() {
    awk -v name="$1" '$1 == "ORVLOG_PAIR" && $2 == name {
        for (i = 3; i <= 5; ++i) { split($i, kv, "="); v[i] = kv[2] }
        print v[3], v[4], v[5] }' "$out/pair.txt"
}
pairMedian() { pair "$1" | cut -d' ' -f2; }
echo "The same in one process ($turns rounds, min / median / max; wall time of each part):"
grep '^  round' "$out/pair.txt"
printf '  %-52s %s\n' "the component in place, us per event" "$(pair component_us_per_event)"
printf '  %-52s %s\n' "orvlog to a file, us per event" "$(pair file_us_per_event)"
printf '  %-52s %s\n' "orvlog to the null device, us per event" "$(pair null_us_per_event)"
printf '  %-52s %s\n' "orvlog to a file / component, share of rate" "$(pair file_share)"
printf '  %-52s %s\n' "orvlog to the null device / component" "$(pair null_share)"
printf '  %-52s %s\n' "null device less file, share of the listing" "$(pair null_less_file_share)"

status=0
target() {
    # target TEXT VALUE LIMIT (at least | at most)
    if [ "$(calc "($4 == 1 ? a >= b : a <= b)" "$2" "$3")" = 1 ]; then verdict=met; else
        verdict="NOT MET"; status=1; fi
    printf '  %-58s %7.3f  (%s %.3f)  %s\n' "$1" "$2" "$([ "$4" = 1 ] && echo "at least" || echo "at most")" "$3" "$verdict"
}
# The rates are judged in one process, where nothing but the work itself is
# timed; the memory on the whole processes.
echo "Targets"
target "orvlog to a file, share of the component's rate (median)" "$(pairMedian file_share)" 0.6 1
target "orvlog to the null device, share of the rate (median)" "$(pairMedian null_share)" 0.6 1
target "null device less file, share of the listing (median)" "$(pairMedian null_less_file_share)" 0.05 0
target "the listing's peak memory over the count's, MiB (median)" "$(median 'm')" "$orv_pair_memory" 0
