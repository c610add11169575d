#!/usr/bin/env bash
# The line tools end to end on a multi-drop line: modbus-sim serves a healthy
# slave 1, a silent slave 2 and slave 3 answering exceptions on one line at
# 19200 baud (unpaced: a loaded machine delays paced replies); tervolan-linemon relays between it and COM4, which the real
# tavrin library under the reference host opens (examples/tavrin-multidrop.ini);
# then tervolan-scan finds slaves 1 and 3, at 19200 baud only.
#
#   line_tools_end_to_end.sh <host> <driver> <settings.ini> <modbus-sim> <tervolan-linemon>
#                            <tervolan-scan> [<wine-run.sh> <wine-com dir>]
#
# With the last two arguments the host and the scan are Windows programs run
# under Wine, whose COM4 is <wine-com dir>/com4; the simulator and the monitor
# are native programs. Exit 77 (skipped) when a native program is missing.
set -u
host=$1 driver=$2 settings=$3 sim=$4 monitor=$5 scan=$6 wine=${7:-} comdir=${8:-}
for program in "$sim" "$monitor"; do
    [ -x "$program" ] || { echo "no native $program: skipped"; exit 77; }
done
work=$(mktemp -d)
device=$work/device
mkdir -p "$device"
if [ -z "$wine" ]; then
    comdir=$work/coms
    run=()
else
    run=("$wine")
fi
mkdir -p "$comdir"
rm -f "$comdir/com4"
sim_pid="" monitor_pid=""
cleanup() {
    [ -n "$monitor_pid" ] && kill "$monitor_pid" 2>/dev/null
    [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null
    wait 2>/dev/null
    rm -f "$comdir/com4"
    rm -rf "$work"
}
trap cleanup EXIT

"$sim" --com-dir "$device" --port 4 --slave 1 --slave 2:silent --slave 3:exception:code=2 \
    --only-at-baud 19200 --animate 50 </dev/null >"$work/sim.log" 2>&1 &
sim_pid=$!
for _ in $(seq 100); do [ -L "$device/com4" ] && break; sleep 0.05; done
"$monitor" relay --com-dir "$comdir" --port 4 --device "$device/com4" --baud 19200 --json \
    </dev/null >"$work/monitor.json" 2>"$work/monitor.err" &
monitor_pid=$!
for _ in $(seq 100); do [ -L "$comdir/com4" ] && break; sleep 0.05; done
[ -L "$comdir/com4" ] || { echo "the monitor did not start"; cat "$work"/monitor.*; exit 1; }

cp "$settings" "$work/settings.ini"
export TERVOLAN_COM_DIR=$comdir
"${run[@]}" "$host" --driver "$driver" --instance 1 --params "$work/settings.ini" --load --json \
    --duration 2500 --period 5 --words 24 --show-words 0-23 --answer no >"$work/run.json"
status=$?
# The monitor's clean end: SIGTERM, then its statistics.
kill -TERM "$monitor_pid"
wait "$monitor_pid"
monitor_status=$?
monitor_pid=""
[ $status -eq 0 ] || { echo "host failed ($status)"; tail -n 5 "$work/run.json"; exit 1; }
[ $monitor_status -eq 0 ] || { echo "monitor failed ($monitor_status)"; cat "$work/monitor.err"; exit 1; }
[ ! -L "$comdir/com4" ] || { echo "the monitor left its link $comdir/com4 behind"; exit 1; }

# The scan on the simulator's own link (the monitor's is gone), once the line
# has fallen silent.
sleep 0.3
if [ -z "$wine" ]; then
    TERVOLAN_COM_DIR=$device "$scan" --port 4 --slaves 1-4 --bauds 9600,19200 --parities N \
        --timeout 200 --json >"$work/scan.json" 2>"$work/scan.err"
else
    ln -s "$device/com4" "$comdir/com4"
    "$wine" "$scan" --port 4 --slaves 1-4 --bauds 9600,19200 --parities N --timeout 200 \
        --json >"$work/scan.json" 2>"$work/scan.err"
fi
scan_status=$?
[ $scan_status -eq 0 ] || { echo "scan failed ($scan_status)"; cat "$work"/scan.*; exit 1; }

python3 - "$work/run.json" "$work/monitor.json" "$work/scan.json" <<'PY'
import json, sys
def lines(path):
    return [json.loads(l) for l in open(path, encoding="utf-8", errors="replace") if l.startswith("{")]
run, monitor, scan = (lines(p) for p in sys.argv[1:4])
problems = []
def expect(what, ok):
    if not ok:
        problems.append(what)

# The host: slave 1's input registers moving into words 0..3; the error words
# hold the latest failure, slave 2's time-out or slave 3's exception.
cycles = [l for l in run if l.get("event") == "cycle"]
first_words = {tuple(c["words"][0:4]) for c in cycles}
expect(f"words 0..3 did not move: {sorted(first_words)[:3]}", len(first_words) >= 3)
last = cycles[-1]["words"]
expect(f"error words {last[10]:#x} {last[11]}", (last[10], last[11]) in ((0xFFFF, 1), (0xFFFD, 2)))
expect("words 4..7 written", last[4:8] == [0, 0, 0, 0])

# The monitor: each slave's requests and what came of them.
frames = [l for l in monitor if l.get("event") == "frame"]
def count(**keys):
    return sum(1 for f in frames if all(f.get(k) == v for k, v in keys.items()))
expect("requests to slave 1", count(role="request", slave=1, function=4, crc="ok") > 0)
expect("replies from slave 1", count(role="reply", slave=1, function=4, crc="ok") > 0)
expect("requests to slave 2", count(role="request", slave=2, function=3) > 0)
expect("no reply from slave 2", any(l.get("event") == "no_reply" and l.get("slave") == 2 for l in monitor))
expect("slave 3's exception 02", count(role="reply", slave=3, exception=2) > 0)
expect("nothing from slave 2", count(role="reply", slave=2) == 0)
stats = [l for l in monitor if l.get("event") == "statistics"]
expect("statistics at the end", len(stats) == 1)
rows = {(r.get("slave"), r.get("function")): r for r in stats[-1]["rows"]} if stats else {}
s1, s2, s3 = rows.get((1, 4), {}), rows.get((2, 3), {}), rows.get((3, 3), {})
expect(f"slave 1 row {s1}", s1.get("replies", 0) > 0 and s1.get("no_reply") == 0 and "response_mean_us" in s1)
expect(f"slave 2 row {s2}", s2.get("no_reply", 0) > 0 and s2.get("replies") == 0)
expect(f"slave 3 row {s3}", s3.get("exceptions", 0) > 0 and s3.get("replies") == 0)
ends = [l for l in monitor if l.get("event") == "end"]
expect("the monitor's end", ends and "relay" in ends[-1]["text"])

# The scan: slaves 1 and 3, at 19200 baud only.
# (Bytes still on their way from the run may come as a garbled probe: not found.)
found = sorted((p["slave"], p["baud"], p["answer"]) for p in scan
               if p.get("event") == "probe" and p["answer"] in ("answers", "exception"))
expect(f"scan found {found}", found == [(1, 19200, "answers"), (3, 19200, "exception")])

print(f"{len(cycles)} cycles, {len(frames)} frames; rows 1/4 {s1}; 2/3 {s2}; 3/3 {s3}; scan {found}")
for p in problems:
    print("FAIL:", p)
sys.exit(1 if problems else 0)
PY
