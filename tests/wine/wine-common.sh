# Sourced by wine-run.sh and wine-session.sh: the places of a build tree's Wine
# session, the environment every Wine process of the harness gets, and the
# checks of the running session. Defines functions only; no forks on the path
# that every test takes.

die() {
    echo "wine: $*" >&2
    exit 125
}

# The first line of a file into the variable named $1 (empty when missing).
read_file() {
    local -n into=$1
    into=
    [ -f "$2" ] && read -r into <"$2"
    return 0
}

# Sets the paths of build tree $1 and exports the Wine environment.
#   wine-prefix/   the private Wine prefix (32-bit), made on first use;
#   wine-com/      COM1..COM9 are mapped to wine-com/com1..com9 in the registry;
#   wine-session/  lock, logs and the state of the running session;
#   wine-tools/    the keep-alive program and the pty shim (built by CMake).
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
    # The test-only shim (pty_modem_shim.c) in every Wine process of the
    # harness: pty modem ioctls, and the machine's serial devices hidden from
    # Wine's port detection. $LIB is expanded by the loader of each process (a
    # do-nothing 64-bit twin keeps 64-bit programs quiet).
    local shim="$tools/\$LIB/libtervolan_pty_shim.so"
    if [ -f "$tools/lib/i386-linux-gnu/libtervolan_pty_shim.so" ]; then
        case ":${LD_PRELOAD:-}:" in
        *":$shim:"*) ;;
        *) export LD_PRELOAD="$shim${LD_PRELOAD:+:$LD_PRELOAD}" ;;
        esac
    fi
}

# True when process $1 runs this build's supervisor (wine-session.sh supervise).
is_supervisor() {
    local -a args
    [ -n "$1" ] && [ -r "/proc/$1/cmdline" ] || return 1
    mapfile -d '' args 2>/dev/null <"/proc/$1/cmdline" || return 1
    [ "${args[2]:-}" = "supervise" ] && [ "${args[3]:-}" = "$build" ]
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
