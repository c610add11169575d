#!/usr/bin/env bash
# The real driver library under the reference host, in real time, against
# the simulated SV-PC card of examples/svpc-demo.scenario at $300 with the
# settings of examples/sorvik-demo.ini: Start, 6 s of cycles, ClearOutputs,
# Stop, Close.
#
#   host_end_to_end.sh <host> <driver> <examples dir> [<wine-run.sh>]
#
# With the last argument the host is the Windows program, run under Wine.
set -u
host=$1 driver=$2 examples=$3 wine=${4:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
run=("$host")
[ -n "$wine" ] && run=("$wine" "$host")
cp "$examples/sorvik-demo.ini" "$work/settings.ini"
cp "$examples/svpc-demo.scenario" "$work/card.scenario"

"${run[@]}" --driver "$driver" --instance 1 --params "$work/settings.ini" --load --json \
    --card svpc@0x300 --card-scenario "$work/card.scenario" \
    --duration 6000 --period 10 --show-words 0-5,10-13,20-23 --word-counter 20 \
    --clear-outputs --answer no >"$work/run.json"
status=$?
[ $status -eq 0 ] || { echo "host failed ($status)"; tail -n 5 "$work/run.json"; exit 1; }

python3 - "$work/run.json" <<'PY'
import json, sys
lines = [json.loads(l) for l in open(sys.argv[1]) if l.startswith("{")]
cycles = [l for l in lines if l.get("event") == "cycle"]
commands = {l["command"]: l for l in lines if l.get("event") == "command"}
problems = []
def expect(what, got, want):
    if got != want:
        problems.append(f"{what}: {got} instead of {want}")
for name in ("CreateAndLoad", "Start", "ClearOutputs", "Stop", "Close"):
    expect(f"{name} result", commands.get(name, {}).get("result"), 0)
if len(cycles) < 100:
    problems.append(f"only {len(cycles)} cycles")
def word(cycle, n):  # the chosen words: 0-5, 10-13, 20-23
    order = list(range(0, 6)) + list(range(10, 14)) + list(range(20, 24))
    return cycle["words"][order.index(n)]
last = cycles[-1]
expect("state word 0", word(last, 0), 1)
# The card raises its message 0x21 (1 2 3 4) 5 s after power-up (and 0x22
# after 10 s, which a slow start may reach).
seen = {tuple(word(c, n) for n in range(1, 6)) for c in cycles}
if (0x21, 1, 2, 3, 4) not in seen:
    problems.append(f"message 0x21 never reached words 1..5: {sorted(seen)}")
# Digital module 2 reads 0xA5, module 3 0x0F (inputs 16..31, bit 0 first).
bits = "".join(str((v >> b) & 1) for v in (0xA5, 0x0F) for b in range(8))
expect("inputs 16..31", last["inputs"][16:32], bits)
# Module 0 walks a bit every 250 ms; module 1 counts every 100 ms.
expect("walking bit of module 0", len({c["inputs"][0:8] for c in cycles}), 8)
if len({c["inputs"][8:16] for c in cycles}) < 20:
    problems.append("module 1 did not count")
# Analog channels: a ramp, a square wave 100/200, a fixed 1234, a count.
expect("word 12 (fixed channel)", word(last, 12), 1234)
if len({word(c, 10) for c in cycles}) < 10:
    problems.append("the ramp on word 10 did not move")
expect("square wave on word 11", {word(c, 11) for c in cycles[5:]}, {100, 200})
print(f"{len(cycles)} cycles; last words {last['words']}; inputs {last['inputs'][:32]}")
for p in problems:
    print("FAIL:", p)
sys.exit(1 if problems else 0)
PY
