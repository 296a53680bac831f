#!/bin/bash
# A game to a flag fall: White has one minute and lets it run out; the key
# after the out-of-time message ends the program with status 1.
. "$(dirname "$0")/tmux_support.sh" "$1"

start_pane 80 25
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
keys Space
wait_for_end 5 || fail "no end after the flag fall"
check_equal "exit status after the flag fall" "rc=1" "$(all_lines | grep -m1 '^rc=' | sed 's/ *$//')"
check_terminal_restored "after the flag fall"

finish
