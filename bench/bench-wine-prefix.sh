# Sourced by the benchmark scripts that run under Wine: the checks, the
# private prefix and the registrations each of them starts with. A prefix
# is created on first use and kept, so that a rerun starts at once; its
# server is stopped on exit, whatever the outcome. No other prefix or
# process is touched. OANOCACHE is left unset: a figure is what a client
# sees, with the runtime's string cache as it is.

orv_bench_root=$(cd "$(dirname "$0")/.." && pwd)
# The Wine that runs the programs; a script may name another first.
orv_bench_wine=${orv_bench_wine:-wine}

# orv_bench_require <what to build> <file>...
orv_bench_require() {
    orv_bench_hint=$1
    shift
    for orv_bench_file in "$@"; do
        if [ ! -f "$orv_bench_file" ]; then
            echo "$0: $orv_bench_file is missing (build $orv_bench_hint first)" >&2
            exit 1
        fi
    done
}

# orv_bench_prefix <prefix> <win32|win64> [command to run on exit as well]
orv_bench_prefix() {
    export WINEPREFIX="$1" WINEARCH="$2" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    unset OANOCACHE || true
    sh "$orv_bench_root/cmake/wine-prefix.sh" setup "$1"
    orv_bench_on_exit=${3:-}
    trap 'eval "$orv_bench_on_exit"; sh "$orv_bench_root/cmake/wine-prefix.sh" cleanup "$WINEPREFIX" >/dev/null' EXIT
}

# orv_bench_register <folder> <regsvr32> <dll>...
orv_bench_register() {
    orv_bench_folder=$1
    orv_bench_regsvr32=$2
    shift 2
    if ! (cd "$orv_bench_folder" && "$orv_bench_wine" "$orv_bench_regsvr32" /s "$@"); then
        echo "$0: $orv_bench_regsvr32 of $* in $orv_bench_folder failed in $WINEPREFIX" >&2
        exit 1
    fi
}
