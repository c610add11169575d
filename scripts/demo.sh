#!/usr/bin/env bash
# The main job: the reference host running each driver against its simulated
# field equipment, shown live. Installs and builds what it needs first.
#   scripts/demo.sh            native drivers (.so)
#   scripts/demo.sh --win32    the real 32-bit .dio drivers under Wine
set -euo pipefail
cd "$(dirname "$0")/.."

win32=0
[ "${1:-}" = "--win32" ] && win32=1

bash scripts/install-deps.sh
cmake --preset native >/dev/null
cmake --build --preset native
if [ "$win32" -eq 1 ]; then
    cmake --preset win32 >/dev/null
    cmake --build --preset win32
fi

flag=()
[ "$win32" -eq 1 ] && flag=(--win32)

echo
echo "=== grl40: the GRL40 box on COM2 (simulated)"
bash scripts/demo-grl40.sh "${flag[@]}"
echo
echo "=== tavrin: Modbus RTU master against a libmodbus slave"
bash scripts/demo-tavrin.sh "${flag[@]}"
echo
echo "=== tavrin on a multi-drop line (healthy, silent and exception slaves), through the line monitor"
bash scripts/demo-line.sh "${flag[@]}"
echo
if [ "$win32" -eq 1 ]; then
    echo "=== corvane: exchange requests through the APPLICOM stand-in (memory back-end)"
else
    echo "=== corvane: exchange requests through the APPLICOM stand-in, channel 1 a libmodbus TCP server"
fi
bash scripts/demo-corvane.sh "${flag[@]}"
echo
echo "=== sorvik: remote I/O through a simulated SV-PC card at \$300"
bash scripts/demo-sorvik.sh "${flag[@]}"
