#!/bin/bash
# --announce in the terminal: the line rendition. No picture and no text
# screen: each announcement on a plain line, both clocks on the last line;
# the read key reads them without ending the turn.
. "$(dirname "$0")/tmux_support.sh" "$1"

last_line() { pane -N | sed 's/ *$//' | grep -v '^$' | tail -1; }
wait_last() {  # pattern seconds
    local tries=$((${2:-5} * 20))
    while [ $tries -gt 0 ]; do
        last_line | grep -q -- "$1" && return 0
        sleep 0.05
        tries=$((tries - 1))
    done
    return 1
}

start_pane 80 24
run_program --announce
wait_for '^PRESS A KEY$' 5 || fail "no title line"
check_equal "no picture of the title" 0 "$(pane_state '#{alternate_on}')"
wait_for '^Kalvendrome by the Kalvendrome authors\. Project' 1 || fail "no title's texts"
answer_dialog 0 1 0 2 n n
for line in 'WHITE hours:' 'WHITE minutes:' '1' 'BLACK minutes:' '2' 'Enable flashing clock ticks?' \
    'n. Enable time warning?' 'n. PRESS A KEY TO BEGIN'; do
    all_lines | sed 's/ *$//' | grep -qxF -- "$line" || fail "no line \"$line\"; the pane reads: $(all_lines)"
done
keys Space
wait_for '^Move 1\. White, 1 minute$' 5 || fail "no turn line"
wait_last '^Move 1\. White 00:00:59, running\. Black not started\.$' 3 || fail "no clocks on the last line: $(last_line)"
check_equal "no picture of play" 0 "$(pane_state '#{alternate_on}')"
keys c
wait_for '^Move 1\. White 5[0-9] seconds, running\. Black not started\.$' 3 || fail "no reading of the clocks"
sleep 0.3
all_lines | grep -q '^Black, ' && fail "the read key ended the turn"
keys Space
wait_for '^Black, 2 minutes$' 5 || fail "no line for Black's turn"
wait_last '^Move 1\. White 00:00:5[0-9]\. Black 00:01:59, running\.$' 3 || fail "no clocks after the turn: $(last_line)"
keys Escape
wait_for_end 5 || fail "no end after Esc"
check_equal "exit status after Esc" "rc=2" "$(all_lines | grep -m1 '^rc=' | sed 's/ *$//')"
check_terminal_restored "after Esc"
# The clocks' line stays above the shell's next line.
all_lines | grep -B1 '^rc=' | head -1 | grep -q '^Move 1\. White' || fail "the clocks' line went: $(all_lines | tail -5)"

# KALVENDROME_GRAPHICS=lines asks for the lines without --announce.
start_pane 80 24
type_line "export KALVENDROME_GRAPHICS=lines"
run_program s
wait_for '^PRESS A KEY$' 5 || fail "no title line with KALVENDROME_GRAPHICS=lines"
check_equal "no picture with KALVENDROME_GRAPHICS=lines" 0 "$(pane_state '#{alternate_on}')"
answer_dialog 0 1 0 1 n n
keys Space
wait_for '^Word Game Mode\. Move 1\. White, 1 minute$' 5 || fail "no turn line in Word Game Mode"
keys Escape
wait_for '^White has 0 minute(s) and 0 second(s) of overtime\. Penalty points for White = 0' 5 ||
    fail "no report line: $(all_lines)"
wait_for_end 5 || fail "no end with KALVENDROME_GRAPHICS=lines"
check_equal "the report only once" 1 "$(all_lines | grep -c 'Penalty points for White')"

finish
