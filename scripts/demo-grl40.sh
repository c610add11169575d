#!/usr/bin/env bash
# The grl40 driver live against the simulated GRL40 box on COM2.
#
#   scripts/demo-grl40.sh [--win32] [--duration MS]
#
# Builds nothing: it uses the native build tree (TERVOLAN_NATIVE_BUILD,
# default build/native) for the box simulator, and for the host and grl40.so;
# with --win32, the win32 tree (TERVOLAN_WIN32_BUILD, default build/win32) for
# tervolan-host.exe and grl40.dio, run under Wine by cmake/wine-run.sh, whose
# prefix maps COM2 to <win32 build>/wine-com/com2.
#
# The box's inputs walk one bit every 400 ms; the host walks one output bit per
# cycle. Input 15 is the link-status bit. The box's log (outputs received) is
# shown at the end.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

win32=0
duration=5000
while [ $# -gt 0 ]; do
    case $1 in
    --win32) win32=1; shift ;;
    --duration) duration=$2; shift 2 ;;
    *) echo "usage: $0 [--win32] [--duration MS]" >&2; exit 2 ;;
    esac
done

native=${TERVOLAN_NATIVE_BUILD:-$root/build/native}
sim=$native/sim/grl40/grl40-sim
if [ "$win32" -eq 1 ]; then
    build=${TERVOLAN_WIN32_BUILD:-$root/build/win32}
    host=$build/host/tervolan-host.exe
    driver=$build/drivers/grl40/grl40.dio
    comdir=$build/wine-com
    run=("$root/cmake/wine-run.sh" "$host")
else
    build=$native
    host=$build/host/tervolan-host
    driver=$build/drivers/grl40/grl40.so
    comdir=$(mktemp -d)
    run=("$host")
fi
for f in "$sim" "$host" "$driver"; do
    if [ ! -e "$f" ]; then
        echo "demo-grl40: $f is missing; build the native tree first" \
             "(cmake --preset native && cmake --build --preset native; --win32: the win32 preset too)" >&2
        exit 1
    fi
done

log=$(mktemp)
sim_pid=""
cleanup() {
    [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null && wait "$sim_pid" 2>/dev/null
    [ "$win32" -eq 1 ] || rm -rf "$comdir"
    rm -f "$log"
}
trap cleanup EXIT

mkdir -p "$comdir"
rm -f "$comdir/com1" "$comdir/com2"  # no box on COM1: the driver tries it, then finds COM2
export TERVOLAN_COM_DIR=$comdir
"$sim" --com-dir "$comdir" --port 2 --walk 400 </dev/null >"$log" 2>&1 &
sim_pid=$!
for _ in $(seq 100); do
    grep -q '^ready ' "$log" && break
    sleep 0.05
done
echo "box simulator: $(head -n 1 "$log")"
echo "host: ${run[*]} --driver $driver --pattern walk --live --duration $duration"
echo

status=0
"${run[@]}" --driver "$driver" --pattern walk --live --duration "$duration" --period 100 \
    --inputs 16 --outputs 15 --answer no --params "$(dirname "$log")/grl40-demo-params.ini" ||
    status=$?

kill "$sim_pid" 2>/dev/null
wait "$sim_pid" 2>/dev/null || true
sim_pid=""
echo
echo "box simulator log (outputs received, by request):"
sed -n '2,$p' "$log" | tail -n 20
exit "$status"
