# A private X server for a test, sourced by the tests that drive one.
# start_xvfb [WIDTHxHEIGHT] starts Xvfb on a free display, writing into
# $work; sets xvfb_pid and DISPLAY, or skips (77) when it cannot, a
# failure under make test.
. "$(dirname "${BASH_SOURCE[0]}")/skip.sh"
# No reset: a server whose last client leaves resets, and drops a client
# that is connecting meanwhile, which a busy machine makes likely. It is
# waited for until it names its display or ends, however long a busy
# machine takes: the test's own time limit is the only one.
start_xvfb() {
    # A display file left by a server before is gone first, else its old
    # number could be read before the new server's redirection empties it.
    rm -f "$work/display"
    Xvfb -displayfd 3 -screen 0 "${1:-800x600}x24" -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
    xvfb_pid=$!
    while [ ! -s "$work/display" ] && kill -0 "$xvfb_pid" 2>/dev/null; do
        sleep 0.05
    done
    [ -s "$work/display" ] || skip_missing "Xvfb did not start: $(tail -n 5 "$work/xvfb.log" | tr "\n" " ")"
    export DISPLAY=:$(cat "$work/display")
}

# Sets window to the clock's window once it stands, or to nothing after
# five seconds.
find_clock_window() {
    window=
    for _ in $(seq 100); do
        window=$(xdotool search --name '^Kalvendrome' 2>/dev/null | head -1)
        [ -n "$window" ] && return
        sleep 0.05
    done
}
