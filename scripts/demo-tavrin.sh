#!/usr/bin/env bash
# The tavrin driver live against an independent Modbus RTU slave (libmodbus)
# on COM3, with the settings of examples/tavrin-demo.ini.
#
#   scripts/demo-tavrin.sh [--win32] [--duration MS]   (0: until Ctrl-C)
#
# Builds nothing: it uses the native build tree (TERVOLAN_NATIVE_BUILD,
# default build/native) for the slave, and for the host and tavrin.so; with
# --win32, the win32 tree (TERVOLAN_WIN32_BUILD, default build/win32) for
# tervolan-host.exe and tavrin.dio, run under Wine by tests/wine/wine-run.sh, whose
# prefix maps COM3 to <win32 build>/wine-com/com3.
#
# What to watch: words 0..7 (holding registers 0..7), 8..11 (input registers
# 0..3, counting), the input bits (input registers 10, 11), words 12..14 (the
# registers written by the initialisation frames: 1, 7, 8), word 15 (holding
# register 20, written from word 20, the host's cycle counter), word 16
# (holding register 30, written from the walking output bits 0..15), and the
# error words 18 (code, 0 while every exchange succeeds) and 19 (position).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

source "$root/scripts/demo-common.sh"
demo_init demo-tavrin.sh tavrin sim/modbus/modbus-slave "$@"
slave=$tool

work=$(mktemp -d)
params=$work/tavrin-demo.ini
cp "$root/examples/tavrin-demo.ini" "$params"
log=$work/slave.log
slave_pid=""
cleanup() {
    demo_stop "$slave_pid"
    [ "$win32" -eq 1 ] || rm -rf "$comdir"
    rm -rf "$work"
}
trap cleanup EXIT

setsid "$slave" --com-dir "$comdir" --port 3 --slave 1 --registers 100 --animate 250 --print 1000 \
    --watch 20,21,22,23,30,90,91,92,99 </dev/null >"$log" 2>&1 &
slave_pid=$!
for _ in $(seq 100); do
    [ -L "$comdir/com3" ] && break
    sleep 0.05
done
echo "slave: $(head -n 1 "$log")"
echo "host: ${run[*]} --driver $driver --params $params --load --live ${limit[*]}"
echo

status=0
# Ctrl-C is for the host, which ends its run cleanly; the log is shown after.
trap '' INT
"${run[@]}" --driver "$driver" --instance 1 --params "$params" --load --live \
    "${limit[@]}" --period 10 --words 24 --show-words 0-23 --inputs 32 --outputs 16 \
    --pattern walk --word-counter 20 --answer no || status=$?

demo_stop "$slave_pid"
slave_pid=""
echo
echo "slave log (holding registers written by the driver, every second):"
tail -n 8 "$log"
exit "$status"
