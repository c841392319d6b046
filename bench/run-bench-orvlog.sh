#!/bin/sh
# orvlog's listing speed natively beside the component's figure on the same
# work: the pairing of run-bench-wine-orvlog.sh over the native build, where
# orvlog and orv_bench_in_place both carry the component and the simulator
# and register them in their own process. Each turn:
#
#   - the component: orv_bench_in_place, reading the log that the simulator
#     makes from ORVSIM_HISTORY in FIFO batches of 1,000 through GetElems in
#     place, timed in its own process (the median of its rounds);
#   - orvlog count of the same log, then list --format json --batch 1000 to
#     a file and to /dev/null, each a whole process.
#
# orvlog's listing is each turn's list less that turn's count, in wall and
# in processor time (/usr/bin/time), reported. Then the same work in one process
# (orv_bench_orvlog), where the rates are judged.
#
#   run-bench-orvlog.sh <native bin folder> [events] [turns]
#
# Targets: as under Wine, but the listing may add up to 8 MiB to the peak
# memory: natively a wide character is 4 bytes, and each of the
# simulator's worker threads has a heap of its own. Exits non-zero when one
# is missed.
set -eu

if [ $# -lt 1 ]; then
    echo "usage: $0 <native bin folder> [events] [turns]" >&2
    exit 2
fi
bin=$1
events=${2:-100000}
turns=${3:-5}
root=$(cd "$(dirname "$0")/.." && pwd)
for file in "$bin/orvlog" "$bin/orv_bench_in_place" "$bin/orv_bench_orvlog"; do
    if [ ! -x "$file" ]; then
        echo "$0: $file is missing (build the native-bench preset's orvlog, orv_bench_in_place and orv_bench_orvlog first)" >&2
        exit 1
    fi
done
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
cd "$bin"
export ORVSIM_HISTORY=$events ORVSIM_CAPACITY=$events

orv_pair_component="./orv_bench_in_place"
orv_pair_orvlog="./orvlog"
orv_pair_where="natively"
orv_pair_inprocess="./orv_bench_orvlog"
orv_pair_file="$out/pair.json"
orv_pair_memory=8
. "$root/bench/bench-orvlog-pairing.sh"
exit $status
