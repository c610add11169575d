#!/usr/bin/env bash
# The Wine session of a win32 build tree, used by wine-run.sh:
#
#   wine-session.sh start <build dir>      ends any old session, starts a new one
#                                          detached, returns once it is ready
#   wine-session.sh stop <build dir>       ends the session
#   wine-session.sh supervise <build dir>  (internal) the supervisor itself
#
# A session is one Xvfb display, one persistent wineserver and a keep-alive
# program holding the desktop and the services, all detached from the caller
# and watched by a supervisor, which ends them after TERVOLAN_WINE_IDLE seconds
# (default 600) without a run, or when any of them dies. The supervisor also
# makes the build tree's private prefix on first use. Callers hold the
# session's lock around start and stop.
set -u

self=$(readlink -f "${BASH_SOURCE[0]}")
# shellcheck source=tests/wine/wine-common.sh
source "${self%/*}/wine-common.sh"

idle_limit=${TERVOLAN_WINE_IDLE:-600}
prefix_version="tervolan-wine-prefix 1"

# No COM port of the prefix may lead anywhere but into wine-com/: Wine gives
# the machine's own serial devices the numbers after the mapped ones (COM10
# would be /dev/ttyS0). The shim hides them; this removes any link it missed.
remove_stray_ports() {
    [ -d "$prefix/dosdevices" ] &&
        find "$prefix/dosdevices" -maxdepth 1 \( -name 'com*' -o -name 'lpt*' \) \
            ! -lname "$comdir/*" -delete 2>/dev/null
}

start_session() {
    stop_session
    rm -f "$session/ready" "$session/display"
    setsid bash "$self" supervise "$build" </dev/null >"$session/supervisor.log" 2>&1 &
    echo $! >"$session/supervisor.pid"
    local pid=$! waited=0
    while [ ! -f "$session/ready" ]; do
        if ! kill -0 "$pid" 2>/dev/null; then
            cat "$session/supervisor.log" >&2
            die "the Wine session did not start (log above)"
        fi
        if [ $waited -ge 1800 ]; then
            cat "$session/supervisor.log" >&2
            die "the Wine session did not start within 180 s"
        fi
        sleep 0.1
        waited=$((waited + 1))
    done
}

stop_session() {
    local pid
    read_file pid "$session/supervisor.pid"
    if is_supervisor "$pid"; then
        kill -TERM "$pid" 2>/dev/null
        local i
        for i in $(seq 100); do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
    fi
    # An Xvfb orphaned by a supervisor that was killed outright.
    read_file pid "$session/xvfb.pid"
    if [ -n "$pid" ] && [ -r "/proc/$pid/cmdline" ]; then
        local -a args
        mapfile -d '' args 2>/dev/null <"/proc/$pid/cmdline"
        [ "${args[0]:-}" = "Xvfb" ] && kill "$pid" 2>/dev/null
    fi
    rm -f "$session/supervisor.pid" "$session/ready" "$session/keepalive.pid" "$session/xvfb.pid"
    # A wineserver of this prefix left by anything else (an older session, a
    # manual run) may be tied to a display that is gone: end it too.
    if [ -d "$prefix" ]; then
        wineserver -k >/dev/null 2>&1
    fi
    return 0
}

init_prefix() {
    echo "setting up $prefix"
    if [ ! -f "$prefix/.tervolan-booted" ]; then
        find "$prefix" -mindepth 1 -delete 2>/dev/null
        wineboot -i || return 1
        wineserver -w
        touch "$prefix/.tervolan-booted"
    fi
    # Window placement without a window manager, and COM1..COM9 on links of
    # the build tree only (a dosdevices link would be rewritten to the
    # machine's serial device at the next server start).
    local reg=$session/settings.reg n
    {
        printf 'REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Wine\\X11 Driver]\r\n'
        printf '"Managed"="N"\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Wine\\Ports]\r\n'
        for n in 1 2 3 4 5 6 7 8 9; do
            printf '"COM%d"="%s/com%d"\r\n' "$n" "$comdir" "$n"
        done
    } >"$reg"
    wine regedit /S "Z:${reg//\//\\}" || return 1
    # The port mapping is applied when the server starts again.
    wineserver -k >/dev/null 2>&1
    wineserver -w
    echo "$prefix_version $comdir" >"$prefix/.tervolan-prefix"
}

