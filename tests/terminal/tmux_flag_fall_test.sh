#!/bin/bash
# A game to a flag fall: White has one minute and lets it run out; the key
# after the out-of-time message ends the program with status 1. In 80x24
# the message reads as text, in red at the bottom right.
. "$(dirname "$0")/tmux_support.sh" "$1"
reader=${2:?the pane reader}

start_pane 80 24
run_program
wait_state '#{alternate_on}' 1 5 || fail "no title screen"
answer_dialog 0 1 0 1 n n
keys Space
wait_state '#{alternate_on}' 1 5 || fail "play did not start"
wait_for_picture 5 || fail "no picture of play"
# Two quick turns, then White's minute runs out.
keys Space
sleep 0.5
keys Space
sleep 62
said=$(pane -e -N | "$reader")
for text in "White out of time." "PRESS A KEY"; do
    line=$(echo "$said" | awk -v want="$text" '{ t = $0; for (f = 1; f <= 6; ++f) sub(/^[^ ]+ /, "", t) }
        t == want && $6 == 4 && $2 >= 18 && $3 >= 40 { print }')
    [ -n "$line" ] || fail "no \"$text\" in red at the bottom right; the pane reads: $said"
done
keys Space
wait_for_end 5 || fail "no end after the flag fall"
check_equal "exit status after the flag fall" "rc=1" "$(all_lines | grep -m1 '^rc=' | sed 's/ *$//')"
check_terminal_restored "after the flag fall"

finish
