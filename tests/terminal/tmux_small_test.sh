#!/bin/bash
# A terminal too small for the clock shows one line saying how large it
# must be; the program goes on underneath (keys count, the clock runs) and
# shows its screen again once the terminal is large enough.
. "$(dirname "$0")/tmux_support.sh" "$1"
reader=${2:?the pane reader}

# Started small: the notice, also on the title; the dialog answered blind
# stands there once the terminal grows.
start_pane 30 10
run_program s
wait_for '^Needs 80x14 (now 30x10) *$' 5 || fail "no notice at 30x10"
check_equal "the notice is the only line" 1 "$(pane | grep -c '[^ ]')"
keys Enter
keys -l 1; keys Enter
keys -l 0; keys Enter
keys -l 1; keys Enter
keys -l 0; keys Enter
keys -l n; keys -l n
tm resize-window -t test -x 80 -y 25
wait_for 'PRESS A KEY TO BEGIN' 5 || fail "the dialog did not come back at 80x25"
wait_for 'WHITE hours: 1' 1 || fail "the answers typed while small are not there"

# Small in play: the clock runs on underneath, and the picture comes back.
keys Space
wait_state '#{alternate_on}' 1 5 || fail "play did not start"
time_shown() { pane -e -N | "$reader" | awk '$1 == "block" && $6 == 9 && $7 ~ /:/ { print $7 }'; }
sleep 1.5
before=$(time_shown)
tm resize-window -t test -x 20 -y 5
wait_for '^Needs 80x14 *$' 5 || fail "no notice at 20x5"
sleep 3
tm resize-window -t test -x 80 -y 25
sleep 1
after=$(time_shown)
[ -n "$before" ] && [ -n "$after" ] && [[ $after < $before ]] ||
    fail "the clock did not run on under the notice (before $before, after $after)"
echo "ok: White's time $before, then $after after 3 s of notice"
keys Escape
wait_for_end 5 || fail "no end"
check_terminal_restored "after the notice"

# Ended while small: the report is on the normal screen all the same.
start_pane 80 25
start_game s
tm resize-window -t test -x 60 -y 12
wait_for '^The terminal is 60x12; the clock needs at least 80x14.' 5 || fail "no notice at 60x12"
keys Escape
wait_for_end 5 || fail "no end while small"
wait_for '^Penalty points for White = ' 1 || fail "the report is not on the screen"
check_terminal_restored "ended while small"

finish
