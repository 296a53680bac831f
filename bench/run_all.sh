#!/usr/bin/env bash
# Runs every benchmark against a build and prints their figures; they judge
# nothing. A benchmark whose tools are missing (code 77) is skipped.
# Usage: bench/run_all.sh [BUILD_DIR]
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build}
program=$build/src/hosts/kalvendrome

failed=()
run() {  # name, then the command
    local name=$1 code
    shift
    echo "== $name"
    "$@"
    code=$?
    case $code in
        0) ;;
        77) echo "   (skipped: a tool it needs is missing)" ;;
        *) echo "   (failed with code $code)"; failed+=("$name") ;;
    esac
    echo
}

run "simulator speed and memory" "$build/bench/sim_speed"
if [ -x "$program" ]; then
    run "terminal: key to picture" "$build/bench/terminal_latency" "$program"
    run "terminal: CPU while waiting" bash "$here/terminal_cpu.sh" "$build"
    run "window: CPU while waiting" bash "$here/window_cpu.sh" "$build"
    run "window: key to frame" python3 "$here/window_latency.py" "$build"
else
    echo "(no $program: this build has no front end; the front-end benchmarks are left out)"
fi

if [ ${#failed[@]} -gt 0 ]; then
    echo "benchmarks that failed: ${failed[*]}" >&2
    exit 1
fi
