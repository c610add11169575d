#!/usr/bin/env bash
# End to end on held lines: the reference host runs grl40 while COM1 is a line
# whose transmission is held back (its terminal's output stopped, as flow
# control kept from before would hold a real port) and the simulated box on
# COM2 gets held the same way in the middle of the run. Every byte's
# hand-over is bounded, so the probe gives COM1 up and finds the box on COM2,
# the cycles go on with the link bit at 0 once COM2 is held, and Stop returns.
#
#   host_end_to_end_held_lines.sh --sim <grl40-sim> --host <tervolan-host> --driver <grl40.so>
#   host_end_to_end_held_lines.sh --sim <grl40-sim> --host <tervolan-host.exe> \
#          --driver <grl40.dio> --wine <tests/wine/wine-run.sh> --com-dir <win32 build>/wine-com
# Exit 77 (skipped) when the simulator program or python3 is missing.
set -u

sim="" host="" driver="" wine="" comdir=""
while [ $# -gt 0 ]; do
    case $1 in
    --sim) sim=$2; shift 2 ;;
    --host) host=$2; shift 2 ;;
    --driver) driver=$2; shift 2 ;;
    --wine) wine=$2; shift 2 ;;
    --com-dir) comdir=$2; shift 2 ;;
    *) echo "host_end_to_end_held_lines: unknown argument $1" >&2; exit 2 ;;
    esac
done
[ -x "$sim" ] || { echo "SKIP: no native box simulator at '$sim'"; exit 77; }
command -v python3 >/dev/null || { echo "SKIP: no python3"; exit 77; }

work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; done
    rm -f "$comdir/com1" "$comdir/com2"
    [ -n "$wine" ] || rm -rf "$comdir"
    rm -rf "$work"
}
trap cleanup EXIT
[ -n "$wine" ] || comdir=$work/com
mkdir -p "$comdir"
rm -f "$comdir/com1" "$comdir/com2"
export TERVOLAN_COM_DIR=$comdir

# hold <path> [make]: stops the output of the terminal at path (with make: of
# a new pseudo-terminal linked there, with nobody at its other end) until
# killed.
cat >"$work/hold.py" <<'PY'
import os, pty, signal, sys, termios, time, tty
path, make = sys.argv[1], len(sys.argv) > 2
if make:
    master, slave = pty.openpty()
    tty.setraw(slave)
    os.symlink(os.ttyname(slave), path)
else:
    slave = os.open(path, os.O_RDWR | os.O_NOCTTY | os.O_NONBLOCK)
termios.tcflow(slave, termios.TCOOFF)
print("held", flush=True)
signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
try:
    while True:
        time.sleep(1)
finally:
    termios.tcflow(slave, termios.TCOON)
PY
python3 "$work/hold.py" "$comdir/com1" make >"$work/hold1.log" 2>&1 &
pids+=($!)
mkfifo "$work/sim.in"
"$sim" --com-dir "$comdir" --port 2 --inputs 0x0003 <"$work/sim.in" >"$work/sim.log" 2>&1 &
pids+=($!)
exec 7>"$work/sim.in"
for _ in $(seq 100); do
    grep -q '^held' "$work/hold1.log" && grep -q '^ready ' "$work/sim.log" && break
    sleep 0.05
done
grep -q '^held' "$work/hold1.log" && grep -q '^ready ' "$work/sim.log" ||
    { echo "host_end_to_end_held_lines: set-up failed"; cat "$work/hold1.log" "$work/sim.log"; exit 1; }

args=(--driver "$driver" --json --duration 5000 --period 50 --inputs 16 --outputs 15
      --answer no --params "$work/params.ini")
if [ -n "$wine" ]; then
    timeout 120 "$wine" "$host" "${args[@]}" >"$work/host.raw" 2>"$work/host.err" &
else
    timeout 60 "$host" "${args[@]}" >"$work/host.raw" 2>"$work/host.err" &
fi
host_pid=$!
for _ in $(seq 400); do
    grep -q '"event":"cycle"' "$work/host.raw" 2>/dev/null && break
    sleep 0.05
done
sleep 1
python3 "$work/hold.py" "$comdir/com2" >"$work/hold2.log" 2>&1 &
pids+=($!)
wait "$host_pid"
status=$?
tr -d '\r' <"$work/host.raw" >"$work/host.log"

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
[ "$status" -ne 124 ] || fail "the host did not finish (a write waited for ever)"
grep -q '"command":"Start".*"result":0' "$work/host.log" || fail "Start did not find the box on COM2"
grep -q '"command":"Stop".*"result":0' "$work/host.log" || fail "Stop did not return 0"
grep -q '^held' "$work/hold2.log" || fail "COM2 was not held"
links=$(grep -o '"inputs":"[01]*"' "$work/host.log" | cut -d'"' -f4 | cut -c16 | tr -d '\n')
[[ "$links" =~ ^1+0+$ ]] || fail "link bits by cycle: '$links'; up, then down once held"
if [ "$failures" -ne 0 ]; then
    echo "--- host"; head -n 5 "$work/host.log"; echo "..."; tail -n 3 "$work/host.log"
    cat "$work/host.err"
    exit 1
fi
echo "ok: the probe passed the held COM1; link bits by cycle $links; Stop returned"
