#!/usr/bin/env bash
# Builds both targets and runs every test: natively, under the sanitizers, the
# fuzzers for a short while and, for the 32-bit Windows libraries, under Wine;
# then builds the release package from the win32 tree and checks it
# (scripts/package.sh), and builds the release preset (benchmarks included).
# Installs what it needs first.
set -uo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh || exit 1

status=0
logs=$(mktemp -d)

build() {  # build <preset>
    local preset=$1
    echo "=== ${preset}: configure and build"
    cmake --preset "$preset" >"$logs/$preset-configure.log" 2>&1 || {
        cat "$logs/$preset-configure.log"; return 1; }
    if ! cmake --build --preset "$preset" >"$logs/$preset-build.log" 2>&1; then
        grep -E -v '^\[[0-9]+/[0-9]+\]' "$logs/$preset-build.log" | tail -n 60
        echo "build of ${preset} failed"
        return 1
    fi
}

run() {  # run <preset>: build it, then its tests
    local preset=$1
    build "$preset" || return 1
    echo "=== ${preset}: tests"
    ctest --preset "$preset" 2>&1 | tee "$logs/$preset-test.log" | grep -E -v '^ +Start|Passed +[0-9.]+ sec$'
    return "${PIPESTATUS[0]}"
}

# The native tree comes first: the Windows end-to-end tests borrow its
# simulators (they are Linux programs serving pseudo-terminals). The fuzz
# preset runs each libFuzzer target for a short fixed time (fuzz/).
for preset in native fuzz asan win32; do
    run "$preset" || status=1
done
# The package of the win32 tree just built, and its checks (one export, system
# imports only); counted as one test.
echo "=== release package"
package_passed=0
if bash scripts/package.sh --no-build; then package_passed=1; else status=1; fi
# The optimised build (what the benchmarks are measured with) is built so that
# its stricter optimiser warnings cannot break it unseen; its programs are not
# run here.
build release || status=1

passed=0
failed=0
for log in "$logs"/*-test.log; do
    [ -f "$log" ] || continue
    line=$(grep -E 'tests passed, [0-9]+ tests failed out of [0-9]+' "$log" | tail -n 1)
    if [ -n "$line" ]; then
        total=$(sed -E 's/.*out of ([0-9]+).*/\1/' <<<"$line")
        bad=$(sed -E 's/.*passed, ([0-9]+) tests failed.*/\1/' <<<"$line")
        passed=$((passed + total - bad))
        failed=$((failed + bad))
    fi
done
if [ "$package_passed" -eq 1 ]; then passed=$((passed + 1)); else failed=$((failed + 1)); fi
echo
echo "all targets: ${passed} passed, ${failed} failed"
[ "$failed" -eq 0 ] || status=1
exit "$status"
