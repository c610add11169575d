#!/usr/bin/env bash
# The sorvik driver live against a simulated SV-PC card at $300, inside the
# reference host (its card bus), with the settings of examples/sorvik-demo.ini
# and the card of examples/svpc-demo.scenario.
#
#   scripts/demo-sorvik.sh [--win32] [--duration MS]   (0: until Ctrl-C)
#
# Builds nothing: it uses the native build tree (TERVOLAN_NATIVE_BUILD,
# default build/native) for the host and sorvik.so; with --win32, the win32
# tree (TERVOLAN_WIN32_BUILD, default build/win32) for tervolan-host.exe and
# sorvik.dio, run under Wine by tests/wine/wine-run.sh.
#
# What to watch: words 0..5, the six status words (0: the network state, 1
# while it runs; 1: the status of the latest card message, 0x21 after 5 s and
# 0x22 after 10 s; 2..5: its four bytes); inputs 0..31, digital input modules
# 0 to 3 (a walking bit, a counter, 0xA5, 0x0F); words 10..13, the analog
# input channels (a ramp, a 100/200 square wave, 1234, a counter), each shown
# once two cycles in a row read the same value; words 20..23, the analog
# outputs (word 20 counts the cycles). Questions at Start (installed modules
# or stations different from the programmed ones) are answered No: the
# driver keeps running.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

source "$root/scripts/demo-common.sh"
# The card lives in the host: the "tool" checked for is the native host.
demo_init demo-sorvik.sh sorvik host/tervolan-host "$@"

work=$(mktemp -d)
params=$work/sorvik-demo.ini
cp "$root/examples/sorvik-demo.ini" "$params"
cleanup() {
    [ "$win32" -eq 1 ] || rm -rf "$comdir"
    rm -rf "$work"
}
trap cleanup EXIT

echo "host: ${run[*]} --driver $driver --params $params --load --card svpc@0x300" \
     "--card-scenario examples/svpc-demo.scenario --live ${limit[*]}"
echo

status=0
# Ctrl-C is for the host, which ends its run cleanly.
trap '' INT
"${run[@]}" --driver "$driver" --instance 1 --params "$params" --load --live "${limit[@]}" \
    --card svpc@0x300 --card-scenario "$root/examples/svpc-demo.scenario" \
    --period 20 --word-counter 20 --answer no || status=$?
exit "$status"
