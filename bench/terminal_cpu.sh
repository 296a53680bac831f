#!/bin/bash
# The CPU a running clock costs in a terminal: kalvendrome in play in tmux,
# from /proc/PID/task/*/schedstat (all threads, nanoseconds) over 20 s, side
# by side in the same 20 s with tty-clock in another tmux pane; and the
# bytes kalvendrome sent to its terminal in that time (tmux pipe-pane).
# tmux itself is not counted for either.
#
# Usage: bench/terminal_cpu.sh [BUILD_DIR] [SECONDS] [COLUMNSxROWS]
#   Targets: under 0.1 % of a core and at most what tty-clock uses; a few
#   kilobytes a second at most.
set -u
build_dir=${1:-build}
seconds=${2:-20}
size=${3:-160x48}
program=$build_dir/src/hosts/kalvendrome
columns=${size%x*}
rows=${size#*x}

command -v tmux >/dev/null || { echo "terminal_cpu: tmux is not installed" >&2; exit 77; }
[ -x "$program" ] || { echo "terminal_cpu: no $program (build first)" >&2; exit 66; }
program=$(cd "$(dirname "$program")" && pwd)/$(basename "$program")

work=$(mktemp -d)
socket=kalvendrome-bench-$$
tm() { tmux -L "$socket" -f /dev/null "$@"; }
cleanup() {
    tm kill-server 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

. "$(dirname "$0")/schedstat.sh"
pane_has() { tm capture-pane -t "$1" -p 2>/dev/null | grep -q -- "$2"; }
wait_pane() {  # pane text
    for _ in $(seq 100); do pane_has "$1" "$2" && return 0; sleep 0.05; done
    echo "terminal_cpu: no \"$2\" in $1" >&2
    exit 1
}

# The clock: through the title and the dialog (2 hours each, no options)
# into play, White's clock running.
tm new-session -d -s clock -x "$columns" -y "$rows" \
    "env TERM=tmux-256color KALVENDROME_HOST=terminal KALVENDROME_MUTE=1 $program"
tm set -s escape-time 10
sleep 1
tm send-keys -t clock Enter
wait_pane clock 'WHITE hours:'
tm send-keys -t clock Enter Enter Enter Enter n n
wait_pane clock 'PRESS A KEY TO BEGIN'
tm send-keys -t clock Space
clock_pid=$(tm display -t clock -p '#{pane_pid}')

reference_pid=
if command -v tty-clock >/dev/null; then
    tm new-session -d -s reference -x 80 -y 24 "tty-clock -s -c"
    reference_pid=$(tm display -t reference -p '#{pane_pid}')
fi
sleep 3

tm pipe-pane -t clock -o "cat > $work/bytes"
clock_start=$(cpu_ns "$clock_pid")
[ -n "$reference_pid" ] && reference_start=$(cpu_ns "$reference_pid")
sleep "$seconds"
clock_used=$(($(cpu_ns "$clock_pid") - clock_start))
[ -n "$reference_pid" ] && reference_used=$(($(cpu_ns "$reference_pid") - reference_start))
tm pipe-pane -t clock
sleep 0.2
bytes=$(wc -c < "$work/bytes")

share() { awk -v ns="$1" -v s="$seconds" 'BEGIN { printf "%.4f %% of a core (%.1f ms in %d s)", ns / (s * 1e7), ns / 1e6, s }'; }
echo "kalvendrome in a ${columns}x${rows} tmux pane: $(share "$clock_used")"
if [ -n "$reference_pid" ]; then
    echo "tty-clock in tmux, same ${seconds} s:       $(share "$reference_used")"
else
    echo "tty-clock is not installed: no reference"
fi
awk -v b="$bytes" -v s="$seconds" 'BEGIN { printf "bytes sent to the terminal: %d in %d s, %.0f a second\n", b, s, b / s }'
