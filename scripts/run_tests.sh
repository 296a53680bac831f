#!/usr/bin/env bash
# Runs a build's tests: first every test once, then those that drive a
# real X server or tmux (label "live"), which may be tried up to three
# times, since they share the machine's timing with whatever else runs.
# Usage: scripts/run_tests.sh BUILD_DIR [JOBS]
set -uo pipefail
cd "${1:?usage: $0 BUILD_DIR [JOBS]}" || exit 1
jobs=${2:-$(nproc 2>/dev/null || echo 2)}
status=0
ctest --output-on-failure -j"$jobs" --label-exclude live || status=1
ctest --output-on-failure -j"$jobs" --label-regex live --repeat until-pass:3 || status=1
exit $status
