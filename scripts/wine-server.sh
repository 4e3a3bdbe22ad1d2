#!/usr/bin/env bash
# Keeps one wine server up for a prefix while Windows programs run in it. Left to
# itself each wine start may find the prefix's server exiting after its last
# client and lose its connection; one server kept for the whole run removes that
# window. The prefix is made and booted before start returns, so no program pays
# for it or waits on it.
#
# Usage: scripts/wine-server.sh start 64|32 PREFIX
#        scripts/wine-server.sh stop  64|32 PREFIX
#        scripts/wine-server.sh run   64|32 PREFIX COMMAND [ARG]...
# run starts the server, runs COMMAND with KESTRANO_WINE_SERVER=PREFIX (what
# scripts/wine-run.sh asks for) and stops the server however COMMAND ends,
# interrupted too; its exit status is COMMAND's. Whoever calls start calls stop.
set -euo pipefail
here=$(dirname "$0")
. "$here/wine-env.sh"
[ $# -ge 3 ] || { echo "usage: wine-server.sh start|stop|run 64|32 PREFIX [COMMAND]..." >&2; exit 2; }
verb=$1 bits=$2 prefix=$(realpath -m "$3")
shift 3
wine_env "$bits" "$prefix" || exit 2
log=$prefix.log

# A kept server, and the wine processes it serves, must not hold the caller's
# pipes open: CI's job and a `| tee` would wait on them until the server stops.
detached() {
    (
        for fd in /proc/self/fd/*; do
            fd=${fd##*/}
            [ "$fd" -gt 2 ] && eval "exec $fd>&-"
        done
        exec "$@"
    ) </dev/null >>"$log" 2>&1
}

fail() {
    echo "wine-server.sh: $1 (see $log):" >&2
    tail -n 20 "$log" >&2 || true
    exit 1
}

stop() {
    # Status 1 only says no server was running.
    "$wine_server" -k 2>/dev/null || true
}

start() {
    mkdir -p "${prefix%/*}"
    : >"$log"
    # One left by a run that was killed outright would otherwise be reused.
    stop
    if [ ! -f "$prefix/.kestrano-ready" ]; then
        # A prefix whose making was cut short is made again from nothing.
        rm -rf "$prefix"
        detached "$wine_loader" wineboot -i || fail "making the prefix $prefix failed"
        # Waiting for that server to exit writes the new registry to disk.
        "$wine_server" -w
        touch "$prefix/.kestrano-ready"
    fi
    detached "$wine_server" -p || fail "the wine server for $prefix did not start"
    detached "$wine_loader" wineboot -i || { stop; fail "booting the prefix $prefix failed"; }
}

case "$verb" in
start) start ;;
stop) stop ;;
run)
    [ $# -gt 0 ] || { echo "wine-server.sh run: no COMMAND" >&2; exit 2; }
    child=
    # COMMAND first: a wine start after the server is gone would start one of its own.
    interrupted() {
        [ -z "$child" ] || kill -TERM "$child" 2>/dev/null || true
        stop
        exit $((128 + $1))
    }
    trap stop EXIT
    trap 'interrupted 1' HUP
    trap 'interrupted 2' INT
    trap 'interrupted 15' TERM
    start
    # In the background so that a signal is handled at once, not when COMMAND ends.
    KESTRANO_WINE_SERVER=$prefix "$@" &
    child=$!
    status=0
    wait "$child" || status=$?
    exit "$status"
    ;;
*) echo "wine-server.sh: unknown verb '$verb' (start, stop or run)" >&2; exit 2 ;;
esac
