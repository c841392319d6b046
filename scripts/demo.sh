#!/usr/bin/env bash
# A short session with the component: OrvEventLog.dll and the controller
# simulator registered in a private Wine prefix (never the user's own), and
# orvlog.exe asking it what a client would ask a controller.
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/.."
root=$PWD
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}

say() { printf '\n\033[1m== %s\033[0m\n' "$*"; }
run() { printf '$ orvlog %s\n' "$*"; wine orvlog.exe "$@"; }

say "Installing what is missing and building the win32 build"
scripts/install-deps.sh
cmake --preset win32 >/dev/null
cmake --build --preset win32 --parallel "$jobs" --target OrvEventLog OrvControllerSim orvlog

prefix=$root/build/demo/wineprefix
export WINEPREFIX=$prefix WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
mkdir -p "$root/build/demo"
say "Preparing a private Wine prefix in build/demo/wineprefix"
sh cmake/wine-prefix.sh setup "$prefix" >/dev/null
trap 'sh "$root/cmake/wine-prefix.sh" cleanup "$prefix" >/dev/null 2>&1 || true' EXIT

cd build/win32/bin
say "Registering OrvEventLog.dll and the controller simulator (regsvr32)"
wine regsvr32 /s OrvEventLog.dll
wine regsvr32 /s OrvControllerSim.dll
echo "registered; every log of the simulated controller starts with a deterministic history"

url=/plant1/EVENTLOGS/main

say "How many events the log holds, and how large its buffer is"
run "$url" count
run "$url" size
run "$url" info

say "The ten newest events, newest first (LIFO)"
run "$url" list --lifo --max 10

say "The whole log read oldest first (FIFO) in batches of 50, as CSV; the total at the end"
printf '$ orvlog %s > build/demo/main.csv\n' "$url list --fifo --batch 50 --format csv"
wine orvlog.exe "$url" list --fifo --batch 50 --format csv > "$root/build/demo/main.csv"
head -4 "$root/build/demo/main.csv"
echo "..."
tail -2 "$root/build/demo/main.csv"
echo "total: $(grep -c . "$root/build/demo/main.csv" | awk '{ print $1 - 1 }') events, one CSV row each after the header"

say "Five seconds of follow while the simulator's live generator posts 4 events a second"
run "$url" follow --simulate 4 --for 5

say "A follow that rides out a lost link: the simulator's fault plan fails three reads"
echo "(ORVSIM_FAULTS makes the 4th to 6th \"Log\" request fail; the buffer of 20 overflows meanwhile)"
faults='item=Log,kind=fail,hr=0x80040998,after=3,times=3,text=controller link down'
printf '$ ORVSIM_FAULTS=%s ORVSIM_CAPACITY=20 orvlog %s\n' "'$faults'" \
    "$url follow --simulate 20 --count 40 --for 20 --format csv --no-header --retry-max 1"
ORVSIM_FAULTS=$faults ORVSIM_CAPACITY=20 wine orvlog.exe "$url" follow --simulate 20 --count 40 \
    --for 20 --format csv --no-header --retry-max 1 > "$root/build/demo/follow.csv"
sequences=$(cut -d, -f3 "$root/build/demo/follow.csv")
echo "printed $(echo "$sequences" | grep -c .) events, sequence numbers $(echo "$sequences" | head -1) to $(echo "$sequences" | tail -1);" \
    "each once: $(echo "$sequences" | sort -n | uniq -d | grep -c . || true) repeated;" \
    "the rest of the range is in the \"events lost\" lines above"

say "Done"
echo "The prefix stays in build/demo/wineprefix; 'make clean' removes it."
