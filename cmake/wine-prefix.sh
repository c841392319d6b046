#!/bin/sh
# wine-prefix.sh setup|cleanup <prefix>
#
# setup:   create the Wine prefix <prefix> and wait until Wine has finished
#          writing it; a prefix that a previous run completed is reused
#          as it is, so a rerun costs nothing here.
# cleanup: stop the wineserver of <prefix>, and with it any process still
#          running in that prefix. No other prefix, server or process is
#          looked at.
#
# ORV_WINEBOOT and ORV_WINESERVER name the Wine tools (default: from PATH);
# WINEARCH is passed through for the creation of a new prefix.
set -eu

usage() {
    echo "usage: $0 setup|cleanup <prefix>" >&2
    exit 2
}

[ $# -eq 2 ] || usage
action=$1
prefix=$2
case $prefix in
    /*) ;;
    *) echo "$0: the prefix must be an absolute path: $prefix" >&2; exit 2 ;;
esac

wineboot=${ORV_WINEBOOT:-wineboot}
wineserver=${ORV_WINESERVER:-wineserver}

export WINEPREFIX="$prefix"
export WINEDEBUG=-all
# Keep wineboot from offering to download Mono and Gecko.
export WINEDLLOVERRIDES="mscoree,mshtml="

# Written only after wineboot and its helper processes have all exited, so
# that an interrupted creation is redone instead of trusted.
ready="$prefix/.orv-prefix-ready"
persist=60

case $action in
setup)
    if [ -f "$ready" ] && [ -f "$prefix/system.reg" ]; then
        echo "wine prefix $prefix: ready"
    else
        mkdir -p "$(dirname "$prefix")"
        start=$(date +%s)
        "$wineboot" -i </dev/null
        # wineboot returns before the services it started have flushed the
        # registry; the prefix is complete when this prefix's server exits.
        "$wineserver" -w
        if [ ! -f "$prefix/system.reg" ]; then
            echo "wine prefix $prefix: wineboot left no registry" >&2
            exit 1
        fi
        : > "$ready"
        echo "wine prefix $prefix: created in $(( $(date +%s) - start ))s"
    fi
    # Start the server and the session's system processes (services,
    # device drivers) now, detached from our output. Started by a test's
    # wine instead, they would inherit that test's output pipe, and CTest
    # would wait for them to shut down before it could call the test done.
    # The persistence only bounds how long they outlive an interrupted run;
    # cleanup stops them at once.
    "$wineserver" -p"$persist" </dev/null >/dev/null 2>&1 || true
    session_log="$prefix/.orv-session.log"
    if ! "$wineboot" </dev/null >"$session_log" 2>&1; then
        echo "wine prefix $prefix: the session did not start:" >&2
        cat "$session_log" >&2
        exit 1
    fi
    ;;
cleanup)
    if [ ! -d "$prefix" ]; then
        echo "wine prefix $prefix: absent, nothing to stop"
        exit 0
    fi
    # Exits non-zero when no server runs for this prefix, which is fine.
    if "$wineserver" -k 2>/dev/null; then
        # -k only signals; wait so that the prefix is idle when we return.
        "$wineserver" -w 2>/dev/null || true
        echo "wine prefix $prefix: server stopped"
    else
        echo "wine prefix $prefix: no server running"
    fi
    ;;
*)
    usage
    ;;
esac
