#!/usr/bin/env bash
# The benchmark figures of README.md ("Measured figures"), in one run: builds
# the release preset, then runs every benchmark program of build/release/bench
# with the settings the figures are taken with, and writes a report:
#
#   build/release/bench-report/<date>-<time>/
#     machine.txt       date, commit, CPU, cores, the load before and after
#     <program>.txt     what the program printed
#     <program>.json    Google Benchmark's results, every repetition
#     summary.md        each benchmark: median and spread (min to max) of its
#                       times and counters over the repetitions
#
# Options:
#   --repetitions N   repetitions of each timing benchmark (default 5)
#   --filter REGEX    only the benchmarks that match (--benchmark_filter)
#   --max-load L      first wait (up to an hour) until the 1-minute load
#                     average is at most L: the machine is shared
#   --no-build        use the release tree as it is
#   --wine            also time the save of 1000 requests through tavrin.dio
#                     under Wine (builds the win32 preset unless --no-build)
#
# A program not named below (a new area's) runs with Google Benchmark's
# defaults and the repetitions.
set -euo pipefail
cd "$(dirname "$0")/.."

command="scripts/bench.sh $*"
repetitions=5
filter=
max_load=
build=1
wine=0
while [ $# -gt 0 ]; do
    case "$1" in
        --repetitions) repetitions=$2; shift 2 ;;
        --filter) filter=$2; shift 2 ;;
        --max-load) max_load=$2; shift 2 ;;
        --no-build) build=0; shift ;;
        --wine) wine=1; shift ;;
        -h|--help) sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
        *) echo "bench.sh: unknown option $1 (--help)" >&2; exit 2 ;;
    esac
done

if [ "$build" -eq 1 ]; then
    cmake --preset release >/dev/null
    cmake --build --preset release
    if [ "$wine" -eq 1 ]; then
        cmake --preset win32 >/dev/null
        cmake --build --preset win32 --target tavrin-save-bench tavrin
    fi
fi

# Settings of the programs whose figures the README quotes. Line timings run
# for at least 2 s each (a transaction at 9600 baud takes 40 to 130 ms); the
# allocation check is a count, run once.
program_flags() {  # program_flags <name>
    case "$1" in
        tavrin-bench|grl40_bench) echo "--benchmark_min_time=2 --benchmark_repetitions=$repetitions" ;;
        allocations_bench) echo "" ;;
        *) echo "--benchmark_repetitions=$repetitions" ;;
    esac
}

load1() { cut -d ' ' -f 1 /proc/loadavg; }
if [ -n "$max_load" ]; then
    for _ in $(seq 120); do
        awk -v l="$(load1)" -v m="$max_load" 'BEGIN { exit !(l <= m) }' && break
        echo "bench.sh: load $(load1) above $max_load, waiting"
        sleep 30
    done
fi

report=build/release/bench-report/$(date +%Y%m%d-%H%M%S)
mkdir -p "$report"
{
    echo "date:    $(date -Is)"
    echo "commit:  $(git rev-parse --short HEAD 2>/dev/null || echo unknown)$(git diff --quiet 2>/dev/null || echo ' (with changes)')"
    echo "cpu:     $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ //')"
    echo "cores:   $(nproc)"
    echo "command: $command (repetitions $repetitions)"
    echo "load before: $(cut -d ' ' -f 1-3 /proc/loadavg)"
} >"$report/machine.txt"

status=0
for program in $(find build/release/bench -mindepth 2 -maxdepth 2 -type f -executable \
                     ! -name '*.so' | sort); do
    name=$(basename "$program")
    # shellcheck disable=SC2046
    set -- $(program_flags "$name")
    [ -n "$filter" ] && set -- "$@" "--benchmark_filter=$filter"
    echo "=== $name $*" | tee -a "$report/machine.txt"
    rc=0
    "$program" "$@" --benchmark_display_aggregates_only=true \
        --benchmark_out="$report/$name.json" --benchmark_out_format=json \
        >"$report/$name.txt" 2>&1 || rc=$?
    if [ "$rc" -ne 0 ]; then
        echo "bench.sh: $name failed (exit status $rc), see $report/$name.txt" >&2
        status=1
    fi
done

if [ "$wine" -eq 1 ]; then
    echo "=== tavrin-save-bench.exe under Wine" | tee -a "$report/machine.txt"
    tests/wine/wine-run.sh build/win32/bench/tavrin/tavrin-save-bench.exe --repetitions 3 \
        >"$report/tavrin-save-bench-wine.txt" 2>&1 || status=1
fi

echo "load after:  $(cut -d ' ' -f 1-3 /proc/loadavg)" >>"$report/machine.txt"
python3 scripts/bench_summary.py "$report" >"$report/summary.md" || status=1
cat "$report/machine.txt"
echo
cat "$report/summary.md"
echo
echo "report: $report"
exit "$status"
