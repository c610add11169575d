#!/usr/bin/env bash
# A tavrin use configured through the reference host natively: the text form
# driven by --configure-script, the pages' questions answered by --answer,
# then the host's save; without a script or a terminal the sheet cannot open.
#   host_configure.sh <tervolan-host> <tavrin library>
set -euo pipefail
host=$1
driver=$2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/com"  # no COM port exists: the new instance gets port -1
export TERVOLAN_COM_DIR="$work/com"
cd "$work"

cat >sheet.txt <<'SCRIPT'
# first request: slave 9, function 4, 10 words from register $1A0 into word 20
set 1000 9
select 1027 1
type 1007 1a0
set 1006 10
click 1019
set 1005 20
click 1001
page 2
set 1008 100
click 1001
ok
SCRIPT

status=0
output=$("$host" --driver "$driver" --instance 4 --params project.ini --words 200 \
    --configure-script sheet.txt --answer yes --no-start --save 2>&1) || status=$?
if [ "$status" -ne 0 ] || ! grep -q "Configure -> 1 (sheet confirmed)" <<<"$output"; then
    echo "configuring failed (status $status):"
    echo "$output"
    exit 1
fi
for line in tavrin_pc32_numescl_4_0=9 tavrin_pc32_numfonc_4_0=4 tavrin_pc32_varescl_4_0=416 \
    tavrin_pc32_nbvar_4_0=10 tavrin_pc32_typevarexe_4_0=4 tavrin_pc32_varexe_4_0=20 \
    halbrun_word_4=100; do
    if ! tr -d '\r' <project.ini | grep -qxF -- "$line"; then
        echo "missing from the parameter file: $line"
        cat project.ini
        exit 1
    fi
done
# The pages asked before the host saved: both questions were shown.
for question in "Sauver la liste des requetes ?" "Sauver la configuration du port ?"; do
    grep -qF "$question" <<<"$output" || { echo "not asked: $question"; echo "$output"; exit 1; }
done

# Neither a script nor a terminal: Configure answers -1 and the run fails.
status=0
output=$("$host" --driver "$driver" --instance 4 --params other.ini --configure --no-start \
    </dev/null 2>&1) || status=$?
if [ "$status" -ne 1 ] || ! grep -q "Configure -> -1" <<<"$output"; then
    echo "without a script or terminal (status $status):"
    echo "$output"
    exit 1
fi
echo "configured through the host"
