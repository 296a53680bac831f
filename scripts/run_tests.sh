#!/usr/bin/env bash
# Runs a build's tests, each once, and prints one line for each group of
# tests (their CTest label: the folder under tests/) as its last test ends,
# a failed test's whole output as it fails, then which were skipped and
# why, the log that holds everything, and the total:
# "Tests: N passed, N failed, N skipped".
# The tests get a temporary folder of their own (TMPDIR), which must be
# empty again at the end: nothing a test makes outlives it. What is left
# there is named, and kept (a failed test may keep what it made).
# Usage: scripts/run_tests.sh BUILD_DIR [JOBS]
set -uo pipefail
build=${1:?usage: $0 BUILD_DIR [JOBS]}
jobs=${2:-$(nproc 2>/dev/null || echo 2)}
cd "$build" || exit 1
# The log is named as the caller names the build folder.
log=$PWD/test.log
log_shown=${build%/}/test.log
groups=$(mktemp)
test_tmp=$(mktemp -d "${TMPDIR:-/tmp}/kalvendrome-tests.XXXXXX")
trap 'rm -f "$groups"; rmdir "$test_tmp" 2>/dev/null' EXIT
trap 'rm -rf "$test_tmp"; exit 130' INT TERM

# Each test's group: its first label other than "live".
ctest -N -V 2>/dev/null | awk '
    /^Labels: / { group = ""; for (i = 2; i <= NF; i++) if ($i != "live") { group = $i; break } next }
    /^  Test +#[0-9]+: / { print $3, (group == "" ? "other" : group); group = "" }' >"$groups"
total=$(wc -l <"$groups")
echo "tests: $total in $build, $jobs at once"

# ctest's lines go to the log; what is shown is read from them: "N/T Test
# #N: NAME .... Passed 0.01 sec" for each test, its output after it when
# it failed.
: >"$log"
TMPDIR=$test_tmp ctest --output-on-failure -j"$jobs" --test-output-size-failed 100000000 \
    --test-output-size-passed 1000000 2>&1 | tee -a "$log" | awk -v groups="$groups" -v results="$log.results" '
    BEGIN {
        while ((getline line < groups) > 0) { split(line, field, " "); group_of[field[1]] = field[2]; size[field[2]]++ }
        printf "" > results
    }
    # A failed test'"'"'s output ends at ctest'"'"'s next line of its own; its
    # trailing empty lines are dropped, and its group'"'"'s line waits for it.
    function close_output() {
        if (showing) { print "---- end of " showing "'"'"'s output"; showing = ""; blanks = 0 }
        if (pending != "") { group_line(pending); pending = "" }
    }
    function group_line(g) {
        line = g ": " passed[g] + 0 " passed"
        if (failed[g]) line = line ", " failed[g] " failed"
        if (skipped[g]) line = line ", " skipped[g] " skipped"
        print line
        said[g] = 1
    }
    /^ *[0-9]+\/[0-9]+ Test +#[0-9]+: / {
        close_output()
        rest = $0
        sub(/^ *[0-9]+\/[0-9]+ Test +#[0-9]+: /, "", rest)
        name = rest
        sub(/ .*/, "", name)
        status = rest
        sub(/^[^ ]+ \.* */, "", status)
        sub(/ +[0-9.]+ sec$/, "", status)
        sub(/^\*+/, "", status)
        g = (name in group_of) ? group_of[name] : "other"
        if (status == "Passed") passed[g]++
        else if (status == "Skipped") skipped[g]++
        else {
            failed[g]++
            print "---- " name " failed (" status "); its output:"
            showing = name
        }
        print status "\t" name > results
        if (++done[g] == size[g]) { if (showing) pending = g; else group_line(g) }
        fflush()
        next
    }
    /^ +Start +[0-9]+: / || /^[0-9]+% tests passed/ { close_output(); next }
    showing && !NF { blanks++; next }
    showing { while (blanks > 0) { print ""; blanks-- } print; fflush() }
    END {
        close_output()
        for (g in done) if (!said[g]) group_line(g)
    }'
ctest_status=${PIPESTATUS[0]}

# Each test's whole output, from ctest's own record of the run, after
# ctest's lines in the log; a line "SKIP: WHY" there says why a test, or a
# part of one, was skipped.
{
    echo
    echo "==== Each test's whole output"
    cat Testing/Temporary/LastTest.log
} >>"$log"
reasons() {  # status: "NAME: WHY" for each test of that status with a SKIP line
    awk -v wanted="$1" -v results="$log.results" '
        BEGIN { while ((getline line < results) > 0) { split(line, field, "\t"); if (field[1] == wanted) want[field[2]] = 1 } }
        /^[0-9]+\/[0-9]+ Test: / { name = $3; inside = 0; next }
        /^Output:$/ { inside = 1; last = ""; why = ""; next }
        inside && /^<end of output>$/ {
            inside = 0
            if (name in want && (why != "" || wanted == "Skipped")) print "  " name ": " (why != "" ? why : last)
            next
        }
        inside && /^SKIP: / { why = substr($0, 7); next }
        inside && NF { last = $0 }' Testing/Temporary/LastTest.log
}
skips=$(reasons Skipped)
part_skips=$(reasons Passed)
read -r passed failed skipped < <(awk -F'\t' '
    { if ($1 == "Passed") p++; else if ($1 == "Skipped") s++; else f++ }
    END { print p + 0, f + 0, s + 0 }' "$log.results")
failures=$(awk -F'\t' '$1 != "Passed" && $1 != "Skipped" { print "  " $2 " (" $1 ")" }' "$log.results")
rm -f "$log.results"

[ -z "$skips" ] || printf 'Skipped:\n%s\n' "$skips"
[ -z "$part_skips" ] || printf 'Passed with a part skipped:\n%s\n' "$part_skips"
[ -z "$failures" ] || printf 'Failed:\n%s\n' "$failures"
status=0
if [ "$ctest_status" -ne 0 ] || [ "$failed" -gt 0 ]; then status=1; fi
if [ $((passed + failed + skipped)) -ne "$total" ]; then
    echo "ctest ran $((passed + failed + skipped)) of the $total tests; see the log"
    status=1
fi
left=$(cd "$test_tmp" && find . -mindepth 1 -maxdepth 2 | sed 's|^\./|  |')
if [ -n "$left" ]; then
    printf 'The tests left these behind in their temporary folder %s:\n%s\n' "$test_tmp" "$left"
    status=1
fi
echo "All of it: $log_shown"
echo "Tests: $passed passed, $failed failed, $skipped skipped"
exit $status
