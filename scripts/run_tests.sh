#!/usr/bin/env bash
# Runs a build's tests: first every test once, then those that drive a
# real X server or tmux (label "live"), which may be tried up to three
# times, since they share the machine's timing with whatever else runs.
# Ends with one total of both runs, and the names of any that failed.
# Usage: scripts/run_tests.sh BUILD_DIR [JOBS]
set -uo pipefail
cd "${1:?usage: $0 BUILD_DIR [JOBS]}" || exit 1
jobs=${2:-$(nproc 2>/dev/null || echo 2)}
output=$(mktemp)
trap 'rm -f "$output"' EXIT
status=0
ctest --output-on-failure -j"$jobs" --label-exclude live | tee "$output" || status=1
ctest --output-on-failure -j"$jobs" --label-regex live --repeat until-pass:3 | tee -a "$output" || status=1

# ctest ends each run with "N% tests passed, F tests failed out of T" and,
# when some failed, their list after "The following tests FAILED:".
read -r failed total < <(sed -n 's/.* tests passed, \([0-9]*\) tests\{0,1\} failed out of \([0-9]*\).*/\1 \2/p' "$output" |
    awk '{ failed += $1; total += $2 } END { print failed + 0, total + 0 }')
echo
if [ "$status" -eq 0 ]; then
    echo "All $total tests passed."
else
    echo "$failed of $total tests failed:"
    awk '/The following tests FAILED:/ { listing = 1; next } listing && /^[ \t]+[0-9]+ - / { print; next } { listing = 0 }' "$output"
    [ "$failed" -gt 0 ] || echo "(ctest itself failed; see above)"
fi
exit $status
