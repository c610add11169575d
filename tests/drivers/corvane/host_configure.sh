#!/usr/bin/env bash
# A corvane use configured through the reference host natively: the text form
# driven by --configure-script, a request edited in each request dialog (one
# OK refused first), then the host's save.
#   host_configure.sh <tervolan-host> <corvane library>
set -euo pipefail
host=$1
driver=$2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

cat >sheet.txt <<'SCRIPT'
# read request 2: readword on equipment 5, ten words from 100 into M0100
select 103 1
click 105
select 1056 10
set 1059 5
set 1057 100
set 1060 10
# an output cannot receive read data: refused, the dialog stays open
set 1061 O3
ok
set 1061 m100
set 1062 M200
# a new use's requests name input 0 everywhere: no trigger here
set 1063
ok
# write request 1: writeword, two words of M0020 to address 100 of equipment 1
page 2
double 107 0
select 1072 7
set 1059 1
set 1060 2
set 1057 100
set 1061 M20
set 1062
set 1063
ok
ok
SCRIPT

status=0
output=$("$host" --driver "$driver" --instance 4 --params project.ini --words 512 \
    --configure-script sheet.txt --no-start --save 2>&1) || status=$?
if [ "$status" -ne 0 ] || ! grep -q "Configure -> 1 (sheet confirmed)" <<<"$output"; then
    echo "configuring failed (status $status):"
    echo "$output"
    exit 1
fi
grep -qF "Erreur sur la variable associée aux données." <<<"$output" ||
    { echo "the refused OK showed no message:"; echo "$output"; exit 1; }
for line in corvane_pc32_read_4_1=10,0,5,10,100,5,100,65535,0,5,200 \
    corvane_pc32_write_4_0=7,0,1,2,100,5,20,65535,0,65535,0; do
    if ! tr -d '\r' <project.ini | grep -qxF -- "$line"; then
        echo "missing from the parameter file: $line"
        cat project.ini
        echo "$output"
        exit 1
    fi
done
if [ "$(grep -c '^corvane_pc32' project.ini)" -ne 2 ]; then
    echo "only the two edited requests may be stored:"
    cat project.ini
    exit 1
fi
echo "configured through the host"
