# What the window's speech tests share, sourced after PROGRAM and STAND_IN
# are read: skip where the window cannot speak here, a work folder and the
# processes cleaned away at the end, fail, an X server, and the stand-in
# speech service started with start_stand_in [ARGUMENTS...] on
# $work/socket, writing what it hears to $work/spoken.
ldconfig -p | grep -q 'libspeechd\.so\.2 ' || { echo "SKIP: libspeechd2 is not installed"; exit 77; }
for tool in Xvfb xdotool; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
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
