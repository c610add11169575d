#!/usr/bin/env bash
# The built corvane library under the reference host with the demo's
# requests (examples/corvane-demo.ini), against the APPLICOM stand-in:
# natively its channel 1 is a libmodbus TCP server (applicom-modbus-server,
# inputs animated); under Wine the real corvane.dio and APPLICOM.dll on the
# memory back-end (examples/corvane-demo-memory.scenario).
#
#   host_end_to_end.sh <host> <driver> <settings.ini> <libapplicom.so> <server>
#   host_end_to_end.sh <host> <driver> <settings.ini> <APPLICOM.dll folder> \
#                      <memory scenario> <wine-run.sh>
#
# Checks, in the last cycles: every status word 0 but that of the request on
# channel 2 (no card: 32), as the host's plug-in reads them; the words written from the cycle counter read back
# as words, bytes and a double word; the outputs read back as inputs one
# cycle later; the Modbus server's inputs moving (natively) or the memory's
# fixed inputs (under Wine).
set -u
host=$1 driver=$2 settings=$3 library=$4 peer=$5 wine=${6:-}
work=$(mktemp -d)
server_pid=""
trap '[ -z "$server_pid" ] || { kill $server_pid 2>/dev/null; wait $server_pid 2>/dev/null; }; rm -rf "$work"' EXIT
cp "$settings" "$work/settings.ini"
if [ -z "$wine" ]; then
    [ -x "$peer" ] || { echo "no $peer: skipped"; exit 77; }
    "$peer" --port 0 --port-file "$work/port" --animate 100 </dev/null >"$work/server.log" 2>&1 &
    server_pid=$!
    for _ in $(seq 100); do
        [ -s "$work/port" ] && break
        sleep 0.05
    done
    [ -s "$work/port" ] || { echo "the Modbus server did not start"; cat "$work/server.log"; exit 1; }
    printf 'channel 1 modbus 127.0.0.1 %s timeout 300\nchannel 2 absent\n' "$(cat "$work/port")" \
        >"$work/scenario"
    export TERVOLAN_APPLICOM_LIBRARY=$library
    run=("$host")
    backend=modbus
else
    cp "$peer" "$work/scenario"
    export WINEPATH="Z:${library//\//\\}"
    run=("$wine" "$host")
    backend=memory
fi
export TERVOLAN_APPLICOM_SCENARIO=$work/scenario

"${run[@]}" --driver "$driver" --instance 1 --params "$work/settings.ini" --load --json \
    --duration 2500 --period 5 --words 64 --show-words 0-55 --inputs 32 --outputs 16 \
    --pattern walk --word-counter 20 --clear-outputs --answer no >"$work/run.json"
status=$?
[ $status -eq 0 ] || { echo "host failed ($status)"; tail -n 5 "$work/run.json"; exit 1; }

python3 - "$work/run.json" "$backend" <<'PY'
import json, sys
lines = [json.loads(l) for l in open(sys.argv[1]) if l.startswith("{")]
backend = sys.argv[2]
cycles = [l for l in lines if l.get("event") == "cycle"]
commands = {l["command"]: l["result"] for l in lines if l.get("event") == "command"}
problems = []
def expect(what, got, want):
    if got != want:
        problems.append(f"{what}: {got} instead of {want}")
expect("Start", commands.get("Start"), 0)
expect("ClearOutputs", commands.get("ClearOutputs"), 0)
if len(cycles) < 20:
    problems.append(f"only {len(cycles)} cycles")
last = cycles[-1]
w = last["words"]
expect("read status words 40..46", w[40:47], [0, 0, 0, 0, 0, 0, 32])
expect("write status words 50..55", w[50:56], [0] * 6)
# The host's corvane plug-in reads each status word with its request.
alarms = [d for d in last["decoded"] if d.get("alarm")]
expect("status words in alarm", [(d["number"], d["meaning"]) for d in alarms],
       [(46, "read 7 readword: card-library status 32")])
expect("status words read", len(last["decoded"]), 13)
# Written from the counter (word 20) in one cycle, read back in the next.
if not (0 < w[2] <= w[20]):
    problems.append(f"word 2 {w[2]} did not follow the counter {w[20]}")
expect("bytes read back (words 6, 7)", w[6:8], [w[2], 0])
expect("double word read back (words 8, 9)", w[8:10], [w[2], 0])
# The outputs of one cycle are the inputs 16..31 of the next.
late = [(a["outputs"][:16], b["inputs"][16:32]) for a, b in zip(cycles[2:], cycles[3:])]
wrong = [pair for pair in late if pair[0] != pair[1]]
if wrong:
    problems.append(f"{len(wrong)} of {len(late)} cycles: inputs 16..31 not the outputs before, e.g. {wrong[0]}")
if backend == "modbus":
    counts = {c["words"][0] for c in cycles}
    if len(counts) < 3:
        problems.append(f"input register 0 did not count: {sorted(counts)}")
    if not any("1" in c["inputs"][:16] for c in cycles):
        problems.append("the discrete inputs never showed their walking bit")
else:
    expect("input words (words 0, 1)", w[0:2], [4660, 1])
    expect("input bits 0..7", last["inputs"][:8], "10110001")
print(f"{len(cycles)} cycles; last words {w[:12]}, statuses {w[40:47]} {w[50:56]}")
for p in problems:
    print("FAIL:", p)
sys.exit(1 if problems else 0)
PY
