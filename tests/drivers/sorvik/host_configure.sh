#!/usr/bin/env bash
# A sorvik use configured through the reference host natively, with the
# simulated card of examples/svpc-demo.scenario at $300: the text form
# driven by --configure-script, the pages' questions answered by --answer.
# Offline, a capture from the card, a module set in the module dialog and
# the general settings edited reach the parameter file through the pages'
# own saves; online, the Status page shows the six status words.
#   host_configure.sh <tervolan-host> <sorvik library> <examples dir>
set -euo pipefail
host=$1 driver=$2 examples=$3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
card=(--card svpc@0x300 --card-scenario "$examples/svpc-demo.scenario")

fail() {
    echo "$1"
    echo "$output"
    [ -f project.ini ] && tr -d '\r' <project.ini
    exit 1
}

# A new use declares no module: its network would not start, so the first
# module is declared through the dialog before the capture.
cat >offline.txt <<'SCRIPT'
page 2
double 1003 40
click 1020
ok
click 1026
double 1003 5
click 1017
ok
click 1012
page 1
select 1009 13
set 1023 100
ok
SCRIPT
status=0
output=$("$host" --driver "$driver" --instance 2 --params project.ini --online 0 "${card[@]}" \
    --configure-script offline.txt --answer yes --no-start 2>&1) || status=$?
[ "$status" -eq 0 ] && grep -q "Configure -> 1" <<<"$output" || fail "offline sheet failed ($status)"
for question in "Capturer la configuration ?" "Sauver le réglage général ?"; do
    grep -qF "$question" <<<"$output" || fail "not asked: $question"
done
modules="11 11 11 11 00 10 00 00"  # as captured (40 gone), then 05 an output module
for line in "sorvik_pc32_nbstation_2=3" "sorvik_pc32_baud_2=13" "sorvik_pc32_worderr_2=100" \
    "sorvik_pc32_confstation_2=F0 F0 00 00" "sorvik_pc32_confmodule_2=$modules"; do
    tr -d '\r' <project.ini | grep -qF -- "$line" || fail "missing from the parameter file: $line"
done

# Online: the Status page is there, the capture is not offered.
cat >online.txt <<'SCRIPT'
page 2
show
page 3
wait 300
show
cancel
SCRIPT
status=0
output=$("$host" --driver "$driver" --instance 2 --params project.ini --load --words 256 \
    "${card[@]}" --configure-script online.txt --no-start 2>&1) || status=$?
[ "$status" -eq 0 ] && grep -q "Configure -> 0" <<<"$output" || fail "online sheet failed ($status)"
grep -qF "<Lire la configuration réelle>  (disabled)" <<<"$output" || fail "capture offered online"
for number in 100 101 102 103 104 105; do
    grep -qF "M0$number :" <<<"$output" || fail "no status word M0$number"
done
echo "configured through the host"
