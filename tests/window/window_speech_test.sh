#!/bin/bash
# The window's announcements through speech-dispatcher: against a stand-in
# service on a unix socket (SPEECHD_ADDRESS), it hears what the clock says,
# the title's texts at priority "message", so that none cuts the one
# before it short, and the rest at "text", with no cancel, which would
# drop the title too; without --announce it hears nothing; and with no
# service the window says once on standard error that it cannot speak,
# and runs on. Headless (SDL's dummy driver):
# the title speaks without a key, and SIGTERM ends the game as Esc does
# (with SIGTERM's own status, 143).
# Usage: window_speech_test.sh PROGRAM STAND_IN
set -u
program=$1
stand_in=$2
. "$(dirname "$0")/../support/skip.sh"
"$(dirname "$stand_in")/window_library_probe" libspeechd.so.2 || skip_missing "libspeechd2 is not installed"

work=$(mktemp -d)
stand_in_pid=
cleanup() {
    [ -n "$stand_in_pid" ] && kill "$stand_in_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

"$stand_in" --priorities "$work/socket" "$work/spoken" &
stand_in_pid=$!
for _ in $(seq 100); do [ -S "$work/socket" ] && break; sleep 0.05; done

# Each spoken line as "PRIORITY CANCEL|TEXT": the priority set for it, and
# "cancel" when a cancel came since the line before it ("-" when none).
heard() {
    awk '/^\(priority [a-z]*\)$/ { priority = substr($2, 1, length($2) - 1); next }
         /^\(cancel\)$/ { cancel = "cancel"; next }
         { print priority, (cancel == "" ? "-" : cancel) "|" $0; cancel = "" }' "$work/spoken"
}

# Runs the clock headless until LINE has been spoken (at most SECONDS),
# then ends it with SIGTERM; sets status.
run_until_spoken() {  # line seconds socket arguments...
    local line=$1 tries=$(($2 * 20)) socket=$3
    shift 3
    SPEECHD_ADDRESS=unix_socket:$socket SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null \
        KALVENDROME_HOST=window "$program" "$@" >"$work/stdout" 2>"$work/stderr" &
    local pid=$!
    for _ in $(seq "$tries"); do heard | grep -qF -- "|$line" && break; sleep 0.05; done
    kill -TERM "$pid"
    wait "$pid"
    status=$?
}

run_until_spoken "PRESS A KEY" 10 "$work/socket" --announce
[ "$status" = 143 ] || fail "exit status $status after SIGTERM, expected 143"
[ "$(heard | head -2)" = "message -|Kalvendrome by the Kalvendrome authors. Project home, licence and help: see the README
message -|PRESS A KEY" ] || fail "the title was not heard whole: $(heard)"
# The end came as Esc: the game went through the dialog to White's first
# turn, whose announcement was handed over before the program ended.
heard | tail -n +3 | grep -qv '^text -|' && fail "a prompt or a turn not at text or after a cancel: $(heard)"
[ "$(heard | tail -1)" = "text -|Move 1. White, 2 hours. C reads both clocks" ] || fail "the last announcement: $(heard)"
[ -s "$work/stderr" ] && fail "standard error with a service: $(cat "$work/stderr")"

: >"$work/spoken"
# Long enough for the title to have been spoken.
run_until_spoken "never" 2 "$work/socket"
[ -s "$work/spoken" ] && fail "spoken without --announce: $(cat "$work/spoken")"
[ -s "$work/stderr" ] && fail "standard error without --announce: $(cat "$work/stderr")"

run_until_spoken "never" 2 "$work/no-service" --announce s
[ "$status" = 143 ] || fail "exit status $status without a service, expected 143"
[ "$(wc -l <"$work/stderr")" = 1 ] && grep -q '^kalvendrome: cannot speak the announcements: ' "$work/stderr" ||
    fail "not one line on standard error without a service: $(cat "$work/stderr")"
grep -q '^Penalty points for White = 0\.' "$work/stdout" || fail "the game did not run on: $(cat "$work/stdout")"
# The address the player gave is named.
[ "$(cat "$work/stderr")" = "kalvendrome: cannot speak the announcements: no speech service answers at SPEECHD_ADDRESS=unix_socket:$work/no-service" ] ||
    fail "with SPEECHD_ADDRESS: $(cat "$work/stderr")"

# Without an address the library starts the service itself (SPEECHD_CMD),
# in an empty runtime folder, where no service of this machine's answers:
# the one line says what installs a missing one, and how to see why one
# installed did not start, in place of the library's own words.
mkdir -m 700 "$work/runtime"
while IFS='|' read -r command expected; do
    # Gone first: the file the last run left is no sign of this one.
    rm -f "$work/stderr"
    env -u SPEECHD_ADDRESS XDG_RUNTIME_DIR="$work/runtime" SPEECHD_CMD="$command" SDL_VIDEODRIVER=dummy \
        SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null KALVENDROME_HOST=window "$program" --announce s \
        >"$work/stdout" 2>"$work/stderr" </dev/null &
    pid=$!
    for _ in $(seq 200); do [ -s "$work/stderr" ] && break; sleep 0.05; done
    kill -TERM "$pid"
    wait "$pid"
    [ "$(cat "$work/stderr")" = "kalvendrome: cannot speak the announcements: $expected" ] ||
        fail "with SPEECHD_CMD=$command: $(cat "$work/stderr")"
done <<EOF
$work/no-such-program|speech-dispatcher is not installed (Debian's speech-dispatcher and speech-dispatcher-espeak-ng give the window a voice)
/bin/false|speech-dispatcher did not start (spd-say hello shows why)
EOF

[ $failures -eq 0 ] && { echo "all checks passed"; exit 0; }
echo "$failures checks failed"
exit 1
