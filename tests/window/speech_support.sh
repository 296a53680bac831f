# What the window's speech tests share, sourced after PROGRAM and STAND_IN
# are read: skip where the window cannot speak here, a work folder and the
# processes cleaned away at the end, fail, an X server, and the stand-in
# speech service started with start_stand_in [ARGUMENTS...] on
# $work/socket, writing what it hears to $work/spoken.
. "$(dirname "$0")/../support/skip.sh"
"$(dirname "$stand_in")/window_library_probe" libspeechd.so.2 || skip_missing "libspeechd2 is not installed"
for tool in Xvfb xdotool; do
    command -v "$tool" >/dev/null || skip_missing "$tool is not installed"
done
export LSAN_OPTIONS=suppressions=$(dirname "$0")/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}

work=$(mktemp -d)
stand_in_pid=
xvfb_pid=
program_pid=
cleanup() {
    [ -n "$program_pid" ] && kill -KILL "$program_pid" 2>/dev/null
    [ -n "$stand_in_pid" ] && kill "$stand_in_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

. "$(dirname "$0")/../support/xvfb.sh"
start_xvfb

start_stand_in() {
    "$stand_in" "$@" "$work/socket" "$work/spoken" &
    stand_in_pid=$!
    for _ in $(seq 100); do [ -S "$work/socket" ] && break; sleep 0.05; done
}

# The clock in a window of the X server, speaking to the stand-in, with
# ARGUMENTS; sets program_pid and window, and stops the test when no
# window appears.
launch_window() {
    spoken_before=$(wc -l <"$work/spoken")
    SPEECHD_ADDRESS=unix_socket:$work/socket SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null \
        KALVENDROME_HOST=window "$program" "$@" >"$work/stdout" 2>"$work/stderr" &
    program_pid=$!
    find_clock_window
    [ -n "$window" ] || { fail "no window appeared: $(cat "$work/stderr")"; exit 1; }
}

# Waits for the clock to end and fails unless with status EXPECTED.
expect_program_end() {
    local status
    for _ in $(seq 100); do kill -0 "$program_pid" 2>/dev/null || break; sleep 0.05; done
    wait "$program_pid"
    status=$?
    program_pid=
    [ "$status" = "$1" ] || fail "exit status $status, expected $1"
}
