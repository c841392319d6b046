#!/bin/sh
# run-sdk-client.sh <build dir> <work dir>
#
# Uses the SDK as a client developer does. Installs the build into
# <work dir>/sdk, builds a client project that knows only the SDK (a copy of
# tests/sdk/client, outside the source tree) with find_package, and the C
# client with one compiler line; then runs the programs in a Wine prefix of
# its own, first with nothing registered (each program beside the DLLs with
# a manifest naming them), then with both DLLs registered by regsvr32 from
# the SDK's bin folder; last, with the automation layer registered from
# there too, the SDK's examples/read_events.vbs under the prefix's cscript.
#
# Environment: ORV_CMAKE, ORV_TOOLCHAIN_FILE, ORV_C_COMPILER, ORV_WINE, ORV_WINEBOOT,
# ORV_WINESERVER, WINEARCH.
set -eu

[ $# -eq 2 ] || { echo "usage: $0 <build dir> <work dir>" >&2; exit 2; }
build=$1
work=$2
here=$(cd "$(dirname "$0")" && pwd)

fail() { echo "sdk client: $*" >&2; exit 1; }

rm -rf "$work"
mkdir -p "$work"
sdk=$work/sdk
prefix=$work/wineprefix
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" OANOCACHE=1
trap '"$ORV_WINESERVER" -k 2>/dev/null || true' EXIT

echo "== install into $sdk"
"$ORV_CMAKE" --install "$build" --strip --prefix "$sdk" >"$work/install.log" || { cat "$work/install.log"; fail "install failed"; }

echo "== client project (find_package)"
cp -R "$here/client" "$work/client-src"
"$ORV_CMAKE" -S "$work/client-src" -B "$work/client-build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$ORV_TOOLCHAIN_FILE" -DCMAKE_BUILD_TYPE=Release \
    -DOrvEventLog_DIR="$sdk/lib/cmake/OrvEventLog" >"$work/client-configure.log" 2>&1 ||
    { cat "$work/client-configure.log"; fail "the client project did not configure"; }
"$ORV_CMAKE" --build "$work/client-build" >"$work/client-build.log" 2>&1 ||
    { cat "$work/client-build.log"; fail "the client project did not build"; }

echo "== C client (one compiler line)"
"$ORV_C_COMPILER" -std=c99 -Wall -Wextra -Werror -I"$sdk/include" \
    "$sdk/docs/examples/count_events_c.c" "$sdk/include/OrvEventLog_i.c" \
    -lole32 -loleaut32 -luuid -o "$work/client-build/count_events_c_line.exe" ||
    fail "the C client did not compile with only the SDK's header and GUID source"

programs="count_events read_whole_log async_count count_events_c count_events_c_line"

# What each program is there to show; the text is held against its output.
expect() {
    case $1 in
    count_events) echo "/plant1/EVENTLOGS/1: 300 events, buffer size 1000" ;;
    read_whole_log) echo "read 300 events in [0-9]+ batches, sequence numbers 1 to 300" ;;
    async_count) echo "300 events \\(asynchronous answer, userDef 42\\)" ;;
    count_events_c*) echo "^event 300: type [0-9], domain [0-9]+, number [0-9]+, [0-9]+ arguments" ;;
    esac
}

run_all() {  # run_all <label> <folder>
    for p in $programs; do
        out=$work/$1-$p.out
        status=0
        (cd "$2" && "$ORV_WINE" "./$p.exe" >"$out" 2>&1) || status=$?
        if [ $status -ne 0 ] || ! grep -Eq "$(expect "$p")" "$out"; then
            echo "--- $p ($1), exit status $status:" >&2
            cat "$out" >&2
            fail "$p ($1) did not show what it should"
        fi
        echo "$1: $p ok"
    done
}

echo "== a fresh prefix"
"$ORV_WINEBOOT" -i </dev/null >/dev/null 2>&1
"$ORV_WINESERVER" -w

echo "== registration-free: nothing registered, each program with its manifest"
if "$ORV_WINE" reg query 'HKCR\CLSID\{70E5DEE2-31DC-4C89-92C2-F25E517FC379}' >/dev/null 2>&1; then
    fail "the fresh prefix has the class registered"
fi
app=$work/app-regfree
mkdir -p "$app"
cp "$sdk/bin/OrvEventLog.dll" "$sdk/bin/OrvControllerSim.dll" "$app/"
for p in $programs; do
    cp "$work/client-build/$p.exe" "$app/"
    cp "$sdk/manifests/client.exe.manifest" "$app/$p.exe.manifest"
done
run_all regfree "$app"

echo "== registered machine-wide from the SDK's bin folder"
(cd "$sdk/bin" && "$ORV_WINE" regsvr32 /s OrvEventLog.dll && "$ORV_WINE" regsvr32 /s OrvControllerSim.dll) ||
    fail "regsvr32 failed"
run_all registered "$work/client-build"

echo "== the automation layer from the SDK: registered, the guide's VBScript run from examples/"
for f in bin/OrvEventLogAuto.dll bin/OrvEventLogAuto.tlb manifests/OrvEventLogAuto.dependency.manifest \
         examples/read_events.vbs examples/watch_events.js; do
    [ -f "$sdk/$f" ] || fail "the SDK lacks $f"
done
(cd "$sdk/bin" && "$ORV_WINE" regsvr32 /s OrvEventLogAuto.dll) || fail "regsvr32 OrvEventLogAuto.dll failed"
# With the settings the script tests give it (tests/automation/scripts).
if ! ORVSIM_HISTORY=250 \
    ORVSIM_FAULTS='item=BufSize,kind=fail,hr=0x80040998,after=1,text=controller link down' \
    sh "$here/../automation/scripts/run-script.sh" "$ORV_WINE" "$sdk/examples/read_events.vbs" \
    >"$work/read_events.out" 2>&1; then
    cat "$work/read_events.out" >&2
    fail "the SDK's read_events.vbs did not pass"
fi
echo "registered: read_events.vbs ok"

echo "sdk client: all programs ran, registration-free and registered, and the SDK's script"
