#!/usr/bin/env bash
# tervolan-host as a user meets it: the check of the example files (exit
# status and warnings), help texts, load errors on standard error, a relative
# driver path, two uses of one COM port reported before Start, and a run
# without limit ended by SIGTERM (under Wine Ctrl-C) with ClearOutputs,
# Stop and Close.
#
#   host_cli_test.sh <tervolan-host> <testdrv library> <tavrin library> <examples folder> [<wine runner>]
set -u
host=$1 testdrv=$2 tavrin=$3 examples=$4 wine=${5:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
run() {
    if [ -n "$wine" ]; then "$wine" "$host" "$@"; else "$host" "$@"; fi
}

# The damaged example: warnings, exit status 1; every kind the file was made for.
run check --driver tavrin --params "$examples/tavrin-damaged.ini" >"$work/check.out" 2>&1
status=$?
[ "$status" -eq 1 ] || fail "check of the damaged file exited $status, not 1"
for id in missing-key not-a-number number-cut text-cut count-limit shared-port outside-host-table \
          frame-text negative-timeout negative-period holds-line never-sent slave-zero port \
          line-settings variable-type overlap; do
    grep -q "warning \[$id\]" "$work/check.out" || fail "check did not report [$id]"
done
grep -q "^    row 4: numescl 44 (stored \"300\")" "$work/check.out" ||
    fail "check did not read back numescl 300 as 44"
# The demo file: only the line-holding notes, which --ignore leaves out.
run check --driver tavrin --params "$examples/tavrin-demo.ini" --ignore holds-line >"$work/demo.out" 2>&1
status=$?
[ "$status" -eq 0 ] || { fail "check of the demo file exited $status"; cat "$work/demo.out"; }
grep -q "1 use, 0 warnings (4 ignored)" "$work/demo.out" || fail "demo check summary: $(tail -n 1 "$work/demo.out")"
run check --driver tavrin --params "$work/none.ini" >/dev/null 2>&1
[ $? -eq 2 ] || fail "check of a missing file did not exit 2"
run check --driver nosuchdriver --params "$examples/tavrin-demo.ini" >/dev/null 2>&1
[ $? -eq 2 ] || fail "check for an unknown driver did not exit 2"

# Help: the environment and its defaults.
run --help >"$work/help.out" 2>&1
for name in TERVOLAN_COM_DIR TERVOLAN_INI_DIR TERVOLAN_MESSAGE_ANSWER "Exit status"; do
    grep -q "$name" "$work/help.out" || fail "--help does not mention $name"
done

# A library that does not load: the reason on standard error, exit 3.
run --driver "$work/no-such-driver.so" --cycles 1 >"$work/load.out" 2>"$work/load.err"
status=$?
[ "$status" -eq 3 ] || fail "a missing driver exited $status, not 3"
grep -q "NOT loaded" "$work/load.err" || fail "the load error is not on standard error"

# A relative driver path is taken from the current folder, even a bare file
# name (which the system's library search would not look for there).
mkdir -p "$work/lib"
cp "$testdrv" "$work/lib/"
(cd "$work/lib" && run --driver "$(basename "$testdrv")" --cycles 1 --period 0 \
    --params "$work/rel.ini" >"$work/rel.out" 2>&1)
status=$?
[ "$status" -eq 0 ] || { fail "a relative driver path: exit $status"; cat "$work/rel.out"; }

# Two uses on COM3: reported before Start (natively no port exists here: Start
# fails with its system error decoded).
mkdir -p "$work/com"
printf '[halbrun_drvio]\ntavrin_pc32_port_1=3\ntavrin_pc32_parity_1=N\ntavrin_pc32_port_2=3\ntavrin_pc32_parity_2=N\n' \
    >"$work/shared.ini"
TERVOLAN_COM_DIR=$work/com run --driver "$tavrin" --load --uses 2 --params "$work/shared.ini" \
    --cycles 1 --period 0 >"$work/shared.out" 2>"$work/shared.err"
grep -q "warning: COM3 is set for instances 1 and 2" "$work/shared.err" ||
    fail "two uses of COM3 not reported: $(cat "$work/shared.err")"
if [ -z "$wine" ]; then
    grep -q "Start -> -2147483646 (COM3: error 2 ERROR_FILE_NOT_FOUND" "$work/shared.out" ||
        fail "Start's system error not decoded: $(grep Start "$work/shared.out")"
fi

# No --cycles, no --duration: cycles until a stop request, then a clean end.
# Natively SIGTERM; under Wine SIGINT to the Windows process, which Wine
# hands to the program as Ctrl-C.
signal=TERM
[ -n "$wine" ] && signal=INT
run --driver "$testdrv" --params "$work/term.ini" --period 5 --json \
    >"$work/term.json" 2>"$work/term.err" &
runner=$!
for _ in $(seq 500); do
    [ "$(grep -c '"event":"cycle"' "$work/term.json" 2>/dev/null)" -ge 3 ] && break
    sleep 0.02
done
# The host itself (run is a function: the job is a subshell around it).
pid=$(pgrep -f "tervolan-host(.exe)? --driver .* --params $work/term.ini" | head -n 1)
if [ -z "$pid" ]; then
    fail "no host process to stop"
    pkill -KILL -P "$runner"  # the job's own child: the run must not outlive the test
else
    kill -"$signal" "$pid"
fi
wait "$runner"
status=$?
[ "$status" -eq 0 ] || fail "the run ended by SIG$signal exited $status"
commands=$(tr -d '\r' <"$work/term.json" | grep -o '"command":"[A-Za-z]*"' | cut -d'"' -f4 | tr '\n' ' ')
[ "$commands" = "CreateDefault Start ClearOutputs Stop Close " ] ||
    fail "commands of the run stopped by SIG$signal: $commands"
grep -q '"event":"end","ok":true,"interrupted":true' "$work/term.json" ||
    fail "the end of the stopped run: $(tail -n 1 "$work/term.json")"

[ "$failures" -eq 0 ] && echo "ok"
exit $((failures != 0))
