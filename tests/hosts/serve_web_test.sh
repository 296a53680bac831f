#!/usr/bin/env bash
# make serve-web's server: on a port another server holds it says to
# choose another WEB_PORT and never prints the address; on a free port it
# prints the address once it listens, and serves the site there.
# Usage: serve_web_test.sh SOURCE_DIR
set -uo pipefail
source=${1:?usage: $0 SOURCE_DIR}
serve=$source/scripts/serve_web.py
command -v python3 >/dev/null || { echo "SKIP: no python3"; exit 77; }
work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null; done
    rm -rf "$work"
}
trap cleanup EXIT
status=0
fail() { echo "FAIL: $*"; status=1; }

# Waits for a line matching PATTERN in FILE, and prints the first such.
line_of() {  # FILE PATTERN
    for _ in $(seq 200); do
        grep -m1 -E "$2" "$1" && return 0
        sleep 0.05
    done
    return 1
}
# The page at an address, through Python's own client.
page() { python3 -c 'import sys, urllib.request; sys.stdout.write(urllib.request.urlopen(sys.argv[1]).read().decode())' "$1"; }

mkdir "$work/site" "$work/other"
echo "the clock's page" >"$work/site/index.html"
echo "another server's page" >"$work/other/index.html"

# Another server, on a port of its own choosing.
python3 -u -m http.server 0 --bind 127.0.0.1 --directory "$work/other" >"$work/other.log" 2>&1 &
pids+=($!)
busy=$(line_of "$work/other.log" '^Serving HTTP' | sed -n 's/.* port \([0-9]*\).*/\1/p')
[ -n "$busy" ] || { echo "SKIP: python3 -m http.server did not start: $(cat "$work/other.log")"; exit 77; }

for run in "--check $busy" "$busy $work/site"; do
    # shellcheck disable=SC2086
    output=$(timeout 20 python3 "$serve" $run 2>&1)
    code=$?
    [ "$code" = 1 ] || fail "$run on a busy port: exit $code, not 1"
    grep -q "choose another port.*WEB_PORT=" <<<"$output" || fail "$run on a busy port said: $output"
    ! grep -q "http://" <<<"$output" || fail "$run on a busy port printed an address: $output"
done
[ "$(page "http://127.0.0.1:$busy/")" = "another server's page" ] || fail "the other server no longer answers"

python3 "$serve" 0 "$work/site" >"$work/serve.log" 2>&1 &
pids+=($!)
address=$(line_of "$work/serve.log" '^The clock is at ' | sed -n 's|^The clock is at \(http://127.0.0.1:[0-9]*/\) .*|\1|p')
[ -n "$address" ] || fail "no address printed: $(cat "$work/serve.log")"
[ -z "$address" ] || [ "$(page "$address")" = "the clock's page" ] || fail "$address does not serve the site"
exit $status
