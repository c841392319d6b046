#!/usr/bin/env bash
# make-sdk.sh [<preset>...]   (default: win32 win64)
#
# Builds each Windows preset and packs it as an SDK (scripts/sdk-package.sh):
#   build/sdk/OrvEventLog-<version>-<preset>/, its zip and its debug zip.
# The x64 SDK carries the win32 build's DLLs in bin/x86/, so win64 builds
# win32 first, whether or not its SDK is asked for. A preset that does not
# configure, build or pack stops everything with a message that names it,
# and leaves no part of its SDK behind. JOBS sets the build's parallelism.
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/.."
presets=("$@")
[ ${#presets[@]} -gt 0 ] || presets=(win32 win64)
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
out=build/sdk

fail() { echo "make sdk: preset $1: $2 failed" >&2; exit 1; }

build_sdk_target() {  # build_sdk_target <preset>
    cmake --preset "$1" >/dev/null || fail "$1" configure
    cmake --build --preset "$1" --parallel "$jobs" --target orv_sdk || fail "$1" build
}

built=" "
for preset in "${presets[@]}"; do
    case $preset in
    win32) ;;
    win64)
        if [[ $built != *" win32 "* ]]; then
            echo "==> sdk: win32 (for win64's bin/x86/)"
            build_sdk_target win32
            built+="win32 "
        fi ;;
    *) fail "$preset" "choosing (make sdk knows win32 and win64)" ;;
    esac
    echo "==> sdk: $preset"
    if [[ $built != *" $preset "* ]]; then
        build_sdk_target "$preset"
        built+="$preset "
    fi
    folder=$(scripts/sdk-package.sh "build/$preset" "$out") || fail "$preset" packing
    echo "==> sdk: $folder/, $folder.zip and $folder-debug.zip"
done
