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
# (/usr/bin/time), which a busy machine stretches far less; with the making
# of the log in both, their spread is wide, and they are reported, not
# judged, but for the memory that the listing adds.
# The server is stopped again at the end, whatever the outcome.
#
#   run-bench-wine-orvlog.sh <win32 bin folder> <prefix> [events] [turns]
#
# Then the same work in one process (orv_bench_orvlog.exe): the component's
# reading and orvlog's listing of one log, round by round, each timed on its
# own, with nothing else in the figures. The rates are judged there.
#
# Targets: orvlog at least 60 % of the component's rate (medians of the
# rounds' own shares), to a file and to the null device; the null device no
# slower than a file (the median of the rounds' differences within 5 % of
# the listing); the listing adds at most 2 MiB to the peak memory of the
# process (the median of the turns). Exits non-zero when one is missed.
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
    "$bin/OrvControllerSim.dll" "$bin/orv_bench_wine.exe" "$bin/orvlog.exe" \
    "$bin/orv_bench_orvlog.exe"
out=$(mktemp -d)
orv_bench_prefix "$prefix" win32 'rm -rf "$out"'
orv_bench_register "$bin" regsvr32 OrvControllerSim.dll OrvEventLog.dll
cd "$bin"
export ORVSIM_HISTORY=$events ORVSIM_CAPACITY=$events

orv_pair_component="wine orv_bench_wine.exe --in-place"
orv_pair_orvlog="wine orvlog.exe"
orv_pair_where="under Wine"
orv_pair_inprocess="wine orv_bench_orvlog.exe"
orv_pair_file="Z:$out/pair.json"
orv_pair_memory=2
. "$orv_bench_root/bench/bench-orvlog-pairing.sh"
exit $status
