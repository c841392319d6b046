#!/usr/bin/env bash
# Installs what this project needs on Debian 12 and nothing else.
#
#   scripts/install-deps.sh            install what is missing
#   scripts/install-deps.sh --dry-run  only say what would be done, and let
#                                      apt-get simulate the installation
#
# When everything is present it returns at once, without touching apt.
# Runs without a terminal (CI); uses sudo when not run as root.
set -euo pipefail

dry_run=0
case "${1:-}" in
    "") ;;
    --dry-run|-n) dry_run=1 ;;
    *) echo "usage: $0 [--dry-run]" >&2; exit 2 ;;
esac

# package           probe: a command in PATH (cmd:) or a file (file:, glob:)
# that only that package provides. dpkg saying "installed" is not enough on
# its own (a half-removed package keeps its dpkg entry), and a command in
# PATH alone could come from somewhere apt cannot upgrade, so both must hold.
readonly packages=(
    "cmake                     cmd:cmake"
    "ninja-build               cmd:ninja"
    "g++                       cmd:g++"
    "clang                     cmd:clang++"
    "libclang-rt-14-dev        glob:/usr/lib/llvm-14/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a"
    "googletest                file:/usr/src/googletest/CMakeLists.txt"
    "libbenchmark-dev          file:/usr/include/benchmark/benchmark.h"
    "wine                      cmd:wine"
    "wine32:i386               file:/usr/lib/wine/wine"
    "wine64                    file:/usr/lib/wine/wine64"
    "libwine-dev               file:/usr/include/wine/wine/windows/oaidl.idl"
    "g++-mingw-w64-i686-posix  cmd:i686-w64-mingw32-g++-posix"
    "gcc-mingw-w64-i686-posix  cmd:i686-w64-mingw32-gcc-posix"
    "binutils-mingw-w64-i686   cmd:i686-w64-mingw32-windres"
    "mingw-w64-tools           cmd:i686-w64-mingw32-widl"
    "mingw-w64-i686-dev        file:/usr/i686-w64-mingw32/include/windows.h"
    "g++-mingw-w64-x86-64-posix  cmd:x86_64-w64-mingw32-g++-posix"
    "gcc-mingw-w64-x86-64-posix  cmd:x86_64-w64-mingw32-gcc-posix"
    "binutils-mingw-w64-x86-64   cmd:x86_64-w64-mingw32-windres"
    "mingw-w64-x86-64-dev        file:/usr/x86_64-w64-mingw32/include/windows.h"
    "valgrind                  cmd:valgrind"
    "time                      file:/usr/bin/time"
    "python3                   cmd:python3"
)

dpkg_installed() {
    [ "$(dpkg-query -W -f='${Status}' "$1" 2>/dev/null)" = "install ok installed" ]
}

probe_ok() {
    local kind=${1%%:*} arg=${1#*:}
    case $kind in
        cmd)  command -v "$arg" >/dev/null 2>&1 ;;
        file) [ -e "$arg" ] ;;
        glob) compgen -G "$arg" >/dev/null ;;
        *)    echo "install-deps: bad probe '$1'" >&2; exit 2 ;;
    esac
}

missing_packages() {
    local entry pkg probe
    for entry in "${packages[@]}"; do
        read -r pkg probe <<<"$entry"
        if ! dpkg_installed "$pkg" || ! probe_ok "$probe"; then
            echo "$pkg"
        fi
    done
}

has_candidate() {
    local candidate
    candidate=$(apt-cache policy "$1" 2>/dev/null | sed -n 's/^ *Candidate: //p')
    [ -n "$candidate" ] && [ "$candidate" != "(none)" ]
}

mapfile -t missing < <(missing_packages)
if [ ${#missing[@]} -eq 0 ]; then
    echo "install-deps: all dependencies present"
    exit 0
fi
echo "install-deps: missing: ${missing[*]}"

sudo=()
if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null 2>&1; then
        echo "install-deps: not root and no sudo; install as root: ${missing[*]}" >&2
        exit 1
    fi
    # Without a terminal nobody can type a password: fail instead of hanging.
    if [ -t 0 ]; then sudo=(sudo); else sudo=(sudo -n); fi
fi

run() {
    echo "+ ${*}"
    if [ $dry_run -eq 0 ]; then
        "${sudo[@]}" "$@"
    fi
}

apt_env=(env DEBIAN_FRONTEND=noninteractive)
apt_opts=(-y -q -o Dpkg::Options::=--force-confdef -o Dpkg::Options::=--force-confold)

need_update=0
for pkg in "${missing[@]}"; do
    if [[ $pkg == *:i386 ]]; then
        if ! dpkg --print-foreign-architectures | grep -qx i386; then
            # The 32-bit Wine comes from the i386 archive, unknown to apt
            # until the architecture is added and the lists fetched again.
            run dpkg --add-architecture i386
            need_update=1
        elif ! has_candidate "$pkg"; then
            need_update=1
        fi
    elif ! has_candidate "$pkg"; then
        # A fresh image carries no package lists at all.
        need_update=1
    fi
done
if [ $need_update -eq 1 ]; then
    run "${apt_env[@]}" apt-get "${apt_opts[@]}" update
fi

if [ $dry_run -eq 1 ]; then
    echo "+ apt-get install --no-install-recommends ${missing[*]}   (simulated below)"
    if [ $need_update -eq 1 ]; then
        echo "install-deps: dry run: the package lists need an update first; apt-get may not know every package yet"
    fi
    apt-get -s -q install --no-install-recommends "${missing[@]}" || true
    exit 0
fi

run "${apt_env[@]}" apt-get "${apt_opts[@]}" install --no-install-recommends "${missing[@]}"

mapfile -t still_missing < <(missing_packages)
if [ ${#still_missing[@]} -ne 0 ]; then
    echo "install-deps: still missing after installation: ${still_missing[*]}" >&2
    exit 1
fi
echo "install-deps: installed ${missing[*]}"
