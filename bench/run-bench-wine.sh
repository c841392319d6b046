#!/bin/sh
# Runs the end-to-end figure under Wine: registers OrvControllerSim.dll and
# OrvEventLog.dll in a private Wine prefix, runs orv_bench_wine.exe against
# them, and stops that prefix's server again, whatever the outcome.
#
#   run-bench-wine.sh <win32 bin folder> <prefix> [events]
#
# The prefix is created on first use and kept, so that a rerun starts at
# once. No other prefix or process is touched. OANOCACHE is left unset: the
# figure is what a client sees, with the runtime's string cache as it is.
set -eu

if [ $# -lt 2 ]; then
    echo "usage: $0 <win32 bin folder> <prefix> [events]" >&2
    exit 2
fi
bin=$1
prefix=$2
events=${3:-100000}
here=$(cd "$(dirname "$0")/.." && pwd)

for file in OrvEventLog.dll OrvControllerSim.dll orv_bench_wine.exe; do
    if [ ! -f "$bin/$file" ]; then
        echo "$0: $bin/$file is missing (build the win32 preset's targets first)" >&2
        exit 1
    fi
done

export WINEPREFIX="$prefix"
export WINEARCH=win32
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
unset OANOCACHE || true

sh "$here/cmake/wine-prefix.sh" setup "$prefix"
trap 'sh "$here/cmake/wine-prefix.sh" cleanup "$prefix" >/dev/null' EXIT

cd "$bin"
for dll in OrvControllerSim.dll OrvEventLog.dll; do
    if ! wine regsvr32 /s "$dll"; then
        echo "$0: regsvr32 $dll failed in $prefix" >&2
        exit 1
    fi
done
wine orv_bench_wine.exe "$events"
