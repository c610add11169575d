#!/usr/bin/env bash
# The grl40 driver live against the simulated GRL40 box on COM2.
#
#   scripts/demo-grl40.sh [--win32] [--duration MS]   (0: until Ctrl-C)
#
# Builds nothing: it uses the native build tree (TERVOLAN_NATIVE_BUILD,
# default build/native) for the box simulator, and for the host and grl40.so;
# with --win32, the win32 tree (TERVOLAN_WIN32_BUILD, default build/win32) for
# tervolan-host.exe and grl40.dio, run under Wine by tests/wine/wine-run.sh, whose
# prefix maps COM2 to <win32 build>/wine-com/com2.
#
# The box's inputs walk one bit every 400 ms; the host walks one output bit per
# cycle. Input 15 is the link-status bit. The box's log (outputs received) is
# shown at the end.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

source "$root/scripts/demo-common.sh"
demo_init demo-grl40.sh grl40 sim/grl40/grl40-sim "$@"
sim=$tool

log=$(mktemp)
sim_pid=""
cleanup() {
    demo_stop "$sim_pid"
    [ "$win32" -eq 1 ] || rm -rf "$comdir"
    rm -f "$log"
}
trap cleanup EXIT

rm -f "$comdir/com1" "$comdir/com2"  # no box on COM1: the driver tries it, then finds COM2
setsid "$sim" --com-dir "$comdir" --port 2 --walk 400 </dev/null >"$log" 2>&1 &
sim_pid=$!
for _ in $(seq 100); do
    grep -q '^ready ' "$log" && break
    sleep 0.05
done
echo "box simulator: $(head -n 1 "$log")"
echo "host: ${run[*]} --driver $driver --pattern walk --live ${limit[*]}"
echo

status=0
# Ctrl-C is for the host, which ends its run cleanly; the log is shown after.
trap '' INT
"${run[@]}" --driver "$driver" --pattern walk --live "${limit[@]}" --period 100 \
    --inputs 16 --outputs 15 --answer no --params "$(dirname "$log")/grl40-demo-params.ini" ||
    status=$?

demo_stop "$sim_pid"
sim_pid=""
echo
echo "box simulator log (outputs received, by request):"
sed -n '2,$p' "$log" | tail -n 20
exit "$status"
