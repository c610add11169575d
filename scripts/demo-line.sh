#!/usr/bin/env bash
# tavrin on a multi-drop line, watched by the line monitor: modbus-sim serves
# three slaves on one line at 19200 baud (slave 1 healthy, slave 2 silent,
# slave 3 answering exception 02), tervolan-linemon relays between that line
# and COM4, which tavrin opens with the settings of examples/tavrin-multidrop.ini.
#
#   scripts/demo-line.sh [--win32] [--duration MS]   (0: until Ctrl-C)
#
# Builds nothing: the simulator and the monitor come from the native build tree
# (TERVOLAN_NATIVE_BUILD, default build/native), the host and tavrin from it
# too, or with --win32 from the win32 tree (tervolan-host.exe and tavrin.dio
# under Wine, whose COM4 is <win32 build>/wine-com/com4: the native monitor
# serves it there).
#
# What to watch: words 0..3 (slave 1's input registers, counting), words 4..7
# (slaves 2 and 3: never written), the error words 10 and 11 (the latest
# failure: a time-out at request 1 or an exception at request 2), decoded.
# After the run: the monitor's decoded traffic and its statistics per slave.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

source "$root/scripts/demo-common.sh"
demo_init demo-line.sh tavrin sim/modbus/modbus-sim "$@"
sim=$tool
monitor=${TERVOLAN_NATIVE_BUILD:-$root/build/native}/tools/linemon/tervolan-linemon
[ -x "$monitor" ] || { echo "demo-line.sh: $monitor is missing; build the native tree first" >&2; exit 1; }

work=$(mktemp -d)
device=$work/device  # the simulator's own link: the monitor's device side
mkdir -p "$device"
params=$work/tavrin-multidrop.ini
cp "$root/examples/tavrin-multidrop.ini" "$params"
sim_pid="" monitor_pid=""
cleanup() {
    demo_stop "$monitor_pid"
    demo_stop "$sim_pid"
    [ "$win32" -eq 1 ] || rm -rf "$comdir"
    rm -rf "$work"
}
trap cleanup EXIT

setsid "$sim" --com-dir "$device" --port 4 --slave 1 --slave 2:silent --slave 3:exception:code=2 \
    --baud 19200 --animate 250 </dev/null >"$work/sim.log" 2>&1 &
sim_pid=$!
for _ in $(seq 100); do [ -L "$device/com4" ] && break; sleep 0.05; done
rm -f "$comdir/com4"
setsid "$monitor" relay --com-dir "$comdir" --port 4 --device "$device/com4" --baud 19200 \
    </dev/null >"$work/monitor.log" 2>&1 &
monitor_pid=$!
for _ in $(seq 100); do [ -L "$comdir/com4" ] && break; sleep 0.05; done
echo "slaves:  $(head -n 1 "$work/sim.log")"
echo "monitor: $monitor relay --com-dir $comdir --port 4 --device $device/com4 --baud 19200"
echo "host:    ${run[*]} --driver $driver --params $params --load --live ${limit[*]}"
echo

status=0
# Ctrl-C is for the host, which ends its run cleanly; the monitor is ended
# after it (SIGTERM: its statistics), and its log is shown.
trap '' INT
"${run[@]}" --driver "$driver" --instance 1 --params "$params" --load --live "${limit[@]}" \
    --period 10 --words 24 --answer no || status=$?

demo_stop "$monitor_pid"
monitor_pid=""
echo
echo "line monitor: the first frames, decoded (time in s, request/reply, bytes, meaning):"
grep -E '^ *[0-9]+\.[0-9]+ ' "$work/monitor.log" | head -n 16
echo "..."
sed -n '/^statistics/,$p' "$work/monitor.log"
exit "$status"
