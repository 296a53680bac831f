#!/bin/bash
# clang-tidy over every C++ source of the build (make lint), with the
# checks of .clang-tidy: prints what it finds and fails when anything is.
# Usage: scripts/lint.sh [BUILD_DIR] [JOBS]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
jobs=${2:-$(nproc)}
# The sources are the project's own; the build's generated files and the
# libraries' headers are not looked at.
run-clang-tidy -quiet -p "$build" -j "$jobs" "$PWD/(src|tests|bench|fuzz)/" 2>&1 \
    | sed 's/\x1b\[[0-9;]*m//g' | tee "$build/lint.log" | grep -E '(warning|error):' | sort -u || true
if grep -qE '(warning|error):' "$build/lint.log"; then
    echo "make lint: clang-tidy found the lines above (whole output in $build/lint.log)"
    exit 1
fi
echo "make lint: nothing found"
