#!/usr/bin/env bash
# make-sdk.sh [<preset>...]   (default: win32 win64)
#
# Builds each Windows preset and installs it as an SDK folder and a zip:
#   build/sdk/OrvEventLog-<version>-<preset>/  and  ...-<preset>.zip
# A preset that does not configure, build or install stops everything with
# a message that names it. JOBS sets the build's parallelism.
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/.."
presets=("$@")
[ ${#presets[@]} -gt 0 ] || presets=(win32 win64)
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
out=build/sdk

fail() { echo "make sdk: preset $1: $2 failed" >&2; exit 1; }

mkdir -p "$out"
for preset in "${presets[@]}"; do
    echo "==> sdk: $preset"
    cmake --preset "$preset" >/dev/null || fail "$preset" configure
    cmake --build --preset "$preset" --parallel "$jobs" --target orv_sdk ||
        fail "$preset" build
    version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "build/$preset/CMakeCache.txt")
    [ -n "$version" ] || fail "$preset" "reading the version"
    name=OrvEventLog-$version-$preset
    rm -rf "${out:?}/$name" "$out/$name.zip"
    cmake --install "build/$preset" --strip --prefix "$out/$name" >/dev/null || fail "$preset" install
    (cd "$out" && cmake -E tar cf "$name.zip" --format=zip "$name") || fail "$preset" zip
    echo "==> sdk: $out/$name/ and $out/$name.zip"
done
