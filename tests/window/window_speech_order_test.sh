#!/bin/bash
# How the window's announcements stand to one another and to other
# clients of the speech service, heard through a stand-in service under
# Xvfb: the flag fall goes at priority "important", over anything being
# said, after a cancel of the time before it; the report at "message", so
# that the words saying how to close the window wait for it whole.
# Usage: window_speech_order_test.sh PROGRAM STAND_IN
set -u
program=$1
stand_in=$2
. "$(dirname "$0")/speech_support.sh"
start_stand_in --priorities

# Each line spoken since the game began as "PRIORITY CANCEL|TEXT": the
# priority set for it, and "cancel" when a cancel came since the line
# before it ("-" when none). The stand-in keeps writing where it was, so
# the file is never cut short.
spoken_before=0
heard() {
    tail -n +$((spoken_before + 1)) "$work/spoken" 2>/dev/null |
        awk '/^\(priority [a-z]*\)$/ { priority = substr($2, 1, length($2) - 1); next }
             /^\(cancel\)$/ { cancel = "cancel"; next }
             { print priority, (cancel == "" ? "-" : cancel) "|" $0; cancel = "" }'
}
# Waits until a heard line's text is TEXT (at most SECONDS).
wait_heard() {  # text seconds
    local tries=$((${2:-5} * 100))
    while [ $tries -gt 0 ]; do
        heard | grep -q -- "|$1\$" && return 0
        sleep 0.01
        tries=$((tries - 1))
    done
    return 1
}
keys() { xdotool key --window "$window" --delay 30 "$@"; }

# Past the title and the dialog to White's first turn.
start_game() {  # seconds for each player, its words, program arguments...
    local seconds=$1 words=$2
    shift 2
    launch_window --announce --time-control="$seconds" "$@"
    wait_heard 'PRESS A KEY' 10 || fail "the title was not spoken: $(heard)"
    keys Return n n
    wait_heard '.*PRESS A KEY TO BEGIN' 5 || fail "the dialog was not spoken: $(heard)"
    keys space
    wait_heard ".*Move 1\\. White, $words\\. C reads both clocks" 5 || fail "White's turn was not spoken: $(heard)"
}

end_game() {  # expected exit status
    expect_program_end "$1"
    [ -s "$work/stderr" ] && fail "standard error: $(cat "$work/stderr")"
}

start_game 2 "2 seconds"
wait_heard 'White out of time\. PRESS A KEY' 10 || fail "no flag fall: $(heard)"
heard | grep -qxF 'important cancel|White out of time. PRESS A KEY' ||
    fail "the flag fall not at important after a cancel: $(heard)"
keys space
end_game 1

# The report stays until a key, and the window says so once it is heard.
start_game 60 "1 minute" s
keys Escape
wait_heard 'Press a key to close\.' 10 || fail "the closing words were not spoken: $(heard)"
[ "$(heard | tail -2)" = "message -|White has 0 minutes and 0 seconds of overtime. Penalty points for White = 0. \
Black has 0 minutes and 0 seconds of overtime. Penalty points for Black = 0.
message -|Press a key to close." ] || fail "the report and the closing words: $(heard)"
keys space
end_game 2

[ $failures -eq 0 ] && { echo "all checks passed"; exit 0; }
echo "$failures checks failed"
exit 1
