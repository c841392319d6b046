#!/usr/bin/env bash
# sdk-package.sh <build dir> <out dir>
#
# Installs a built Windows build as an SDK folder and packs it:
#   <out dir>/OrvEventLog-<version>-<preset>/           the SDK, with debug/
#   <out dir>/OrvEventLog-<version>-<preset>.zip        the same without debug/
#   <out dir>/OrvEventLog-<version>-<preset>-debug.zip  its debug/ alone
# Everything is made beside its place and moved there only when all of it
# is there: a failure leaves the folder and zips of an earlier run as they
# were, or nothing, never a part. Prints the SDK folder's path last.
# Building is the caller's (make-sdk.sh); the install of a win64 build
# refuses a win32 build that is not current (cmake/sdk/OrvSdkX86Files.cmake).
set -euo pipefail

[ $# -eq 2 ] || { echo "usage: $0 <build dir> <out dir>" >&2; exit 2; }
build=$(cd "$1" && pwd)
mkdir -p "$2"
out=$(cd "$2" && pwd)
cmake=${ORV_CMAKE:-cmake}

fail() { echo "sdk: $build: $*" >&2; exit 1; }

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt" 2>/dev/null) || true
[ -n "$version" ] || fail "no configured build (no project version in CMakeCache.txt)"
preset=$(basename "$build")
name=OrvEventLog-$version-$preset

staging=$(mktemp -d "$out/.$name.XXXXXX")
trap 'rm -rf "$staging"' EXIT

"$cmake" --install "$build" --prefix "$staging/$name" >"$staging/install.log" 2>&1 ||
    { cat "$staging/install.log" >&2; fail "install failed"; }
(cd "$staging" &&
    "$cmake" -E tar cf "$name.zip" --format=zip --files-from=<(find "$name" -path "$name/debug" -prune -o -type f -print) &&
    "$cmake" -E tar cf "$name-debug.zip" --format=zip "$name/debug") || fail "packing the zips failed"

rm -rf "${out:?}/$name" "$out/$name.zip" "$out/$name-debug.zip"
mv "$staging/$name" "$out/$name"
mv "$staging/$name.zip" "$staging/$name-debug.zip" "$out/"
echo "$out/$name"