# The supervisor: a session leader of its own, detached from any test.
supervise() {
    local xvfb_pid="" keep_pid="" identity
    identity=$$-$(date +%s%N)
    echo "$identity" >"$session/supervisor.id"
    echo $$ >"$session/supervisor.pid"
    teardown() {
        trap - EXIT TERM INT HUP
        # End the wineserver only while this session still owns the prefix
        # (the build tree may have been wiped and made again meanwhile).
        if [ "$(cat "$session/supervisor.id" 2>/dev/null)" = "$identity" ]; then
            rm -f "$session/ready"
            [ -d "$prefix" ] && wineserver -k >/dev/null 2>&1
        fi
        [ -n "$keep_pid" ] && kill "$keep_pid" 2>/dev/null
        [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
        wait 2>/dev/null
        exit 0
    }
    trap teardown EXIT
    trap 'exit 0' TERM INT HUP

    # 1. A display of our own; every Wine process of the session uses it (the
    #    first one fixes the display driver of the desktop).
    Xvfb -displayfd 8 -screen 0 1024x768x24 -nolisten tcp 8>"$session/display.new" \
        >"$session/xvfb.log" 2>&1 &
    xvfb_pid=$!
    echo "$xvfb_pid" >"$session/xvfb.pid"
    local i
    for i in $(seq 200); do
        [ -s "$session/display.new" ] && break
        kill -0 "$xvfb_pid" 2>/dev/null || { echo "Xvfb failed"; cat "$session/xvfb.log"; exit 1; }
        sleep 0.05
    done
    mv "$session/display.new" "$session/display"
    DISPLAY=:$(head -n1 "$session/display")
    export DISPLAY
    echo "display $DISPLAY"

    # 2. The prefix, made once; a stale wineserver of it is ended first.
    mkdir -p "$prefix"
    wineserver -k >/dev/null 2>&1
    if [ "$(cat "$prefix/.tervolan-prefix" 2>/dev/null)" != "$prefix_version $comdir" ]; then
        init_prefix || { echo "prefix set-up failed"; exit 1; }
    fi

    # 3. A persistent server and the keep-alive program. The keep-alive holds
    #    the server; the persistence only bridges gaps, and lets an orphaned
    #    server (its session gone) end by itself.
    wineserver -p30 >/dev/null 2>&1
    local keepalive=$tools/wine_keepalive.exe
    if [ -f "$keepalive" ]; then
        wine "$keepalive" "$session/ready" &
        keep_pid=$!
        echo "$keep_pid" >"$session/keepalive.pid"
        for i in $(seq 1200); do
            [ -f "$session/ready" ] && break
            kill -0 "$keep_pid" 2>/dev/null || { echo "keep-alive program failed"; exit 1; }
            sleep 0.05
        done
    else
        echo "no $keepalive: running without it (slower)"
        wine cmd /c exit
        : >"$session/keepalive.pid"
        touch "$session/ready"
    fi
    [ -f "$session/ready" ] || { echo "keep-alive program not ready"; exit 1; }
    remove_stray_ports
    touch "$session/stamp"
    echo "ready"

    # 4. Watch: end everything when idle, or when a part is gone.
    while :; do
        sleep 2
        [ "$(cat "$session/supervisor.id" 2>/dev/null)" = "$identity" ] || exit 0
        kill -0 "$xvfb_pid" 2>/dev/null || { echo "Xvfb ended"; exit 0; }
        if [ -n "$keep_pid" ] && ! kill -0 "$keep_pid" 2>/dev/null; then
            echo "keep-alive ended"
            exit 0
        fi
        local last
        last=$(stat -c %Y "$session/stamp" 2>/dev/null) || last=0
        if [ $(($(date +%s) - last)) -gt "$idle_limit" ]; then
            echo "idle for ${idle_limit} s"
            exit 0
        fi
    done
}

[ -n "${2:-}" ] || die "usage: wine-session.sh start | stop | supervise <build dir>"
set_paths "$(readlink -f "$2")"
case $1 in
start) start_session ;;
stop)
    exec 9>"$session/lock"
    flock 9
    stop_session
    ;;
supervise) supervise ;;
*) die "usage: wine-session.sh start | stop | supervise <build dir>" ;;
esac
