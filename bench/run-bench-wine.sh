#!/bin/sh
# Runs the end-to-end figure under Wine: registers OrvControllerSim.dll and
# OrvEventLog.dll in a private Wine prefix, runs orv_bench_wine.exe against
# them, and stops that prefix's server again, whatever the outcome.
#
#   run-bench-wine.sh <win32 bin folder> <prefix> [events]
# (bench-wine-prefix.sh: the prefix, kept for the next run.)
set -eu

if [ $# -lt 2 ]; then
    echo "usage: $0 <win32 bin folder> <prefix> [events]" >&2
    exit 2
fi
bin=$1
prefix=$2
events=${3:-100000}
. "$(dirname "$0")/bench-wine-prefix.sh"

orv_bench_require "the win32 preset's targets" \
    "$bin/OrvEventLog.dll" "$bin/OrvControllerSim.dll" "$bin/orv_bench_wine.exe"
orv_bench_prefix "$prefix" win32
orv_bench_register "$bin" regsvr32 OrvControllerSim.dll OrvEventLog.dll
cd "$bin"
wine orv_bench_wine.exe "$events"
