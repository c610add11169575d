#!/usr/bin/env bash
# Runs a program of the win32 build under Wine: the CMAKE_CROSSCOMPILING_EMULATOR
# of the win32 preset (see tests/wine/README.md).
#
#   wine-run.sh <program.exe> [arguments...]  runs it; its exit code is ours
#   wine-run.sh --warm [<build dir>]          starts the session if needed
#   wine-run.sh --stop [<build dir>]          ends the session
#   wine-run.sh --env  [<build dir>]          prints the environment, for a shell
#
# Everything belongs to the build tree (found by walking up from the program to
# the folder holding CMakeCache.txt, or given by TERVOLAN_BUILD_DIR):
#   wine-prefix/   the private Wine prefix (32-bit), made on first use;
#   wine-com/      COM1..COM9 are mapped to wine-com/com1..com9 in the registry;
#                  tests that need a port link comN to a pseudo-terminal (and
#                  take the ctest lock wine_com); an unlinked port opens Wine's
#                  stub device, where every call fails: no real device is reached;
#   wine-session/  lock, logs and the state of the running session.
# A session is one Xvfb display, one persistent wineserver and a keep-alive
# program holding the desktop and the services (all detached from the caller),
# watched by a supervisor that ends them after TERVOLAN_WINE_IDLE seconds
# (default 600) without a run, or when any of them dies.
set -u

case $0 in
/*) self=$0 ;;
*) self=$(readlink -f "$0") ;;
esac
idle_limit=${TERVOLAN_WINE_IDLE:-600}
prefix_version="tervolan-wine-prefix 1"

die() {
    echo "wine-run: $*" >&2
    exit 125
}

# Sets build. (The run path avoids forks: it is paid by every test.)
find_build_dir() {
    if [ -n "${TERVOLAN_BUILD_DIR:-}" ]; then
        build=$(readlink -f "$TERVOLAN_BUILD_DIR")
        return
    fi
    local dir=$1
    case $dir in
    /*) ;;
    *) dir=$(readlink -f "$dir") ;;
    esac
    dir=${dir%/*}
    while [ -n "$dir" ]; do
        if [ -f "$dir/CMakeCache.txt" ]; then
            build=$dir
            return
        fi
        dir=${dir%/*}
    done
    return 1
}

# The first line of a file into the variable named $1 (empty when missing).
read_file() {
    local -n into=$1
    into=
    [ -f "$2" ] && read -r into <"$2"
    return 0
}

# True when process $1 runs this build's supervisor.
is_supervisor() {
    local -a args
    [ -n "$1" ] && [ -r "/proc/$1/cmdline" ] || return 1
    mapfile -d '' args 2>/dev/null <"/proc/$1/cmdline" || return 1
    [ "${args[2]:-}" = "--supervise" ] && [ "${args[3]:-}" = "$build" ]
}

set_paths() {
    build=$1
    prefix=$build/wine-prefix
    comdir=$build/wine-com
    session=$build/wine-session
    tools=$build/wine-tools
    if [ ! -d "$session" ] || [ ! -d "$comdir" ]; then
        mkdir -p "$session" "$comdir" || die "cannot create $session"
    fi
    export WINEPREFIX=$prefix
    export WINEARCH=win32
    export WINEDEBUG=${TERVOLAN_WINEDEBUG:--all}
    export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
    # The test-only shim (tests/wine/pty_modem_shim.c) in every Wine process
    # of the harness: pty modem ioctls, and the machine's serial devices
    # hidden from Wine's port detection. $LIB is expanded by the loader of each
    # process (a do-nothing 64-bit twin keeps 64-bit programs quiet).
    local shim="$tools/\$LIB/libtervolan_pty_shim.so"
    if [ -f "$tools/lib/i386-linux-gnu/libtervolan_pty_shim.so" ]; then
        case ":${LD_PRELOAD:-}:" in
        *":$shim:"*) ;;
        *) export LD_PRELOAD="$shim${LD_PRELOAD:+:$LD_PRELOAD}" ;;
        esac
    fi
}

# No COM port of the prefix may lead anywhere but into wine-com/: Wine gives
# the machine's own serial devices the numbers after the mapped ones (COM10
# would be /dev/ttyS0). The shim hides them; this removes any link it missed.
remove_stray_ports() {
    [ -d "$prefix/dosdevices" ] &&
        find "$prefix/dosdevices" -maxdepth 1 \( -name 'com*' -o -name 'lpt*' \) \
            ! -lname "$comdir/*" -delete 2>/dev/null
}

# Sets display to the session's display number when its X socket is there.
display_of_session() {
    read_file display "$session/display"
    [ -n "$display" ] && [ -S "/tmp/.X11-unix/X$display" ]
}

# True when the supervisor of this build's session runs and has said "ready".
session_alive() {
    local pid
    [ -f "$session/ready" ] || return 1
    read_file pid "$session/supervisor.pid"
    is_supervisor "$pid" || return 1
    [ -f "$session/keepalive.pid" ] || return 1
    read_file pid "$session/keepalive.pid"
    [ -z "$pid" ] || [ -d "/proc/$pid" ] || return 1
    display_of_session
}

# Runs under the lock. Starts a supervisor and waits until it is ready.
start_session() {
    stop_session
    rm -f "$session/ready" "$session/display"
    setsid "$self" --supervise "$build" </dev/null >"$session/supervisor.log" 2>&1 9>&- &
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

ensure_session() {
    local display
    if ! session_alive; then
        exec 9>"$session/lock"
        flock 9 || die "cannot lock $session/lock"
        if ! session_alive; then
            start_session
        fi
        flock -u 9
        exec 9>&-
        display_of_session || die "no display"
    fi
    : >"$session/stamp"  # the supervisor's idle clock
    export DISPLAY=:$display
}

# --- the supervisor (a session leader of its own, detached from any test) ---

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

# --- entry ---

case "${1:-}" in
"")
    die "usage: wine-run.sh <program.exe> [arguments...] | --warm | --stop | --env [<build dir>]"
    ;;
--supervise)
    set_paths "$(readlink -f "$2")"
    supervise
    ;;
--warm | --stop | --env)
    mode=$1
    if [ -n "${2:-}" ]; then
        build=$(readlink -f "$2")
    else
        find_build_dir "$PWD/." || die "no build tree here; name it"
    fi
    set_paths "$build"
    case $mode in
    --warm) ensure_session ;;
    --stop)
        exec 9>"$session/lock"
        flock 9
        stop_session
        ;;
    --env)
        ensure_session
        echo "export WINEPREFIX='$WINEPREFIX' WINEARCH=win32 WINEDEBUG='$WINEDEBUG'" \
            "WINEDLLOVERRIDES='$WINEDLLOVERRIDES' DISPLAY='$DISPLAY' LD_PRELOAD='${LD_PRELOAD:-}'"
        ;;
    esac
    ;;
*)
    program=$1
    shift
    [ -e "$program" ] || die "no program $program"
    find_build_dir "$program" || die "cannot find the build tree of $program"
    set_paths "$build"
    ensure_session
    exec wine "$program" "$@"
    ;;
esac
