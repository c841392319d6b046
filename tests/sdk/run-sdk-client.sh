#!/bin/sh
# run-sdk-client.sh <source dir> <build dir> <work dir>
#
# Uses the SDK as a client developer does. Packs the build as make sdk does
# (scripts/sdk-package.sh) into <work dir>/out, checks what the SDK holds
# (root files, stripped binaries with their debugging information beside
# them, version resources, a guide that names only what the SDK holds,
# headers in every language version they claim), builds a client project
# that knows only the SDK (a copy of tests/sdk/client, outside the source
# tree) with find_package, with mingw-w64's GCC and with clang, and the C
# client with one compiler line; then runs the programs in a Wine prefix of
# its own: registration-free, registered machine-wide and, from the x64 SDK,
# a 64-bit client of bin/x86/'s component in the DLL surrogate; then
# registers per user (Wine activates no per-user class, so no program runs
# there). After each registration is removed the registry is as it was
# before (Wine's per-boot keys aside). The x64 SDK's packing must also
# refuse a win32 build that is missing or older than its sources, and
# leave nothing behind. Last, with the automation layer registered from
# bin/ too, the SDK's examples/read_events.vbs runs under the prefix's
# cscript.
#
# Environment: ORV_CMAKE, ORV_TOOLCHAIN_FILE, ORV_MINGW_TRIPLE, ORV_WINE,
# ORV_WINEBOOT, ORV_WINESERVER, WINEARCH; ORV_SDK_BINARIES and
# ORV_SDK_X86_BINARIES, the binaries bin/ and bin/x86/ must hold
# (cmake/OrvSdkBinaries.cmake).
set -eu

