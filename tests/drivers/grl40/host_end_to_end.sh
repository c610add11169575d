#!/usr/bin/env bash
# End to end: the reference host runs the grl40 driver against the simulated
# box on COM2, and the run is checked from both ends.
#
#   host_end_to_end.sh [--dropout | --held-lines] --sim <grl40-sim> --host <tervolan-host> \
#          --driver <grl40.so>
#   host_end_to_end.sh [--dropout | --held-lines] --sim <grl40-sim> --host <tervolan-host.exe> \
#          --driver <grl40.dio> --wine <tests/wine/wine-run.sh> --com-dir <win32 build>/wine-com
#
# Natively the COM directory is a fresh temporary one (TERVOLAN_COM_DIR).
# Under Wine it is the build tree's wine-com folder, to which the Wine harness
# maps COM1..COM9. COM1 is left absent in both cases (but for --held-lines),
# so the driver's probe tries COM1, fails to open it, and finds the box on
# COM2.
#
# Checks: the host run succeeds; the cycles show the box's inputs and the
# link-status bit (input 15) at 1; the box received the host's walking outputs
# and, last, all outputs off from Stop.
# --dropout: the box falls silent for a while in the middle of the run (a
# command to the simulator): the link bit goes to 0 while inputs 0-14 keep
# their values, and comes back to 1 when the box answers again.
# --held-lines: COM1 is a line whose transmission is held back (its
# terminal's output stopped, as flow control kept from before would hold a
# real port), and the box's line on COM2 is held the same way in the middle
# of the run. Every byte's hand-over is bounded, so the probe gives COM1 up
# and finds the box on COM2, the cycles go on with the link bit at 0 (inputs
# 0-14 kept) once COM2 is held, and Stop returns; the box cannot see Stop's
# request then, so its requests are not checked.
# Exit 77 (skipped) when the simulator program (or, for --held-lines, python3)
# is missing.
set -u

sim="" host="" driver="" wine="" comdir="" scenario=steady
while [ $# -gt 0 ]; do
    case $1 in
    --dropout) scenario=dropout; shift ;;
    --held-lines) scenario=held-lines; shift ;;
    --sim) sim=$2; shift 2 ;;
    --host) host=$2; shift 2 ;;
    --driver) driver=$2; shift 2 ;;
    --wine) wine=$2; shift 2 ;;
    --com-dir) comdir=$2; shift 2 ;;
    *) echo "e2e: unknown argument $1" >&2; exit 2 ;;
    esac
done

if [ ! -x "$sim" ]; then
    echo "SKIP: no native box simulator at '$sim'."
    echo "      Build the native tree first (cmake --preset native && cmake --build --preset native),"
    echo "      or point the cache variable TERVOLAN_NATIVE_BUILD at a native build tree."
    exit 77
fi
if [ "$scenario" = held-lines ] && ! command -v python3 >/dev/null; then
    echo "SKIP: no python3 to hold the lines"
    exit 77
fi
[ -e "$host" ] || { echo "e2e: no host program $host" >&2; exit 2; }
[ -e "$driver" ] || { echo "e2e: no driver $driver" >&2; exit 2; }

work=$(mktemp -d)
pids=()  # the simulator and the line holders
cleanup() {
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    done
    exec 7>&- 2>/dev/null
    rm -f "$comdir/com1" "$comdir/com2"
    [ -n "$wine" ] || rm -rf "$comdir"
    rm -rf "$work"
}
trap cleanup EXIT

if [ -z "$wine" ]; then
    comdir=$work/com
fi
mkdir -p "$comdir"
rm -f "$comdir/com1" "$comdir/com2"
export TERVOLAN_COM_DIR=$comdir

# hold <path> [make]: stops the output of the terminal at path (with make: of
# a new pseudo-terminal linked there, with nobody at its other end) until
# killed; prints "held" once it holds. Run in the background, the job is
# python itself (exec), so that the clean-up's kill ends the hold.
hold() {
    exec python3 - "$@" <<'PY'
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
}
# Waits (5 s at most) for a line of the log that matches pattern.
wait_for() {
    for _ in $(seq 100); do
        grep -q "$2" "$1" 2>/dev/null && return 0
        sleep 0.05
    done
    grep -q "$2" "$1" 2>/dev/null
}

if [ "$scenario" = held-lines ]; then
    hold "$comdir/com1" make >"$work/hold1.log" 2>&1 &
    pids+=($!)
    wait_for "$work/hold1.log" '^held' || { echo "e2e: COM1 is not held"; cat "$work/hold1.log"; exit 1; }
fi

inputs=0x1234
mkfifo "$work/sim.in"
"$sim" --com-dir "$comdir" --port 2 --inputs "$inputs" --log-requests <"$work/sim.in" >"$work/sim.log" 2>&1 &
sim_pid=$!
pids+=($sim_pid)
exec 7>"$work/sim.in"  # the simulator's commands
for _ in $(seq 100); do
    grep -q '^ready ' "$work/sim.log" && break
    kill -0 "$sim_pid" 2>/dev/null || break
    sleep 0.05
done
grep -q '^ready ' "$work/sim.log" || { echo "e2e: the simulator did not start"; cat "$work/sim.log"; exit 1; }

