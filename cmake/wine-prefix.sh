#!/bin/sh
# wine-prefix.sh setup|cleanup <prefix>
#
# setup:   create the Wine prefix <prefix> and wait until Wine has finished
#          writing it; a prefix that a previous run completed is reused
#          as it is, so a rerun costs nothing here.
#          Then start the prefix's session, and a keeper process that holds
#          it open until cleanup.
# cleanup: stop the wineserver of <prefix>, and with it any process still
#          running in that prefix. No other prefix, server or process is
#          looked at.
#
# ORV_WINE, ORV_WINEBOOT and ORV_WINESERVER name the Wine tools (default:
# from PATH); WINEARCH is passed through for the creation of a new prefix.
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

wine=${ORV_WINE:-wine}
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
# Seconds that the keeper lives at most (an interrupted run's leftover).
keeper_ticks=7200

# True when explorer's desktop runs in this prefix: a process whose
# environment names the prefix, running explorer.exe /desktop.
desktop_running() {
    # A process may end between the listing and the reading.
    for cmdline in /proc/[0-9]*/cmdline; do
        cat "$cmdline" 2>/dev/null | tr '\0' ' ' | grep -qi 'explorer\.exe /desktop' || continue
        cat "${cmdline%/cmdline}/environ" 2>/dev/null | tr '\0' '\n' |
            grep -qxF "WINEPREFIX=$prefix" && return 0
    done
    return 1
}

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
    # The session's system processes (services, device drivers, the
    # desktop's explorer) are started by whichever process of the prefix
    # first needs them, and they keep that process's standard handles for
    # as long as they run: a test's output pipe, which then never ends.
    # Services come back after the server's persistence has run out, and
    # explorer whenever the last process has left the desktop, so a run of
    # tests would keep meeting them. Start them here, with nothing of ours
    # for outputs, and keep them: a keeper, a shell of the prefix that
    # waits on its input, holds the server and the desktop open until
    # cleanup removes its marker or stops the server. The bound on its
    # life is for an interrupted run only; a run of the tests takes
    # minutes. The persistence then bounds how long the server outlives it.
    # A server left behind by an interrupted run goes first, so that this
    # run's persistence and keeper are the ones in force.
    "$wineserver" -k 2>/dev/null && "$wineserver" -w 2>/dev/null || true
    "$wineserver" -p"$persist" </dev/null >/dev/null 2>&1 || true
    keeper="$prefix/.orv-session-keeper"
    : > "$keeper"
    (
        ticks=0
        while [ -f "$keeper" ] && [ $ticks -lt $keeper_ticks ]; do
            echo
            sleep 1
            ticks=$((ticks + 1))
        done
    ) </dev/null 2>/dev/null | "$wine" cmd.exe /q /k >/dev/null 2>&1 &
    session_log="$prefix/.orv-session.log"
    if ! "$wineboot" </dev/null >"$session_log" 2>&1; then
        echo "wine prefix $prefix: the session did not start:" >&2
        cat "$session_log" >&2
        exit 1
    fi
    # wineboot returns once the services run; the desktop comes up with the
    # keeper's console.
    waited=0
    until desktop_running; do
        if [ $waited -ge 300 ]; then
            echo "wine prefix $prefix: the desktop did not start" >&2
            exit 1
        fi
        sleep 0.2
        waited=$((waited + 1))
    done
    ;;
cleanup)
    if [ ! -d "$prefix" ]; then
        echo "wine prefix $prefix: absent, nothing to stop"
        exit 0
    fi
    # The keeper sees its marker gone and ends; -k ends it at once anyway.
    rm -f "$prefix/.orv-session-keeper"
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
