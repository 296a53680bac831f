#!/bin/bash
# The choice of pictures in a real xterm under Xvfb: as a VT340 it has
# sixels and the clock uses them; as a plain xterm (the same TERM) it has
# none and the clock draws block symbols. Skipped (77) where xterm or Xvfb
# is missing.
program=${1:?the kalvendrome executable}
. "$(dirname "$0")/../support/skip.sh"
for tool in xterm Xvfb; do
    command -v "$tool" > /dev/null || skip_missing "$tool is not installed"
done
work=$(mktemp -d)
xvfb_pid=
cleanup() {
    [ -n "${terminal_pid:-}" ] && kill "$terminal_pid" 2> /dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2> /dev/null
    wait 2> /dev/null
    rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

. "$(dirname "$0")/../support/xvfb.sh"
start_xvfb 1280x1024

# The clock in an xterm started with ARGUMENTS; gives the line it wrote on
# standard error about its choice.
choice_in_xterm() {  # xterm arguments...
    rm -f "$work/stderr"
    xterm "$@" -geometry 100x40 -e env KALVENDROME_VERBOSE=1 KALVENDROME_HOST=terminal KALVENDROME_MUTE=1 \
        sh -c 'exec "$0" 2> "$1"' "$program" "$work/stderr" 2> /dev/null &
    terminal_pid=$!
    for _ in $(seq 100); do
        grep -q 'draws with' "$work/stderr" 2> /dev/null && break
        sleep 0.05
    done
    cat "$work/stderr" 2> /dev/null
    pkill -TERM -P "$terminal_pid" 2> /dev/null
    sleep 0.2
    kill "$terminal_pid" 2> /dev/null
    wait "$terminal_pid" 2> /dev/null
    terminal_pid=
}

check_choice() {  # label expected xterm arguments...
    local label=$1 expected=$2
    shift 2
    local line
    line=$(choice_in_xterm "$@")
    if [[ $line == *"draws with $expected"* ]]; then echo "ok: $label: $line"; else fail "$label: expected $expected, got [$line]"; fi
}

check_choice "xterm -ti vt340" "sixel graphics: the terminal has sixel" -ti vt340
check_choice "plain xterm" "block symbols"

[ $failures -eq 0 ] && { echo "all checks passed"; exit 0; }
echo "$failures checks failed"
exit 1
