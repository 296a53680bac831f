#!/bin/bash
# The CPU a running clock costs in the window, under Xvfb, over 20 s of
# play, from /proc/PID/task/*/schedstat (all threads, nanoseconds), side by
# side in the same 20 s with tty-clock in tmux as a reference. The X server
# and tmux themselves are not counted for either.
#
# Usage: bench/window_cpu.sh [BUILD_DIR] [SECONDS] [SCREEN]
#   SCREEN is Xvfb's screen size, e.g. 1600x1200 (the window then opens at
#   scale 2) or 800x600 (scale 1). Target: under 0.1 % of a core.
set -u
build_dir=${1:-build}
seconds=${2:-20}
screen=${3:-1600x1200}
program=$build_dir/src/hosts/kalvendrome

for tool in Xvfb xdotool; do
    command -v "$tool" >/dev/null || { echo "window_cpu: $tool is not installed" >&2; exit 77; }
done
[ -x "$program" ] || { echo "window_cpu: no $program (build first)" >&2; exit 66; }

work=$(mktemp -d)
xvfb_pid=
program_pid=
tmux_socket=kalvendrome-bench-$$
cleanup() {
    [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null
    tmux -L "$tmux_socket" kill-server 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

. "$(dirname "$0")/schedstat.sh"

Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
export DISPLAY=:$(cat "$work/display")

# The clock: through the title and the dialog (2 hours each, no options)
# into play, White's clock running. The click's sound device rests closed
# after 3 s of silence, before the measurement starts.
SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} KALVENDROME_HOST=window "$program" >/dev/null 2>&1 &
program_pid=$!
window=
for _ in $(seq 100); do
    window=$(xdotool search --name '^Kalvendrome' 2>/dev/null | head -1)
    [ -n "$window" ] && break
    sleep 0.05
done
[ -n "$window" ] || { echo "window_cpu: no window" >&2; exit 1; }
geometry=$(xdotool getwindowgeometry "$window" | sed -n 's/.*Geometry: //p')
sleep 1.2
xdotool key --window "$window" --delay 50 space Return Return Return Return n n space

# The reference: tty-clock with seconds, in an 80x24 tmux pane.
reference_pid=
if command -v tmux >/dev/null && command -v tty-clock >/dev/null; then
    tmux -L "$tmux_socket" new-session -d -x 80 -y 24 tty-clock -s
    reference_pid=$(tmux -L "$tmux_socket" list-panes -F '#{pane_pid}' | head -1)
fi
sleep 4

window_before=$(cpu_ns "$program_pid")
[ -n "$reference_pid" ] && reference_before=$(cpu_ns "$reference_pid")
sleep "$seconds"
window_after=$(cpu_ns "$program_pid")
[ -n "$reference_pid" ] && reference_after=$(cpu_ns "$reference_pid")

percent() { awk -v ns="$1" -v s="$seconds" 'BEGIN { printf "%.4f", ns / (s * 1e9) * 100 }'; }
echo "window_cpu: ${seconds} s of play, window ${geometry} on a ${screen} Xvfb screen"
echo "  kalvendrome window: $(percent $((window_after - window_before))) % of a core (target < 0.1 %)"
if [ -n "$reference_pid" ]; then
    echo "  tty-clock in tmux:  $(percent $((reference_after - reference_before))) % of a core (reference)"
else
    echo "  tty-clock in tmux:  not installed"
fi
