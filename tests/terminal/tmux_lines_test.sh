#!/bin/bash
# --announce in the terminal: the line rendition. No picture and no text
# screen: each announcement on plain lines, a turn's line with both clocks;
# the read key reads them without ending the turn; nothing is written on a
# timer, and at the end both clocks stand as they stopped.
. "$(dirname "$0")/tmux_support.sh" "$1"

last_line() { pane -N | sed 's/ *$//' | grep -v '^$' | tail -1; }

start_pane 80 24
run_program --announce
wait_for '^PRESS A KEY$' 5 || fail "no title line"
check_equal "no picture of the title" 0 "$(pane_state '#{alternate_on}')"
wait_for '^Kalvendrome by the Kalvendrome authors\. Project' 1 || fail "no title's texts"
answer_dialog 0 1 0 2 n n
for line in 'WHITE hours:' 'WHITE minutes:' '1' 'BLACK minutes:' '2' 'Enable flashing clock ticks?' \
    'no. Enable time warning?' 'no. PRESS A KEY TO BEGIN'; do
    all_lines | sed 's/ *$//' | grep -qxF -- "$line" || fail "no line \"$line\"; the pane reads: $(all_lines)"
done
keys Space
wait_for '^Move 1\. White 1 minute, running\. Black not started\. C reads both clocks$' 5 ||
    fail "no turn line: $(all_lines | tail -3)"
check_equal "no picture of play" 0 "$(pane_state '#{alternate_on}')"
# The clocks run on, but no line comes for them.
turn_line=$(last_line)
sleep 2.2
check_equal "nothing written while the clock runs" "$turn_line" "$(last_line)"
keys c
wait_for '^Move 1\. White 5[0-9] seconds, running\. Black not started\.$' 3 || fail "no reading of the clocks"
sleep 0.3
all_lines | grep -q 'Black [0-9 a-z]*, running' && fail "the read key ended the turn"
keys Space
wait_for '^Move 1\. White 5[0-9] seconds\. Black 2 minutes, running\.$' 5 ||
    fail "no line for Black's turn: $(all_lines | tail -3)"
keys Escape
wait_for_end 5 || fail "no end after Esc"
check_equal "exit status after Esc" "rc=2" "$(all_lines | grep -m1 '^rc=' | sed 's/ *$//')"
check_terminal_restored "after Esc"
# Both clocks as they stopped stay above the shell's next line.
all_lines | grep -B1 '^rc=' | head -1 | grep -q '^Move 1\. White 5[0-9] seconds\. Black .*, stopped\.' ||
    fail "no clocks' line at the end: $(all_lines | tail -5)"

# KALVENDROME_GRAPHICS=lines asks for the lines without --announce.
start_pane 80 24
type_line "export KALVENDROME_GRAPHICS=lines"
run_program s
wait_for '^PRESS A KEY$' 5 || fail "no title line with KALVENDROME_GRAPHICS=lines"
check_equal "no picture with KALVENDROME_GRAPHICS=lines" 0 "$(pane_state '#{alternate_on}')"
answer_dialog 0 1 0 1 n n
keys Space
wait_for '^Word Game Mode\. Move 1\. White 1 minute, running\. Black not started\.' 5 ||
    fail "no turn line in Word Game Mode"
keys Escape
wait_for '^White has 0 minutes and 0 seconds of overtime\. Penalty points for White = 0' 5 ||
    fail "no report line: $(all_lines)"
wait_for_end 5 || fail "no end with KALVENDROME_GRAPHICS=lines"
check_equal "the report only once" 1 "$(all_lines | grep -c 'Penalty points for White')"

finish
