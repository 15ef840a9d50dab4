#!/bin/sh
# The browser build in the background, for `make test`: on a fresh machine its
# libraries take minutes of mostly one-core work (emcc runs hundreds of
# configure checks one after another), and the native suites leave a core idle
# much of the time while their tests wait on servers and timers. Started
# before the native builds, it is usually done when they are.
#
#   tools/web/background.sh start   starts tools/web/build.sh, its output to
#                                   $WEB_BUILD/background.log
#   tools/web/background.sh wait    waits for it; prints the log's end and
#                                   fails when the build failed
#   tools/web/background.sh stop    ends it (the native suites failed)
#
# WEB_BUILD is the browser build folder (default build-web), JOBS its jobs.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${WEB_BUILD:-$root/build-web}
log="$build/background.log"
status="$build/background.status"
pidfile="$build/background.pid"

case "${1:-}" in
start)
    mkdir -p "$build"
    rm -f "$status"
    echo "web: building the browser build in the background (log: $log)"
    # A process group of its own, so that `stop` ends every compile under it.
    # It writes its own id: setsid forks when its caller leads a group already.
    rm -f "$pidfile"
    setsid sh -c 'echo $$ >"$4"; if "$1" >"$2" 2>&1; then echo 0 >"$3"; else echo 1 >"$3"; fi' sh \
        "$here/build.sh" "$log" "$status" "$pidfile" </dev/null >/dev/null 2>&1 &
    while [ ! -s "$pidfile" ]; do sleep 0.1; done
    ;;
stop)
    [ -f "$pidfile" ] || exit 0
    kill -TERM "-$(cat "$pidfile")" 2>/dev/null || true
    rm -f "$pidfile"
    ;;
wait)
    [ -f "$pidfile" ] || { echo "web: no background build was started ($pidfile is missing)" >&2; exit 1; }
    pid=$(cat "$pidfile")
    shown=0
    while [ ! -f "$status" ]; do
        if ! kill -0 "$pid" 2>/dev/null; then
            sleep 1
            [ -f "$status" ] && break
            echo "web: the background build stopped without a verdict; its log: $log" >&2
            tail -n 40 "$log" >&2 2>/dev/null || true
            exit 1
        fi
        if [ "$shown" -eq 0 ]; then
            echo "web: waiting for the background browser build (log: $log)"
            shown=1
        fi
        sleep 2
    done
    rm -f "$pidfile"
    if [ "$(cat "$status")" != 0 ]; then
        tail -n 60 "$log" >&2
        echo "web: the browser build failed; the whole log: $log" >&2
        exit 1
    fi
    tail -n 5 "$log"
    ;;
*)
    echo "usage: $0 start|wait|stop" >&2
    exit 2
    ;;
esac
