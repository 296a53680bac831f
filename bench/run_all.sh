#!/bin/bash
# Every benchmark, printing its figures (make bench). Judges nothing: the
# figures are read against the targets each one prints.
# Usage: bench/run_all.sh [BUILD_DIR]
set -u
build=${1:-build}
here=$(cd "$(dirname "$0")" && pwd)
status=0
run() {
    echo "== $*"
    "$@" || { echo "(exit status $?)"; status=1; }
    echo
}

run "$build/bench/sim_speed"
# How much of a blitz game each level of --announce talks (espeak-ng
# measures it where installed).
run python3 "$here/speech_share.py" "$build"

program=$build/src/hosts/kalvendrome
if [ -x "$program" ]; then
    stripped=$(mktemp)
    strip -o "$stripped" "$program"
    echo "== size"
    echo "stripped kalvendrome: $(($(stat -c %s "$stripped") / 1024)) KB (target at most 300 KB)"
    rm -f "$stripped"
    echo
fi

run python3 "$here/whole_cpu.py" --build "$build" --runs "${BENCH_RUNS:-5}" --play "${BENCH_PLAY_SECONDS:-34}"
run python3 "$here/window_latency.py" "$build"
[ -x "$program" ] && run "$build/bench/terminal_latency" "$program"
# The tournament hall: 500 boards through one broker (make hall's packages).
run bash "$here/hall_bench.sh" "$build"
# The browser's figures need make web (the site) and make test-web
# (playwright-core); without them the benchmark says so and stops (77).
if command -v node >/dev/null 2>&1; then
    echo "== node bench/web_site.mjs"
    node "$here/web_site.mjs"; code=$?
    [ $code -eq 0 ] || [ $code -eq 77 ] || { echo "(exit status $code)"; status=1; }
    echo
    # The hall's page on 500 boards (make web, make test-web and make hall's packages).
    echo "== node bench/hall_page.mjs"
    node "$here/hall_page.mjs" "$build"; code=$?
    [ $code -eq 0 ] || [ $code -eq 77 ] || { echo "(exit status $code)"; status=1; }
    echo
fi
exit $status
