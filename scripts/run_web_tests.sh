#!/usr/bin/env bash
# Runs the browser tests (tests/web) against a built site, with the
# machine's Node.js and Chromium. playwright-core comes from the npm
# registry the first time and whenever its lock file changes.
# Usage: scripts/run_web_tests.sh SITE_DIR SIMULATOR
set -euo pipefail
site=$(realpath "${1:?usage: $0 SITE_DIR SIMULATOR}")
simulator=$(realpath "${2:?usage: $0 SITE_DIR SIMULATOR}")
cd "$(dirname "$0")/../tests/web"

# playwright-core's own lowest Node.js; Debian 12 has 18.
oldest_node=18
if ! command -v node >/dev/null 2>&1 || ! command -v npm >/dev/null 2>&1; then
    echo "test-web: no node or npm on the PATH; install Debian's nodejs and npm (sudo apt-get install nodejs npm)" >&2
    exit 1
fi
node_version=$(node --version)
node_major=${node_version#v}
node_major=${node_major%%.*}
case $node_major in '' | *[!0-9]*) node_major=0 ;; esac
if [ "$node_major" -lt "$oldest_node" ]; then
    echo "test-web: Node.js $oldest_node or newer is needed, but $(command -v node) is $node_version; install Debian's nodejs (sudo apt-get install nodejs) or put a newer node first on the PATH" >&2
    exit 1
fi

# node_modules/.lock is the lock file it was installed from.
if ! cmp -s package-lock.json node_modules/.lock 2>/dev/null; then
    echo "test-web: fetching the tests' npm packages (playwright-core, axe-core, mqtt) from the npm registry into tests/web/node_modules"
    log=$(mktemp "${TMPDIR:-/tmp}/kalvendrome-npm.XXXXXX")
    if ! npm ci --no-audit --no-fund >"$log" 2>&1 </dev/null; then
        echo "test-web: npm ci failed; it said (all of it in $log):" >&2
        tail -n 40 "$log" >&2
        exit 1
    fi
    rm -f "$log"
    cp package-lock.json node_modules/.lock
fi

# Under make test-web, which has installed what every test needs, a
# skipped test is a failure: it says a test did not run where it should.
report=$(mktemp "${TMPDIR:-/tmp}/kalvendrome-web-tests.XXXXXX")
trap 'rm -f "$report"' EXIT
if KALVENDROME_SITE=$site KALVENDROME_SIM=$simulator node --test --test-concurrency=1 . | tee "$report"; then
    status=0
else
    status=$?
fi
skipped=$(sed -n 's/^# skipped \([0-9]*\)$/\1/p' "$report" | tail -n 1)
if [ "${KALVENDROME_TESTS_SET_UP:-}" = 1 ] && [ "${skipped:-0}" -gt 0 ]; then
    echo "test-web: $skipped skipped, though make test-web installed what they need:" >&2
    grep -E '^ *(not )?ok [0-9]+ .*# SKIP' "$report" >&2
    status=1
fi
exit "$status"
