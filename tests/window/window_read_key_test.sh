#!/bin/bash
# The window's read key, heard through a stand-in speech service under
# Xvfb: answered at once, with the second the clock showed at the key and
# before the next one; in a pause while it lasts; after the flag fall it
# is the key that ends the program.
# Usage: window_read_key_test.sh PROGRAM STAND_IN
set -u
program=$1
stand_in=$2
. "$(dirname "$0")/speech_support.sh"
start_stand_in

# What was spoken since the game began, cancels left out. The stand-in
# keeps writing where it was, so the file is never cut short.
spoken_before=0
spoken() { tail -n +$((spoken_before + 1)) "$work/spoken" 2>/dev/null | grep -v '^(cancel)$'; }
# Waits until a spoken line matches (at most SECONDS).
wait_spoken() {  # pattern seconds
    local tries=$((${2:-5} * 100))
    while [ $tries -gt 0 ]; do
        spoken | grep -q -- "$1" && return 0
        sleep 0.01
        tries=$((tries - 1))
    done
    return 1
}
keys() { xdotool key --window "$window" --delay 30 "$@"; }

# Ten seconds for each player: the last five are counted aloud, a line
# for each second the clock shows.
start_game() {
    launch_window --announce --time-control=10
    wait_spoken '^PRESS A KEY$' 10 || fail "the title was not spoken"
    keys Return n n
    wait_spoken 'PRESS A KEY TO BEGIN$' 5 || fail "the dialog was not spoken: $(spoken)"
    keys space
    wait_spoken '^Move 1\. White, 10 seconds\. C reads both clocks$' 5 || fail "White's turn was not spoken: $(spoken)"
}

end_game() {  # expected exit status
    expect_program_end "$1"
}

start_game
# The key goes right after a count is heard, with most of a second before
# the next. The reading must be a line of its own naming the count heard
# last before it: a late one comes with the next count, in one line. A key
# that itself comes late, past the next count, is answered so too; so the
# key is tried at three counts.
answered=no
for count in 5 4 3; do
    wait_spoken "^White, $count\(\$\|\. \)" 10 || { fail "no count of $count: $(spoken)"; break; }
    before=$(spoken | wc -l)
    keys c
    wait_spoken "^White, $((count - 1))\(\$\|\. \)" 3 || { fail "no count of $((count - 1)): $(spoken)"; break; }
    heard=$(spoken | tail -n +$((before + 1)) | head -1)
    echo "at $count: $heard"
    [ "$heard" = "Move 1. White $count seconds, running. Black not started." ] && { answered=yes; break; }
done
[ "$answered" = yes ] || fail "the reading did not come at once: $(spoken | tr '\n' '|')"
wait_spoken '^White out of time\. PRESS A KEY$' 10 || fail "no flag fall: $(spoken)"
# From the flag's fall the read key is the program's: it ends it.
keys c
end_game 1
spoken | tail -1 | grep -qx 'White out of time\. PRESS A KEY' || fail "said after the flag fall: $(spoken | tail -1)"

start_game
keys P
wait_spoken '^Paused$' 5 || fail "the pause was not spoken: $(spoken)"
keys c
wait_spoken '^Move 1\. White [0-9]* seconds, paused\. Black not started\.$' 3 ||
    fail "no reading in the pause: $(spoken | tr '\n' '|')"
spoken | grep -q '^Black, ' && fail "the read key ended the pause"
keys Escape
wait_spoken '^Black, 10 seconds$' 5 || fail "Black's turn was not spoken after the pause: $(spoken)"
keys Escape
end_game 2
[ -s "$work/stderr" ] && fail "standard error: $(cat "$work/stderr")"

[ $failures -eq 0 ] && { echo "all checks passed"; exit 0; }
echo "$failures checks failed"
exit 1
