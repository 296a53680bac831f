#!/bin/bash
# The arbiter's keys in the terminal: F9 stops both clocks (the move counts
# show under the times), Up adds a minute to the chosen clock while they
# stand, F9 again lets the same clock run on from there; the record has a
# line for each, and the time the clocks stood is not counted.
. "$(dirname "$0")/tmux_support.sh" "$1"

record=$work/game.csv
# Waits until the record has a line whose ended_by is the word.
wait_line() {  # ended_by seconds
    local tries=$((${2:-5} * 20))
    while [ $tries -gt 0 ]; do
        cut -d, -f8 "$record" 2> /dev/null | grep -qx -- "$1" && return 0
        sleep 0.05
        tries=$((tries - 1))
    done
    return 1
}
# A field of the record's line whose ended_by is the word.
field_of() {  # ended_by field
    awk -F, -v word="$1" -v field="$2" '$8 == word { print $field; exit }' "$record"
}

start_pane 80 25
start_game --arbiter "--record=$record"
keys F9
wait_line stop 5 || fail "F9 did not stop the clocks: $(cat "$record")"
wait_for '> 0 moves made' 5 || fail "no move counts under the times: $(pane)"
# A second boundary goes by while the clocks stand.
sleep 1.2
keys Up
wait_line correction 5 || fail "Up made no correction: $(cat "$record")"
keys F9
wait_line resume 5 || fail "F9 did not let the clock run on: $(cat "$record")"
for _ in $(seq 100); do pane | grep -q 'moves made' || break; sleep 0.05; done
pane | grep -q 'moves made' && fail "the move counts stayed after the stop"
keys Escape
wait_for_end 5 || fail "no end after Esc"
check_equal "exit status" "rc=2" "$(all_lines | grep -m1 '^rc=' | sed 's/ *$//')"
check_terminal_restored "after the stop"

check_equal "the lines, in order" "stop correction resume esc" "$(tail -n +2 "$record" | cut -d, -f8 | tr '\n' ' ' | sed 's/ $//')"
stood=$(field_of stop 4)
check_equal "the minute added" "$((stood + 60)) 60" "$(field_of correction 4) $(field_of correction 6)"
check_equal "nothing counted while the clocks stood" "$((stood + 60))" "$(field_of resume 4)"
[ "$(field_of resume 3)" -ge 1 ] || fail "the resume line does not tell how long the clocks stood: $(cat "$record")"

finish
