#!/bin/sh
# The automation layer's figures under Wine: registers OrvControllerSim.dll,
# OrvEventLog.dll and OrvEventLogAuto.dll in a private Wine prefix, runs
# orv_bench_automation.exe (the same events read through the vtable
# interface, the layer's Read and its ReadTable) and stops that prefix's
# server again, whatever the outcome. The exit status is the program's: 1
# when a target is missed.
#
#   run-bench-wine-automation.sh <win32 bin folder> <prefix> [events]
#
# The log is made in the benchmark's own process by the simulator's
# settings (ORVSIM_HISTORY, ORVSIM_CAPACITY).
set -eu

if [ $# -lt 2 ]; then
    echo "usage: $0 <win32 bin folder> <prefix> [events]" >&2
    exit 2
fi
bin=$1
prefix=$2
events=${3:-100000}
. "$(dirname "$0")/bench-wine-prefix.sh"

orv_bench_require "the win32 preset's targets" "$bin/OrvEventLog.dll" \
    "$bin/OrvControllerSim.dll" "$bin/OrvEventLogAuto.dll" "$bin/orv_bench_automation.exe"
orv_bench_prefix "$prefix" win32
orv_bench_register "$bin" regsvr32 OrvControllerSim.dll OrvEventLog.dll OrvEventLogAuto.dll
cd "$bin"
ORVSIM_HISTORY=$events ORVSIM_CAPACITY=$events wine orv_bench_automation.exe "$events"
