#!/bin/bash
# The screen in less usual terminals: fewer than 25 rows, standard output
# redirected, a resize during play.
. "$(dirname "$0")/tmux_support.sh" "$1"
reader=${2:?the pane reader}

# 24 rows: the view follows the cursor, so the start prompt on row 25 is
# on the bottom row.
start_pane 80 24
run_program
wait_state '#{alternate_on}' 1 5 || fail "no title screen"
answer_dialog 1 0 1 0 n y 3
check_equal "24 rows: start prompt on the bottom row" 24 "$(pane | grep -n 'PRESS A KEY TO BEGIN' | cut -d: -f1)"
check_equal "24 rows: at column 30" 30 "$(column_of "$(line_of 'PRESS A KEY TO BEGIN')" 'PRESS')"
keys Escape
wait_state '#{alternate_on}' 1 5 || fail "24 rows: play did not start"
keys Escape
wait_for_end 5 || fail "24 rows: no end"

# Standard output to a file: the report goes there only, and the dialog's
# new lines with it, as on a PC whose output is redirected.
start_pane 80 25
run_program s "> $work/report.txt"
wait_state '#{alternate_on}' 1 5 || fail "no title screen"
answer_dialog 1 0 1 0 n n
keys Space
wait_state '#{alternate_on}' 1 5 || fail "play did not start"
keys Escape
wait_for_end 5 || fail "redirected: no end"
grep -q '^Penalty points for White = 0.$' "$work/report.txt" || fail "redirected: the report is not in the file"
check_equal "redirected: twelve new lines first" 12 "$(head -c 12 "$work/report.txt" | tr -cd '\n' | wc -c)"
all_lines | grep -q 'Penalty points' && fail "redirected: the report is on the screen"
check_terminal_restored "redirected"

# A resize during play draws the picture again at the new size.
start_pane 80 25
start_game
# The lowest row a text reaches (the move number, near the picture's
# bottom), 1-based; block letters are read by their colours.
lowest() { pane -e -N | "$reader" | awk '$2 + $5 > low { low = $2 + $5 } END { print low + 0 }'; }
small=$(lowest)
tm resize-window -t test -x 160 -y 50
sleep 1.5
large=$(lowest)
[ "$small" -le 25 ] && [ "$large" -gt 40 ] || fail "resize: the picture did not grow (bottom row $small, then $large)"
tm resize-window -t test -x 80 -y 25
sleep 1.5
check_equal "resize back: the picture fits again" "$small" "$(lowest)"
keys Escape
wait_for_end 5 || fail "resize: no end"
check_terminal_restored "after resizes"

finish
