#!/bin/sh
# Runs the figure of a 64-bit client through the DLL surrogate beside the
# in-process one: in a private 64-bit Wine prefix, registers the win32
# build's OrvEventLog.dll, OrvControllerSim.dll and their proxy DLLs with
# the 32-bit regsvr32 and the win64 build's proxy DLLs with the 64-bit one,
# runs orv_bench_surrogate.exe, and stops that prefix's server again,
# whatever the outcome (which ends any surrogate still running there).
#
#   run-bench-wine-surrogate.sh <win64 build folder> <win32 bin folder> <prefix> [events] [watch seconds]
#
# The win64 build's own OrvEventLog.dll and simulator are not registered:
# the benchmark loads them from its folder. The simulator of either side
# makes its log from ORVSIM_HISTORY and ORVSIM_CAPACITY, set here in the
# client's environment, which the surrogate Wine starts from it inherits.
# No other prefix or process is touched.
set -eu

if [ $# -lt 3 ]; then
    echo "usage: $0 <win64 build folder> <win32 bin folder> <prefix> [events] [watch seconds]" >&2
    exit 2
fi
build64=$1
bin32=$2
prefix=$3
events=${4:-100000}
watch=${5:-30}
bin64=$build64/bin
# The win64 build's Wine tools.
cached() { sed -n "s/^$1:FILEPATH=//p" "$build64/CMakeCache.txt"; }
orv_bench_wine=$(cached ORV_WINE_EXECUTABLE)
export ORV_WINEBOOT="$(cached ORV_WINEBOOT_EXECUTABLE)"
export ORV_WINESERVER="$(cached ORV_WINESERVER_EXECUTABLE)"
. "$(dirname "$0")/bench-wine-prefix.sh"

orv_bench_require "the win32 and win64 presets' targets" \
    "$bin64/orv_bench_surrogate.exe" "$bin64/OrvEventLog.dll" "$bin64/OrvControllerSim.dll" \
    "$bin64/OrvEventLogPS.dll" "$bin64/OrvControllerSimPS.dll" \
    "$bin32/OrvEventLog.dll" "$bin32/OrvControllerSim.dll" \
    "$bin32/OrvEventLogPS.dll" "$bin32/OrvControllerSimPS.dll"
orv_bench_prefix "$prefix" win64
orv_bench_register "$bin32" 'C:\windows\syswow64\regsvr32.exe' \
    OrvEventLog.dll OrvControllerSim.dll OrvEventLogPS.dll OrvControllerSimPS.dll
orv_bench_register "$bin64" 'C:\windows\system32\regsvr32.exe' \
    OrvEventLogPS.dll OrvControllerSimPS.dll

cd "$bin64"
ORVSIM_HISTORY=$events ORVSIM_CAPACITY=$events "$orv_bench_wine" orv_bench_surrogate.exe "$events" "$watch"