[ $# -eq 3 ] || { echo "usage: $0 <source dir> <build dir> <work dir>" >&2; exit 2; }
source=$1
build=$2
work=$3
here=$(cd "$(dirname "$0")" && pwd)
triple=$ORV_MINGW_TRIPLE

fail() { echo "sdk client: $*" >&2; exit 1; }

rm -rf "$work"
mkdir -p "$work"
prefix=$work/wineprefix
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" OANOCACHE=1
trap '"$ORV_WINESERVER" -k 2>/dev/null || true' EXIT

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
x64=false
[ "$triple" = x86_64-w64-mingw32 ] && x64=true

# --------------------------------------------------------------------------
echo "== pack the SDK"
ORV_CMAKE="$ORV_CMAKE" "$source/scripts/sdk-package.sh" "$build" "$work/out" >"$work/pack.log" ||
    fail "packing the SDK failed"
sdk=$(tail -n 1 "$work/pack.log")
name=$(basename "$sdk")
for f in "$sdk.zip" "$sdk-debug.zip"; do [ -s "$f" ] || fail "no $f"; done
[ -z "$(find "$work/out" -mindepth 1 -name '.*')" ] || fail "packing left a staging folder in $work/out"

if $x64; then
    echo "== packing refuses a win32 build that is missing or older than its sources"
    # A stand-in for the win32 build whose SDK target is out of date.
    stale=$work/stale-win32
    mkdir -p "$stale/src"
    cat >"$stale/src/CMakeLists.txt" <<'EOF'
cmake_minimum_required(VERSION 3.25)
project(StaleWin32 NONE)
add_custom_command(OUTPUT "${CMAKE_BINARY_DIR}/bin/OrvEventLog.dll"
    COMMAND ${CMAKE_COMMAND} -E copy "${CMAKE_SOURCE_DIR}/source.txt" "${CMAKE_BINARY_DIR}/bin/OrvEventLog.dll"
    DEPENDS "${CMAKE_SOURCE_DIR}/source.txt")
add_custom_target(orv_sdk DEPENDS "${CMAKE_BINARY_DIR}/bin/OrvEventLog.dll")
EOF
    echo old >"$stale/src/source.txt"
    "$ORV_CMAKE" -S "$stale/src" -B "$stale/build" -G Ninja >/dev/null &&
        "$ORV_CMAKE" --build "$stale/build" --target orv_sdk >/dev/null || fail "the stand-in did not build"
    sleep 1
    echo newer >"$stale/src/source.txt"
    for case in "$work/no-win32-build:there is none" "$stale/build:is older than its sources"; do
        dir=${case%%:*}
        why=${case#*:}
        status=0
        ORV_X86_BUILD_DIR=$dir ORV_CMAKE="$ORV_CMAKE" "$source/scripts/sdk-package.sh" \
            "$build" "$work/refused" >"$work/refused.log" 2>&1 || status=$?
        [ $status -ne 0 ] || fail "packing took the win32 build in $dir"
        # CMake wraps its messages' lines.
        tr -s ' \n' '  ' <"$work/refused.log" | grep -q "$why" ||
            { cat "$work/refused.log" >&2; fail "packing did not say \"$why\""; }
        [ -z "$(ls -A "$work/refused")" ] || fail "a refused packing left $(ls -A "$work/refused")"
        echo "refused: $dir ($why)"
    done
fi

# --------------------------------------------------------------------------
echo "== the root files"
[ "$(cat "$sdk/VERSION")" = "$version" ] || fail "VERSION holds \"$(cat "$sdk/VERSION")\", not $version"
grep -q "Copyright (c) [0-9]* OrvEventLog project" "$sdk/LICENSE" || fail "LICENSE has no copyright line"
for text in "docs/guide.md" "find_package(OrvEventLog" "OrvEventLog_i.c" "$version"; do
    grep -qF "$text" "$sdk/README.md" || fail "README.md does not mention $text"
done

# --------------------------------------------------------------------------
echo "== every binary stripped, its debugging information in debug/"
binaries=$ORV_SDK_BINARIES
x86_binaries=$ORV_SDK_X86_BINARIES
[ -n "$binaries" ] && { ! $x64 || [ -n "$x86_binaries" ]; } || fail "no ORV_SDK_BINARIES, ORV_SDK_X86_BINARIES"
shipped=$(cd "$sdk" && find bin -name '*.dll' -o -name '*.exe' | sort | tr '\n' ' ')
expected=$(echo $binaries $x86_binaries | tr ' ' '\n' | sort | tr '\n' ' ')
[ "$shipped" = "$expected" ] || fail "bin/ holds [$shipped], not [$expected]"
crc_of() {  # the CRC-32 of a file, as gzip's trailer holds it (the checksum .gnu_debuglink uses)
    gzip -c "$1" | tail -c 8 | head -c 4 | od -An -tx1 | tr -d ' \n'
}
for binary in $binaries $x86_binaries; do
    tools=$triple
    case $binary in bin/x86/*) tools=i686-w64-mingw32 ;; esac
    file=$sdk/$binary
    debug=$sdk/debug/${binary#bin/}.debug
    sections=$("$tools-objdump" -h "$file" | awk '$2 ~ /^\./ { print $2 }' | tr '\n' ' ')
    case " $sections" in *" .debug_"*) fail "$binary is not stripped: $sections" ;; esac
    case " $sections " in *" .gnu_debuglink "*) ;; *) fail "$binary has no .gnu_debuglink: $sections" ;; esac
    [ -s "$debug" ] || fail "no debugging information $debug for $binary"
    "$tools-objdump" -h "$debug" | grep -q ' \.debug_info ' || fail "$debug holds no .debug_info"
    link=$work/debuglink
    "$tools-objcopy" --dump-section .gnu_debuglink="$link" "$file" "$work/scratch.bin"
    linked=$(tr '\0' '\n' <"$link" | head -n 1)
    [ "$linked" = "$(basename "$debug")" ] || fail "$binary names \"$linked\", not $(basename "$debug")"
    [ "$(tail -c 4 "$link" | od -An -tx1 | tr -d ' \n')" = "$(crc_of "$debug")" ] ||
        fail "the checksum in $binary's .gnu_debuglink is not that of $debug"
    # Symbolised: with the debug file beside the stripped binary, the address
    # of a function of our own (DllGetClassObject, orvlog's main) has a
    # source line; without it, none.
    address=$("$tools-nm" "$debug" | awk '$2 == "T" && $3 ~ /^_?(DllGetClassObject(@12)?|main)$/ { print $1; exit }')
    [ -n "$address" ] || fail "$debug has no DllGetClassObject or main"
    beside=$work/symbolise
    rm -rf "$beside" && mkdir -p "$beside"
    cp "$file" "$beside/"
    line_without=$("$tools-addr2line" -e "$beside/$(basename "$file")" "0x$address")
    cp "$debug" "$beside/"
    line_with=$("$tools-addr2line" -e "$beside/$(basename "$file")" "0x$address")
    case $line_with in "??:"*|"") fail "$binary at 0x$address: no source line with $debug beside it" ;; esac
    case $line_without in "??:"*) ;; *) fail "$binary at 0x$address has a line without its debug file: $line_without" ;; esac
    echo "$binary: stripped; ${debug#$sdk/} symbolises 0x$address as ${line_with##*/}"
done

# --------------------------------------------------------------------------
echo "== the guide names only what the SDK holds"
# Every path of the source tree's or the SDK's folders that the guide
# names, "<sdk>/..." too, must be in the SDK (bin/x86/ and debug/x86/ only
# in the x64 one).
# A path is a word that starts with one of those folders and is a folder
# ("docs/"), a file ("docs/guide.md") or follows "<sdk>/"; "proxy/stub" in
# prose is none.
grep -oE '(^|[ `(]|<sdk>/)(bin|include|lib|manifests|docs|debug|contract|connection|platform|framework|enum|eventlog|module|simulator|proxy|tools|tests|bench|cmake|scripts|build)/[A-Za-z0-9_.<>/*+-]*' \
    "$sdk/docs/guide.md" | sed -e 's|^[ `(]||' -e 's|[.,]*$||' |
    grep -E '^<sdk>/|/$|/[^/]*[.][^/]*$' | sed 's|^<sdk>/||' | sort -u >"$work/guide-paths"
[ -s "$work/guide-paths" ] || fail "found no paths in the guide"
while read -r path; do
    case $path in bin/x86*|debug/x86*) $x64 || continue ;; esac
    [ -e "$sdk/$path" ] || fail "the guide names $path, which the SDK does not hold"
