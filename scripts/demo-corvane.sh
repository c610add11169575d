#!/usr/bin/env bash
# The corvane driver live against the APPLICOM stand-in, with the requests of
# examples/corvane-demo.ini: natively the stand-in's channel 1 is an
# independent Modbus TCP server (libmodbus, applicom-modbus-server, unit 1,
# inputs animated); with --win32 the real corvane.dio and the stand-in's
# APPLICOM.dll run under Wine on its memory back-end
# (examples/corvane-demo-memory.scenario).
#
#   scripts/demo-corvane.sh [--win32] [--duration MS]
#
# Builds nothing: it uses the native build tree (TERVOLAN_NATIVE_BUILD,
# default build/native) and, with --win32, the win32 tree
# (TERVOLAN_WIN32_BUILD, default build/win32).
#
# What to watch: words 0..1 (input registers: a counter and a walking bit),
# 2..5 (holding registers 10..13: the cycle counter written by write 1, word
# 12 only while output 0 is on), 6..9 (the counter again, as bytes and as a
# double word), inputs 0..15 (discrete inputs) and 16..31 (the walking outputs
# read back), and every request's status word with the request it belongs to
# (32 for the request on channel 2, where no card is), as the host's corvane
# plug-in reads them.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

source "$root/scripts/demo-common.sh"
demo_init demo-corvane.sh corvane sim/applicom/applicom-modbus-server "$@"
server=$tool
native=${TERVOLAN_NATIVE_BUILD:-$root/build/native}

work=$(mktemp -d)
params=$work/corvane-demo.ini
cp "$root/examples/corvane-demo.ini" "$params"
server_pid=""
cleanup() {
    demo_stop "$server_pid"
    [ "$win32" -eq 1 ] || rm -rf "$comdir"
    rm -rf "$work"
}
trap cleanup EXIT

scenario=$work/corvane.scenario
if [ "$win32" -eq 1 ]; then
    cp "$root/examples/corvane-demo-memory.scenario" "$scenario"
    # APPLICOM.dll from the win32 tree, by the system's search path.
    dll_dir=${TERVOLAN_WIN32_BUILD:-$root/build/win32}/sim/applicom
    export WINEPATH="Z:${dll_dir//\//\\}"
    echo "card library: $dll_dir/APPLICOM.dll (memory back-end)"
else
    setsid "$server" --port 0 --port-file "$work/port" --animate 250 --print 1000 --unit 1 \
        </dev/null >"$work/server.log" 2>&1 &
    server_pid=$!
    for _ in $(seq 100); do
        [ -s "$work/port" ] && break
        sleep 0.05
    done
    [ -s "$work/port" ] || { echo "the Modbus server did not start"; cat "$work/server.log"; exit 1; }
    printf 'channel 1 modbus 127.0.0.1 %s timeout 300\nchannel 2 absent\n' "$(cat "$work/port")" \
        >"$scenario"
    export TERVOLAN_APPLICOM_LIBRARY=$native/sim/applicom/libapplicom.so
    echo "card library: $TERVOLAN_APPLICOM_LIBRARY, channel 1: $(head -n 1 "$work/server.log")"
fi
export TERVOLAN_APPLICOM_SCENARIO=$scenario
echo "host: ${run[*]} --driver $driver --params $params --load --live ${limit[*]}"
echo

status=0
# Ctrl-C is for the host, which ends its run cleanly; the server's log is
# shown after.
trap '' INT
"${run[@]}" --driver "$driver" --instance 1 --params "$params" --load --live \
    "${limit[@]}" --period 10 --words 64 --show-words 0-11 --inputs 32 --outputs 16 \
    --pattern walk --word-counter 20 --clear-outputs --answer no || status=$?

if [ -n "$server_pid" ]; then
    demo_stop "$server_pid"
    server_pid=""
    echo
    echo "Modbus server, unit 1 (every second):"
    tail -n 4 "$work/server.log"
fi
exit "$status"