cycles_wanted=30
common=(--driver "$driver" --json --pattern walk --inputs 16 --outputs 15 --answer no
        --params "$work/params.ini")
case $scenario in
steady) args=("${common[@]}" --cycles "$cycles_wanted" --period 10) ;;
# About 1.5 s of cycles, then 1.2 s of silence (500 ms per failed exchange),
# then answers again until the end (6 s in all).
dropout) cycles_wanted=1; args=("${common[@]}" --duration 6000 --period 50) ;;
# The probe passes COM1 (two bounded hand-overs and the reply's time-out),
# then about 1 s of cycles before COM2 is held (5 s in all).
held-lines) cycles_wanted=1; args=("${common[@]}" --duration 5000 --period 50) ;;
esac
run_host() {
    # A write that waited for ever would hold the host: it is given 120 s
    # (60 s natively), and a run cut there fails.
    if [ -n "$wine" ]; then
        timeout 120 "$wine" "$host" "${args[@]}" >"$work/host.raw" 2>"$work/host.err"
    else
        timeout 60 "$host" "${args[@]}" >"$work/host.raw" 2>"$work/host.err"
    fi
}
if [ "$scenario" = steady ]; then
    run_host
    host_status=$?
else
    run_host &
    host_pid=$!
    # Under Wine the first cycle comes later: wait for the run to begin.
    for _ in $(seq 400); do
        grep -q '"event":"cycle"' "$work/host.raw" 2>/dev/null && break
        sleep 0.05
    done
    if [ "$scenario" = dropout ]; then
        sleep 1.5
        echo "mode silent" >&7
        sleep 1.2
        echo "mode normal" >&7
    else
        sleep 1
        hold "$comdir/com2" >"$work/hold2.log" 2>&1 &
        pids+=($!)
    fi
    wait "$host_pid"
    host_status=$?
fi
tr -d '\r' <"$work/host.raw" >"$work/host.log"

kill "$sim_pid" 2>/dev/null
wait "$sim_pid" 2>/dev/null

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

[ "$host_status" -ne 124 ] || fail "the host did not finish (a write waited for ever?)"
[ "$host_status" -eq 0 ] || fail "the host exited with $host_status"
grep -q '"event":"end","ok":true' "$work/host.log" || fail "the run did not end ok"
grep -q '"command":"Start".*"result":0' "$work/host.log" || fail "Start did not return 0"
grep -q '"command":"Stop".*"result":0' "$work/host.log" || fail "Stop did not return 0"

# Input 0 first: 0x1234 gives inputs 2, 4, 5, 9, 12; input 15 is the link bit.
expected=""
for i in $(seq 0 14); do expected+=$(( (inputs >> i) & 1 )); done
expected+="1"
cycles=$(grep -c '"event":"cycle"' "$work/host.log")
linked=$(grep -c "\"inputs\":\"$expected\"" "$work/host.log")
down=${expected%1}0
sequence=$(grep -o '"inputs":"[01]*"' "$work/host.log" | cut -d'"' -f4 |
    sed -e "s/^$expected\$/1/" -e "s/^$down\$/0/" | tr -d '\n')
[ "$cycles" -ge "$cycles_wanted" ] || fail "$cycles cycles seen, $cycles_wanted expected"
case $scenario in
# The first ReadInputs reports the probe's reply: every cycle shows the link.
steady) [ "$linked" -eq "$cycles" ] ||
            fail "$linked of $cycles cycles show inputs $expected (link bit 1)" ;;
dropout) [[ "$sequence" =~ ^1+0+1+$ ]] ||
             fail "link bits by cycle: '$sequence'; up, down, up again expected, inputs kept" ;;
held-lines)
    grep -q '^held' "$work/hold2.log" 2>/dev/null || fail "COM2 was not held"
    [[ "$sequence" =~ ^1+0+$ ]] ||
        fail "link bits by cycle: '$sequence'; up, then down once held, inputs kept" ;;
esac

requests=$(grep -c '^request ' "$work/sim.log")
distinct=$(grep '^request ' "$work/sim.log" | awk '{print $4}' | sort -u | wc -l)
last=$(grep '^request ' "$work/sim.log" | tail -n 1 | awk '{print $4}')
if [ "$scenario" != held-lines ]; then
    [ "$requests" -ge $((cycles + 2)) ] ||
        fail "the box saw $requests requests (probe, $cycles cycles, Stop expected)"
    [ "$distinct" -ge 15 ] || fail "the box saw only $distinct distinct output words (a walk over 15 expected)"
    [ "$last" = "0x0000" ] || fail "the last request carried $last, not all outputs off (Stop)"
fi

if [ "$failures" -ne 0 ]; then
    echo "--- host (stdout)"; head -n 5 "$work/host.log"; echo "..."; tail -n 3 "$work/host.log"
    echo "--- host (stderr)"; cat "$work/host.err"
    echo "--- simulator"; head -n 5 "$work/sim.log"; echo "..."; tail -n 5 "$work/sim.log"
    exit 1
fi
echo "ok ($scenario): $cycles cycles with inputs $expected; the box saw $requests requests," \
     "$distinct output words, the last $last; link bits by cycle $sequence"