done <"$work/guide-paths"
echo "$(wc -l <"$work/guide-paths") paths, all in the SDK"

# --------------------------------------------------------------------------
echo "== the headers in the language versions they claim"
gcc_dir=$(dirname "$("$triple-g++-posix" -print-libgcc-file-name)")
clang_cxx_flags="--target=$triple -isystem $gcc_dir/include/c++ -isystem $gcc_dir/include/c++/$triple -isystem $gcc_dir/include/c++/backward"
lang=$work/lang
mkdir -p "$lang"
printf '#include "OrvEventLog.h"\nint main(void) { OrvContainData d = data; return (int)d; }\n' >"$lang/header.c"
printf '#include "OrvConnection.h"\n#include "IOrvSimControl.h"\nint main(void) { return IsEqualIID(&IID_IOrvSimControl, &CLSID_OrvConnection) + (int)OrvSimFault_ReplyFails; }\n' >"$lang/simulator.c"
printf '#include "OrvEventLog.h"\nint main() { IOrvEventLog* log = 0; return IsEqualIID(__uuidof(IOrvEventLog), IID_IOrvEventLog) && IID_PPV_ARGS_Helper(&log) ? 0 : 1; }\n' >"$lang/header.cpp"
printf '#include "OrvHolders.h"\n#include "OrvConnection.h"\n#include "IOrvSimControl.h"\nint main() { OrvComPtr<IOrvSimControl> control; OrvBstr text; return control || text ? 1 : 0; }\n' >"$lang/holders.cpp"
# check <expected: ok|error> <label> <compiler and flags...>: in the
# background, three at a time, its verdict in $lang/<label>.verdict.
running=0
check() {
    expected=$1 label=$2
    shift 2
    (
        status=0
        "$@" -Wall -Wextra -Werror -I"$sdk/include" -fsyntax-only >"$lang/$label.out" 2>&1 || status=$?
        verdict=$expected
        if [ $expected = ok ] && [ $status -ne 0 ]; then
            verdict="does not compile cleanly"
        elif [ $expected = error ] && ! grep -q "OrvHolders.h needs C++11 or later" "$lang/$label.out"; then
            verdict="does not stop with the header's own #error"
        fi
        echo "$verdict" >"$lang/$label.verdict"
    ) &
    running=$((running + 1))
    if [ $running -ge 3 ]; then
        wait
        running=0
    fi
}
for compiler in gcc clang; do
    if [ $compiler = gcc ]; then
        cc="$triple-gcc-posix"
        cxx="$triple-g++-posix"
    else
        cc="clang --target=$triple"
        cxx="clang++ $clang_cxx_flags"
    fi
    check ok "$compiler-C89-pedantic" $cc -std=c89 -pedantic "$lang/header.c"
    check ok "$compiler-simulator-ids-C99-pedantic" $cc -std=c99 -pedantic "$lang/simulator.c"
    for std in c++98 c++11 c++17; do
        check ok "$compiler-OrvEventLog.h-$std-pedantic" $cxx -std=$std -pedantic "$lang/header.cpp"
    done
    check error "$compiler-OrvHolders.h-c++98" $cxx -std=c++98 "$lang/holders.cpp"
    check ok "$compiler-OrvHolders.h-c++11" $cxx -std=c++11 "$lang/holders.cpp"
