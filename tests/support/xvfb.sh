# A private X server for a test, sourced by the tests that drive one.
# start_xvfb [WIDTHxHEIGHT] starts Xvfb on a free display, writing into
# $work; sets xvfb_pid and DISPLAY, or exits 77 (skipped) when it cannot.
# No reset: a server whose last client leaves resets, and drops a client
# that is connecting meanwhile, which a busy machine makes likely.
start_xvfb() {
    Xvfb -displayfd 3 -screen 0 "${1:-800x600}x24" -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
    xvfb_pid=$!
    for _ in $(seq 100); do
        [ -s "$work/display" ] && break
        sleep 0.05
    done
    [ -s "$work/display" ] || { echo "SKIP: Xvfb did not start"; exit 77; }
    export DISPLAY=:$(cat "$work/display")
}
