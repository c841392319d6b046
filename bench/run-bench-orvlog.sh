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
# in processor time (/usr/bin/time); the targets are judged on the latter.
#
#   run-bench-orvlog.sh <native bin folder> [events] [turns]
#
# Targets: as under Wine. Exits non-zero when one is missed.
set -eu

if [ $# -lt 1 ]; then
    echo "usage: $0 <native bin folder> [events] [turns]" >&2
    exit 2
fi
bin=$1
events=${2:-100000}
turns=${3:-5}
root=$(cd "$(dirname "$0")/.." && pwd)
for file in "$bin/orvlog" "$bin/orv_bench_in_place"; do
    if [ ! -x "$file" ]; then
        echo "$0: $file is missing (build the native-bench preset's orvlog and orv_bench_in_place first)" >&2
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
. "$root/bench/bench-orvlog-pairing.sh"
exit $status
