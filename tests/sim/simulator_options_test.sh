#!/usr/bin/env bash
# The serial simulators share their options: --com-dir (default
# $TERVOLAN_COM_DIR), --port, every option and command in --help; without a
# directory they refuse to start and write nothing into the current one.
#   simulator_options_test.sh <grl40-sim> <modbus-sim> <modbus-slave>
set -u
failed=0
fail() { echo "FAIL: $*"; failed=1; }
here=$(mktemp -d)
trap 'rm -rf "$here"' EXIT
for sim in "$@"; do
    name=$(basename "$sim")
    help=$("$sim" --help 2>&1)
    for word in --com-dir --port TERVOLAN_COM_DIR; do
        grep -q -- "$word" <<<"$help" || fail "$name --help does not name $word"
    done
    (cd "$here" && env -u TERVOLAN_COM_DIR timeout 5 "$sim" --port 3 </dev/null >/dev/null 2>"$here/.err")
    status=$?
    [ $status -eq 2 ] || fail "$name without a directory: exit $status instead of 2"
    grep -q "com-dir" "$here/.err" || fail "$name does not say what is missing: $(cat "$here/.err")"
    rm -f "$here/.err"
    [ -z "$(ls -A "$here")" ] || fail "$name wrote into the current directory: $(ls -A "$here")"
done
# The commands read on standard input are in --help.
for command in inputs delay mode pace walk unplug plug status quit; do
    "$1" --help | grep -qE "^  ([a-z]+ \\| )?$command( |$)" || fail "grl40-sim --help lacks the command $command"
done
for command in status set delay quit; do
    "$2" --help | grep -qE "^  $command( |$)" || fail "modbus-sim --help lacks the command $command"
done
[ $failed -eq 0 ] && echo "simulators' options: as documented"
exit $failed