done
# MSVC's way to __uuidof, __declspec(uuid), as clang takes it when it is
# told it is MSVC: the header must give the interfaces their ids that way.
check ok "clang-as-MSVC-OrvEventLog.h-c++17" clang++ $clang_cxx_flags -fms-extensions -D_MSC_VER=1920 \
    -std=c++17 "$lang/header.cpp"
wait
for verdict in "$lang"/*.verdict; do
    label=$(basename "$verdict" .verdict)
    case $(cat "$verdict") in
    ok|error) echo "$label: $(cat "$verdict")" ;;
    *) cat "$lang/$label.out" >&2; fail "$label: $(cat "$verdict")" ;;
    esac
done

# --------------------------------------------------------------------------
echo "== the client project (find_package), with GCC and with clang"
cp -R "$here/client" "$work/client-src"
for compiler in gcc clang; do
    if [ $compiler = gcc ]; then
        set -- -DCMAKE_TOOLCHAIN_FILE="$ORV_TOOLCHAIN_FILE"
    else
        set -- -DCMAKE_TOOLCHAIN_FILE="$here/clang-mingw-toolchain.cmake" -DORV_MINGW_TRIPLE="$triple"
    fi
    out=$work/client-$compiler
    "$ORV_CMAKE" -S "$work/client-src" -B "$out" -G Ninja "$@" -DCMAKE_BUILD_TYPE=Release \
        -DOrvEventLog_DIR="$sdk/lib/cmake/OrvEventLog" >"$out.configure.log" 2>&1 ||
        { cat "$out.configure.log"; fail "the client project did not configure with $compiler"; }
    "$ORV_CMAKE" --build "$out" --parallel 3 >"$out.build.log" 2>&1 ||
        { cat "$out.build.log"; fail "the client project did not build with $compiler"; }
done

echo "== the C client (one compiler line), with GCC and with clang"
for cc in "$triple-gcc-posix" "clang --target=$triple -L$gcc_dir"; do
    label=${cc%% *}
    $cc -std=c99 -Wall -Wextra -Werror -I"$sdk/include" \
        "$sdk/docs/examples/count_events_c.c" "$sdk/include/OrvEventLog_i.c" \
        -lole32 -loleaut32 -luuid -o "$work/client-gcc/count_events_c_line_$label.exe" ||
        fail "the C client did not compile with $label from only the SDK's header and GUID source"
done

programs="count_events read_whole_log async_count count_events_c iid_ppv_args follow_with_generator"

# What each program is there to show; the text is held against its output.
expect() {
    case $1 in
    count_events) echo "/plant1/EVENTLOGS/1: 300 events, buffer size 1000" ;;
    read_whole_log) echo "read 300 events in [0-9]+ batches, sequence numbers 1 to 300" ;;
    async_count) echo "300 events \\(asynchronous answer, userDef 42\\)" ;;
    count_events_c*) echo "^event 300: type [0-9], domain [0-9]+, number [0-9]+, [0-9]+ arguments" ;;
    iid_ppv_args) echo "^IID_PPV_ARGS \\(in-process\\): 300 events" ;;
    iid_ppv_args_local) echo "^IID_PPV_ARGS \\(local server\\): 300 events" ;;
    follow_with_generator) echo "received [1-9][0-9]* new events; unsubscribed: 0x00000000" ;;
    esac
}

run() {  # run <label> <folder> <program> [<expectation>] [<arguments>...]
    label=$1 folder=$2 program=$3
    expectation=${4:-$program}
    shift 3
    if [ $# -gt 0 ]; then shift; fi
    out=$work/$label-$program.out
    status=0
    (cd "$folder" && "$ORV_WINE" "./$program.exe" "$@" >"$out" 2>&1) || status=$?
    if [ $status -ne 0 ] || ! grep -Eq "$(expect "$expectation")" "$out"; then
        echo "--- $program ($label), exit status $status:" >&2
        cat "$out" >&2
        fail "$program ($label) did not show what it should"
    fi
    echo "$label: $program ok"
}

run_all() {  # run_all <label> <folder>
    for p in $programs; do run "$1" "$2" "$p"; done
    for line in "$2"/count_events_c_line_*.exe; do
        [ -e "$line" ] || continue
        p=$(basename "$line" .exe)
        run "$1" "$2" "$p" count_events_c
    done
}

# The registry as regedit exports it, without what Wine writes anew at
# every start: the hardware it found, the display adapters' keys (named by
# a new id each time) and their driver dates, the volatile environment.
registry() {  # registry <file>
    "$ORV_WINESERVER" -w
    "$ORV_WINE" regedit /E "$work/export.reg" >/dev/null 2>&1 || fail "regedit /E failed"
    iconv -f UTF-16LE -t UTF-8 "$work/export.reg" | tr -d '\r' | awk '
        /^\[/ { volatile = ($0 ~ /^\[HKEY_LOCAL_MACHINE\\(HARDWARE|System\\CurrentControlSet\\Control\\Video)(\\|\])/ ||
                             $0 ~ /^\[HKEY_CURRENT_USER\\Volatile Environment(\\|\])/ ||
                             $0 ~ /^\[HKEY_DYN_DATA/) }
        # The root of the user class hive (seen under HKEY_CURRENT_USER and
        # the user key of HKEY_USERS) exists on every Windows; a
        # fresh prefix only lacks it until the first per-user registration
        # makes it, and removal leaves it. Its values and the keys below
        # it are compared all the same.
        /^\[HKEY_(CURRENT_USER|USERS\\S-[-0-9]+)\\Software\\Classes\]$/ { classroot = 1; next }
        classroot && /^$/ { classroot = 0; next }
        { classroot = 0 }
        !volatile && !/^"DriverDateData"=/' >"$1"
}

same_registry() {  # same_registry <label>: the registry is as at the start
    registry "$work/registry-after-$1.reg"
    if ! diff -u "$work/registry-before.reg" "$work/registry-after-$1.reg" >"$work/registry-$1.diff"; then
        head -n 60 "$work/registry-$1.diff" >&2
        fail "$1: install and uninstall left the registry changed ($work/registry-$1.diff)"
    fi
    echo "$1: the registry is as it was"
}

regsvr32() {  # regsvr32 [<options>] <dll>: the regsvr32 of the DLL's architecture (Wine hands it on)
    "$ORV_WINE" regsvr32 /s "$@" || fail "regsvr32 $* failed"
}

echo "== a fresh prefix"
"$ORV_WINEBOOT" -i </dev/null >/dev/null 2>&1
"$ORV_WINESERVER" -w
registry "$work/registry-before.reg"

echo "== version resources of every binary, as GetFileVersionInfo reads them"
copyright=$(grep -m 1 '^Copyright ' "$sdk/LICENSE")
(cd "$sdk" && "$ORV_WINE" "$work/client-gcc/version_of.exe" $binaries $x86_binaries) >"$work/versions.out" 2>&1 ||
    { cat "$work/versions.out" >&2; fail "a binary has no version resource"; }
tr -d '\r' <"$work/versions.out" >"$work/versions.txt"
for binary in $binaries $x86_binaries; do
    want="$binary: $version|OrvEventLog|$version|OrvEventLog project|$copyright|$(basename "$binary")"
    grep -qxF "$want" "$work/versions.txt" ||
        { cat "$work/versions.txt" >&2; fail "the version resource of $binary is not \"$want\""; }
done
echo "$(wc -l <"$work/versions.txt") binaries: $version, OrvEventLog, $copyright"

echo "== registration-free: nothing registered, each program with its manifest"
if "$ORV_WINE" reg query 'HKCR\CLSID\{70E5DEE2-31DC-4C89-92C2-F25E517FC379}' >/dev/null 2>&1; then
    fail "the fresh prefix has the class registered"
fi
for compiler in gcc clang; do
    app=$work/app-regfree-$compiler
    mkdir -p "$app"
    cp "$sdk/bin/OrvEventLog.dll" "$sdk/bin/OrvControllerSim.dll" "$app/"
    for p in "$work/client-$compiler"/*.exe; do
        cp "$p" "$app/"
        cp "$sdk/manifests/client.exe.manifest" "$app/$(basename "$p").manifest"
    done
    run_all "regfree-$compiler" "$app"
done

echo "== registered machine-wide from the SDK's bin folder"
(cd "$sdk/bin" && regsvr32 OrvEventLog.dll && regsvr32 OrvControllerSim.dll)
for compiler in gcc clang; do run_all "machine-$compiler" "$work/client-$compiler"; done
(cd "$sdk/bin" && regsvr32 /u OrvEventLog.dll && regsvr32 /u OrvControllerSim.dll)
same_registry machine-wide

if $x64; then
    echo "== a 64-bit client of bin/x86/'s component in the DLL surrogate"
    (cd "$sdk/bin" && regsvr32 x86/OrvEventLog.dll && regsvr32 x86/OrvControllerSim.dll &&
        regsvr32 x86/OrvEventLogPS.dll && regsvr32 OrvEventLogPS.dll)
    for compiler in gcc clang; do
        run "surrogate-$compiler" "$work/client-$compiler" iid_ppv_args iid_ppv_args_local local
    done
    (cd "$sdk/bin" && regsvr32 /u x86/OrvEventLog.dll && regsvr32 /u x86/OrvControllerSim.dll &&
        regsvr32 /u x86/OrvEventLogPS.dll && regsvr32 /u OrvEventLogPS.dll)
    # Wine's surrogates stay until the server stops.
    "$ORV_WINESERVER" -k 2>/dev/null || true
    same_registry surrogate
fi

echo "== registered per user from the SDK's bin folder"
(cd "$sdk/bin" && regsvr32 /n /i:user OrvEventLog.dll && regsvr32 /n /i:user OrvControllerSim.dll)
# Wine activates no per-user class (docs/guide.md, "Deploying"): the clients
# cannot run here, so the registration itself is what is checked.
server=$("$ORV_WINE" reg query 'HKCU\Software\Classes\CLSID\{70E5DEE2-31DC-4C89-92C2-F25E517FC379}\InprocServer32' /ve 2>/dev/null | tr -d '\r')
case $server in *"\\bin\\OrvEventLog.dll"*) ;; *) fail "per user: InprocServer32 is not the SDK's DLL: $server" ;; esac
(cd "$sdk/bin" && regsvr32 /u /n /i:user OrvEventLog.dll && regsvr32 /u /n /i:user OrvControllerSim.dll)
same_registry per-user

echo "== the automation layer from the SDK: registered, the guide's VBScript run from examples/"
for f in bin/OrvEventLogAuto.dll bin/OrvEventLogAuto.tlb manifests/OrvEventLogAuto.dependency.manifest \
         examples/read_events.vbs examples/watch_events.js; do
    [ -f "$sdk/$f" ] || fail "the SDK lacks $f"
done
# The script host registers type libraries of its own when it first runs,
# so the registry is compared around the layer's registration alone, first.
(cd "$sdk/bin" && regsvr32 OrvEventLogAuto.dll && regsvr32 /u OrvEventLogAuto.dll)
same_registry automation
(cd "$sdk/bin" && regsvr32 OrvEventLog.dll && regsvr32 OrvControllerSim.dll && regsvr32 OrvEventLogAuto.dll)
# With the settings the script tests give it (tests/automation/scripts).
if ! ORVSIM_HISTORY=250 \
    ORVSIM_FAULTS='item=BufSize,kind=fail,hr=0x80040998,after=1,text=controller link down' \
    sh "$here/../automation/scripts/run-script.sh" "$ORV_WINE" "$sdk/examples/read_events.vbs" \
    >"$work/read_events.out" 2>&1; then
    cat "$work/read_events.out" >&2
    fail "the SDK's read_events.vbs did not pass"
fi
echo "registered: read_events.vbs ok"
(cd "$sdk/bin" && regsvr32 /u OrvEventLogAuto.dll && regsvr32 /u OrvEventLog.dll &&
    regsvr32 /u OrvControllerSim.dll)

# A passing run leaves its SDK and builds but not its prefix, which is large.
"$ORV_WINESERVER" -k 2>/dev/null || true
"$ORV_WINESERVER" -w 2>/dev/null || true
rm -rf "$prefix"
echo "sdk client: $name checked; every program ran with GCC and clang builds, in every mode"
