#!/usr/bin/env bash
# The real driver library under the reference host, against the libmodbus
# slave on COM3, with the demo settings: initialisation frames, a watch-dog,
# reads into words and input bits, writes from words and output bits.
#
#   host_end_to_end.sh <host> <driver> <settings.ini> <modbus-slave> [<wine-run.sh> <wine-com dir>]
#
# With the last two arguments the host is a Windows program run under Wine,
# whose COM3 is <wine-com dir>/com3. Exit 77 (skipped) when the native slave
# program is missing.
set -u
host=$1 driver=$2 settings=$3 slave=$4 wine=${5:-} comdir=${6:-}
[ -x "$slave" ] || { echo "no native $slave: skipped"; exit 77; }
work=$(mktemp -d)
if [ -z "$wine" ]; then
    comdir=$work
    run=("$host")
else
    run=("$wine" "$host")
fi
mkdir -p "$comdir"
rm -f "$comdir/com3"
export TERVOLAN_COM_DIR=$comdir
# The demo's 200 ms time-outs made 2 s: this run is not about time-outs, and a
# busy machine can keep the slave's process from answering for longer.
sed -E 's/^(tavrin_pc32_[a-z]*timeout_[0-9_]+)=200\r?$/\1=2000/' "$settings" >"$work/settings.ini"
grep -q 'timeout_1_0=2000' "$work/settings.ini" || { echo "no time-out raised in $settings"; exit 1; }
"$slave" --com-dir "$comdir" --port 3 --slave 1 --registers 100 >"$work/slave.log" 2>&1 &
slave_pid=$!
trap 'kill $slave_pid 2>/dev/null; wait $slave_pid 2>/dev/null; rm -f "$comdir/com3"; rm -rf "$work"' EXIT
for _ in $(seq 100); do
    [ -L "$comdir/com3" ] && break
    sleep 0.05
done
[ -L "$comdir/com3" ] || { echo "the slave did not start"; cat "$work/slave.log"; exit 1; }

"${run[@]}" --driver "$driver" --instance 1 --params "$work/settings.ini" --load --json \
    --duration 2500 --period 2 --words 24 --show-words 0-23 --inputs 32 --outputs 16 \
    --pattern walk --word-counter 20 --answer no >"$work/run.json"
status=$?
[ $status -eq 0 ] || { echo "host failed ($status)"; tail -n 5 "$work/run.json"; exit 1; }

python3 - "$work/run.json" <<'PY'
import json, sys
lines = [json.loads(l) for l in open(sys.argv[1]) if l.startswith("{")]
cycles = [l for l in lines if l.get("event") == "cycle"]
start = [l for l in lines if l.get("event") == "command" and l.get("command") == "Start"]
last = cycles[-1]
w = last["words"]
problems = []
def expect(what, got, want):
    if got != want:
        problems.append(f"{what}: {got} instead of {want}")
expect("Start result (the port number)", start[0]["result"] if start else None, 3)
expect("words 0..7 (holding registers 0..7)", w[0:8], [0x2000 + i for i in range(8)])
expect("words 8..11 (input registers 0..3)", w[8:12], [0x1000 + i for i in range(4)])
expect("words 12..14 (set by the initialisation frames)", w[12:15], [1, 7, 8])
expect("error word 18", w[18], 0)
bits = "".join(str((reg >> b) & 1) for reg in (0x100A, 0x100B) for b in range(16))
expect("input bits 0..31 (input registers 10, 11)", last["inputs"][:32], bits)
# Word 15 reads back holding register 20, written from word 20 (the cycle
# counter): it must have followed the counter.
if not (0 < w[15] <= w[20]):
    problems.append(f"word 15 {w[15]} did not follow the counter {w[20]}")
# Word 16 reads back holding register 30, written from the walking outputs.
seen = {c["words"][16] for c in cycles}
if len(seen - {0}) < 4:
    problems.append(f"holding register 30 did not follow the outputs: {sorted(seen)}")
print(f"{len(cycles)} cycles; last words {w}; inputs {last['inputs']}")
for p in problems:
    print("FAIL:", p)
sys.exit(1 if problems else 0)
PY
