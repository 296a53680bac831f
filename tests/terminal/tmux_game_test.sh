#!/bin/bash
# A whole game in Word Game Mode typed into tmux: the title, the setup
# dialog read back with its rows, columns and colours, a few turns, a pause,
# Esc; then the terminal as it was, the report below the shell's lines.
. "$(dirname "$0")/tmux_support.sh" "$1"

start_pane 80 25
run_program s
wait_state '#{alternate_on}' 1 5 || fail "the title screen is not on the alternate screen"
check_equal "cursor hidden in graphics" 0 "$(pane_state '#{cursor_flag}')"
wait_for_picture 5 || fail "no picture of the title"

answer_dialog 1 0 0 30 y y 5
# On the alternate screen: the normal one keeps the shell's lines for the end.
check_equal "dialog on the alternate screen" 1 "$(pane_state '#{alternate_on}')"

# Rows and columns, counted from the dialog's first row (the screen's row 1).
top=$(( $(line_of 'WHITE hours:') - 1 ))
check_row() {  # text row column
    local line=$((top + $2 - 1))
    check_equal "\"$1\" on row $2" "$line" "$(line_of "$1")"
    check_equal "\"$1\" at column $3" "$3" "$(column_of "$line" "$1")"
}
check_row 'WHITE hours: 1' 2 31
check_row 'WHITE minutes: 0' 3 31
check_row 'BLACK hours: 0' 5 31
check_row 'BLACK minutes: 30' 6 31
check_row 'Enable flashing clock ticks? y' 9 26
check_row 'Enable time warning? y' 11 30
check_row 'At how many minutes? 5' 12 30
check_row 'PRESS A KEY TO BEGIN' 25 30
check_equal "rows 1, 4, 7, 8 and 10 empty" "" \
    "$(all_lines | sed -n "${top}p;$((top + 3))p;$((top + 6)),$((top + 7))p;$((top + 9))p" | tr -d ' \n')"

# Colours by number: 11 light cyan, 4 red, 14 yellow, blinking 2 green; the
# numeric answers in the console's own light grey, the yes/no keys in yellow.
coloured=$(pane -e -N -S -)
has_colour() {  # what sequence
    if printf '%s' "$coloured" | grep -qF -- "$(printf "$2")"; then echo "ok: $1"; else fail "$1"; fi
}
has_colour "White's questions light cyan" '\033[96mWHITE hours: \033[37m1'
has_colour "Black's questions red" '\033[31mBLACK hours: \033[37m0'
has_colour "option questions yellow, the key too" '\033[93mEnable flashing clock ticks? y'
has_colour "start prompt blinking green" '\033[5m\033[32mPRESS A KEY TO BEGIN'

# Play: a few turns, a pause and its key, then Esc.
keys Space
wait_state '#{alternate_on}' 1 5 || fail "play is not on the alternate screen"
sleep 1.2
picture_before=$(pane)
keys Space
sleep 1.2
keys p
sleep 0.5
keys Space
sleep 1.2
[ "$picture_before" != "$(pane)" ] || fail "the picture did not change in play"
keys Escape
wait_for_end 5 || fail "the program did not end after Esc"
check_equal "exit status after Esc" "rc=2" "$(all_lines | grep -m1 '^rc=' | sed 's/ *$//')"
check_terminal_restored "after the report"

# The report stands below the shell's line that started the program, each
# line from column 1, and nothing of the dialog is left.
[ -z "$(line_of 'PRESS A KEY TO BEGIN')$(line_of 'WHITE hours:')" ] || fail "the dialog is still there"
command_line=$(line_of 'run.sh')
report_line=$(line_of '^White has 0 minute(s) and 0 second(s) of overtime.')
[ -n "$report_line" ] && [ "$report_line" -eq "$((command_line + 1))" ] || fail "the report is not below the command"
[ -n "$(line_of '^Penalty points for Black = 0.')" ] || fail "no report line for Black at column 1"
[ -n "$(line_of '^rc=2')" ] && [ "$(line_of '^rc=2')" -gt "$report_line" ] || fail "the shell does not go on below the report"

finish
