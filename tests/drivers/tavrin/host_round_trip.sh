#!/usr/bin/env bash
# A tavrin instance created by the reference host and saved, then loaded and
# saved again, gives the same parameter file, with the expected keys.
#   host_round_trip.sh <tervolan-host> <tavrin library> [<wine runner>]
set -euo pipefail
host=$1
driver=$2
runner=${3:-}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/com"  # no COM port exists: the new instance gets port -1
export TERVOLAN_COM_DIR="$work/com"

run() {
    if [ -n "$runner" ]; then "$runner" "$host" "$@"; else "$host" "$@"; fi
}

cd "$work"
run --driver "$driver" --instance 3 --params first.ini --save --no-start --cycles 0 >/dev/null
cp first.ini second.ini
run --driver "$driver" --instance 3 --params second.ini --load --save --no-start --cycles 0 >/dev/null

expected='[halbrun_drvio]
tavrin_pc32_speed_3=9600
tavrin_pc32_parity_3=N
tavrin_pc32_format_3=8
tavrin_pc32_stop_3=1
halbrun_word_3=0
tavrin_pc32_nbrequete_3=1
tavrin_pc32_numescl_3_0=0
tavrin_pc32_nbvar_3_0=0
tavrin_pc32_nbwd_3=1
tavrin_pc32_wdtrame_3_0=
tavrin_pc32_nbamorce_3=1
tavrin_pc32_amorcetrame_3_0='
status=0
while IFS= read -r line; do
    if ! tr -d '\r' <first.ini | grep -qxF -- "$line"; then
        echo "missing from the saved file: $line"
        status=1
    fi
done <<<"$expected"
if ! cmp -s first.ini second.ini; then
    echo "loading and saving again changed the file:"
    diff <(tr -d '\r' <first.ini) <(tr -d '\r' <second.ini) || true
    status=1
fi
[ "$status" -eq 0 ] && echo "round trip: $(grep -c = first.ini) keys kept"
exit "$status"
