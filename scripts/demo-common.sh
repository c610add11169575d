# Shared by the demo scripts (sourced): their options, the build trees they
# use, and the host command line.
#
# demo_init <script name> <driver> <simulator, relative to the native tree> [args]
#   reads --win32 and --duration MS, and sets: win32, duration, limit (the
#   host's --duration, none for --duration 0: the run lasts until Ctrl-C,
#   which ends it cleanly), tool (the simulator), host, driver, comdir (where
#   com<n> links go) and run (the command that starts the host: the program
#   itself, or it under Wine).
# The native tree is TERVOLAN_NATIVE_BUILD (default build/native); with
# --win32 the host and driver come from TERVOLAN_WIN32_BUILD (default
# build/win32), whose Wine prefix maps COM<n> to <win32 build>/wine-com/com<n>.
demo_init() {
    local name=$1 driver_name=$2 tool_path=$3
    shift 3
    win32=0
    duration=5000
    while [ $# -gt 0 ]; do
        case $1 in
        --win32) win32=1; shift ;;
        --duration) duration=$2; shift 2 ;;
        *) echo "usage: $name [--win32] [--duration MS]" >&2; exit 2 ;;
        esac
    done

    limit=(--duration "$duration")
    [ "$duration" -eq 0 ] && limit=()

    local native=${TERVOLAN_NATIVE_BUILD:-$root/build/native}
    tool=$native/$tool_path
    if [ "$win32" -eq 1 ]; then
        local build=${TERVOLAN_WIN32_BUILD:-$root/build/win32}
        host=$build/host/tervolan-host.exe
        driver=$build/drivers/$driver_name/$driver_name.dio
        comdir=$build/wine-com
        run=("$root/tests/wine/wine-run.sh" "$host")
    else
        host=$native/host/tervolan-host
        driver=$native/drivers/$driver_name/$driver_name.so
        comdir=$(mktemp -d)
        run=("$host")
    fi
    local f
    for f in "$tool" "$host" "$driver"; do
        if [ ! -e "$f" ]; then
            echo "$name: $f is missing; build the native tree first" \
                 "(cmake --preset native && cmake --build --preset native; --win32: the win32 preset too)" >&2
            exit 1
        fi
    done
    mkdir -p "$comdir"
    export TERVOLAN_COM_DIR=$comdir
}

# Stops a simulator started in the background (its pid, or nothing).
demo_stop() {
    [ -n "${1:-}" ] || return 0
    kill "$1" 2>/dev/null || true  # it may have ended already (Ctrl-C)
    wait "$1" 2>/dev/null || true
}
