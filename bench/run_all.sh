#!/bin/bash
# Every benchmark (make bench): each prints its figures as it goes, and
# ends with a table of them all beside bench/baseline.json and the targets
# of bench/targets.txt, marked where one regressed or missed its target
# (bench/compare.py). A part gives its figures for that table as lines
# "figure KEY VALUE UNIT" on its standard output, which are collected here
# and not shown. A report: marks do not fail it, a part that fails does.
# With --write-baseline the figures then become bench/baseline.json
# (make bench-baseline).
# Usage: bench/run_all.sh [--write-baseline] [BUILD_DIR]
set -u
write_baseline=0
[ "${1:-}" = --write-baseline ] && { write_baseline=1; shift; }
build=${1:-build}
here=$(cd "$(dirname "$0")" && pwd)
status=0
figures=$(mktemp)
trap 'rm -f "$figures"' EXIT
load_at_start=$(cut -d' ' -f1 /proc/loadavg 2>/dev/null)
started=$(date +%s)

# Runs one part: its figure lines go to the table, the rest is shown.
# Exit status 77 is a part that cannot run here; it says why.
run() {
    echo "== $*"
    "$@" </dev/null | awk -v figures="$figures" '/^figure / { print >>figures; next } { print; fflush() }'
    local code=${PIPESTATUS[0]}
    [ "$code" -eq 0 ] || [ "$code" -eq 77 ] || { echo "(exit status $code)"; status=1; }
    echo
}
stripped_size() {
    local stripped
    stripped=$(mktemp)
    strip -o "$stripped" "$1" || return 1
    echo "stripped kalvendrome: $(($(stat -c %s "$stripped") / 1024)) KB (target at most 300 KB)"
    echo "figure size.stripped $(($(stat -c %s "$stripped") / 1024)) KB"
    rm -f "$stripped"
}

run "$build/bench/sim_speed"
# How much of a blitz game each level of --announce talks (espeak-ng
# measures it where installed).
run python3 "$here/speech_share.py" "$build"

program=$build/src/hosts/kalvendrome
[ -x "$program" ] && run stripped_size "$program"

run python3 "$here/whole_cpu.py" --build "$build" --runs "${BENCH_RUNS:-5}" --play "${BENCH_PLAY_SECONDS:-34}"
run python3 "$here/window_latency.py" "$build"
[ -x "$program" ] && run "$build/bench/terminal_latency" "$program"
# The tournament hall: 500 boards through one broker (make hall's packages).
run bash "$here/hall_bench.sh" "$build"
# The browser's figures need make web (the site) and make test-web
# (playwright-core); without them the benchmark says so and stops (77).
command -v node >/dev/null 2>&1 && run node "$here/web_site.mjs"
# The hall's page on 500 boards (make web, make test-web and make hall's packages).
command -v node >/dev/null 2>&1 && run node "$here/hall_page.mjs" "$build"

minutes=$((($(date +%s) - started + 30) / 60))
load_at_end=$(cut -d' ' -f1 /proc/loadavg 2>/dev/null)
machine="$(nproc) cores, load average ${load_at_start:-?} at the start and ${load_at_end:-?} at the end, $minutes minutes"
echo "== the figures ($machine)"
python3 "$here/compare.py" "$figures" --baseline "$here/baseline.json" --targets "$here/targets.txt" || status=1
if [ $write_baseline -eq 1 ]; then
    commit=$(git -C "$here/.." rev-parse --short HEAD 2>/dev/null || echo unknown)
    [ -n "$(git -C "$here/.." status --porcelain --untracked-files=no 2>/dev/null)" ] && commit="$commit with changes"
    python3 "$here/compare.py" "$figures" --write-baseline "$here/baseline.json" --commit "$commit" \
        --date "$(date -u +%Y-%m-%dT%H:%MZ)" --machine "$machine" || status=1
fi
exit $status
