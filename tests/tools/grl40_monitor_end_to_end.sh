#!/usr/bin/env bash
# The line monitor between the grl40 driver and the simulated box: the real
# library under the reference host finds the box on COM2 through the relay,
# and the monitor decodes every two-byte request and reply and pairs them.
#
#   grl40_monitor_end_to_end.sh <host> <driver> <grl40-sim> <tervolan-linemon>
#                               [<wine-run.sh> <wine-com dir>]
#
# With the last two arguments the host is a Windows program run under Wine,
# whose COM1 and COM2 are <wine-com dir>/com1 and com2. Exit 77 (skipped)
# when a native program is missing.
set -u
host=$1 driver=$2 sim=$3 monitor=$4 wine=${5:-} comdir=${6:-}
for program in "$sim" "$monitor"; do
    [ -x "$program" ] || { echo "no native $program: skipped"; exit 77; }
done
work=$(mktemp -d)
device=$work/device
mkdir -p "$device"
if [ -z "$wine" ]; then comdir=$work/coms; run=(); else run=("$wine"); fi
mkdir -p "$comdir"
rm -f "$comdir/com1" "$comdir/com2"
sim_pid="" monitor_pid=""
cleanup() {
    [ -n "$monitor_pid" ] && kill "$monitor_pid" 2>/dev/null
    [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null
    wait 2>/dev/null
    rm -f "$comdir/com2"
    rm -rf "$work"
}
trap cleanup EXIT

"$sim" --com-dir "$device" --port 2 --inputs 0x0005 --quiet </dev/null >"$work/sim.log" 2>&1 &
sim_pid=$!
for _ in $(seq 100); do [ -L "$device/com2" ] && break; sleep 0.05; done
"$monitor" relay --com-dir "$comdir" --port 2 --device "$device/com2" --protocol grl40 --json \
    </dev/null >"$work/monitor.json" 2>"$work/monitor.err" &
monitor_pid=$!
for _ in $(seq 100); do [ -L "$comdir/com2" ] && break; sleep 0.05; done
[ -L "$comdir/com2" ] || { echo "the monitor did not start"; cat "$work"/monitor.*; exit 1; }

export TERVOLAN_COM_DIR=$comdir
"${run[@]}" "$host" --driver "$driver" --pattern walk --cycles 30 --period 10 --inputs 16 \
    --outputs 15 --answer no --params "$work/params.ini" --json >"$work/run.json"
status=$?
kill -TERM "$monitor_pid"
wait "$monitor_pid"
monitor_status=$?
monitor_pid=""
[ $status -eq 0 ] || { echo "host failed ($status)"; tail -n 5 "$work/run.json"; exit 1; }
[ $monitor_status -eq 0 ] || { echo "monitor failed ($monitor_status)"; cat "$work/monitor.err"; exit 1; }

python3 - "$work/monitor.json" <<'PY'
import json, sys
events = [json.loads(l) for l in open(sys.argv[1]) if l.startswith("{")]
frames = [e for e in events if e.get("event") == "frame"]
requests = [f for f in frames if f["role"] == "request"]
replies = [f for f in frames if f["role"] == "reply"]
problems = []
if len(requests) < 30:
    problems.append(f"{len(requests)} requests seen")
if not all(r["hex"] == "05 00" for r in replies):
    problems.append(f"replies {sorted({r['hex'] for r in replies})}")
# The walking output bit: outputs 0 to 14 one after the other.
walked = {f["text"] for f in requests if f["text"].startswith("outputs 0x") and "(none on)" not in f["text"]}
if len(walked) < 10:
    problems.append(f"outputs seen: {sorted(walked)}")
stats = [e for e in events if e.get("event") == "statistics"][-1]["rows"][0]
if stats["replies"] != len(replies) or stats["no_reply"] != 0 or stats["other"] != 0:
    problems.append(f"statistics {stats}")
print(f"{len(requests)} requests, {len(replies)} replies; statistics {stats}")
for p in problems:
    print("FAIL:", p)
sys.exit(1 if problems else 0)
PY
