#!/usr/bin/env bash
# Runs a program of the win32 build under Wine: the CMAKE_CROSSCOMPILING_EMULATOR
# of the win32 preset (see README.md beside this file).
#
#   wine-run.sh <program.exe> [arguments...]  runs it; its exit code is ours
#   wine-run.sh --warm [<build dir>]          starts the session if needed
#   wine-run.sh --stop [<build dir>]          ends the session
#   wine-run.sh --env  [<build dir>]          prints the environment, for a shell
#
# Everything belongs to the build tree (found by walking up from the program to
# the folder holding CMakeCache.txt, or given by TERVOLAN_BUILD_DIR). The
# session (display, wineserver, keep-alive program) is started and watched by
# wine-session.sh; this script only makes sure it runs, then runs the program
# in it. It is paid by every test: the path of a run makes no fork of its own.
set -u

here=${BASH_SOURCE[0]%/*}
# shellcheck source=tests/wine/wine-common.sh
source "$here/wine-common.sh"

# Sets build from a program's path.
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

# Starts the session when it does not run (one starter at a time, under the
# session's lock), then sets DISPLAY and the idle clock.
ensure_session() {
    local display
    if ! session_alive; then
        exec 9>"$session/lock"
        flock 9 || die "cannot lock $session/lock"
        if ! session_alive; then
            bash "$here/wine-session.sh" start "$build" 9>&- || exit 125
        fi
        flock -u 9
        exec 9>&-
        display_of_session || die "no display"
    fi
    : >"$session/stamp"  # the supervisor's idle clock
    export DISPLAY=:$display
}

case "${1:-}" in
"")
    die "usage: wine-run.sh <program.exe> [arguments...] | --warm | --stop | --env [<build dir>]"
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
    --stop) bash "$here/wine-session.sh" stop "$build" ;;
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
