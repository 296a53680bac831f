#!/bin/bash
# A signal that ends a game in Word Game Mode prints the report first, as
# Esc would, with standard output in a file; the status is still the
# signal's and the terminal is restored. Before the game a signal ends the
# program at once, with no report.
. "$(dirname "$0")/tmux_support.sh" "$1"

expect_report_end() {  # label status
    wait_for_end 5 || { fail "$1: the program did not end"; return; }
    check_equal "$1: exit status" "rc=$2" "$(all_lines | grep -m1 '^rc=' | sed 's/ *$//')"
    check_terminal_restored "$1"
}

report_of() {  # white_seconds white_points
    printf 'White has 0 minute(s) and %s second(s) of overtime.\nPenalty points for White = %s.\n\n' "$1" "$2"
    printf 'Black has 0 minute(s) and 0 second(s) of overtime.\nPenalty points for Black = 0.\n\n'
}

# What follows the dialog's new lines in the file.
printed() { sed '/./,$!d' "$work/out"; }

# White's minute runs out; the signal comes some 5 s into overtime, and the
# report counts White's overtime up to it, as Esc at that moment would.
start_pane 80 25
run_program s "> $work/out"
wait_state '#{alternate_on}' 1 5 || fail "no title screen"
answer_dialog 0 1 0 1 n n
keys Space
wait_state '#{alternate_on}' 1 5 || fail "play did not start"
sleep 65
kill -TERM "$(program_pid)"
expect_report_end "SIGTERM in overtime" 143
overtime=$(printed | sed -n 's/^White has 0 minute(s) and \([0-9]*\) second(s) of overtime.$/\1/p')
[ -n "$overtime" ] && [ "$overtime" -ge 3 ] && [ "$overtime" -le 8 ] ||
    fail "SIGTERM in overtime: White's overtime is [$overtime], not about 5 s"
check_equal "SIGTERM in overtime: the report" "$(report_of "${overtime:-0}" $((${overtime:-0} / 6)))" "$(printed)"

# The other two signals, and a signal during the pause.
# Ctrl-C for INT.
for ending in INT:130:play HUP:129:play TERM:143:the\ pause; do
    start_pane 80 25
    start_game s "> $work/out"
    [ "${ending##*:}" = "the pause" ] && { keys p; sleep 0.6; }
    if [ "${ending%%:*}" = INT ]; then keys C-c; else kill -"${ending%%:*}" "$(program_pid)"; fi
    label="SIG${ending%%:*} in ${ending##*:}"
    expect_report_end "$label" "$(echo "$ending" | cut -d: -f2)"
    check_equal "$label: the report" "$(report_of 0 0)" "$(printed)"
done

# Closing the pane: the report is in the file all the same. The hang-up
# comes twice (the terminal's and the shell's), the second at a moment of
# its own: a few tries.
for try in 1 2 3; do
    start_pane 80 25
    start_game s "> $work/out"
    pid=$(program_pid)
    tm kill-pane -t test
    for _ in $(seq 100); do kill -0 "$pid" 2> /dev/null || break; sleep 0.05; done
    kill -0 "$pid" 2> /dev/null && fail "closing the pane ($try): the program still runs"
    check_equal "closing the pane ($try): the report" "$(report_of 0 0)" "$(printed)"
done

# In the dialog no game has begun: Ctrl-C ends the program at once.
start_pane 80 25
run_program s "> $work/out"
wait_state '#{alternate_on}' 1 5 || fail "no title screen"
keys Enter
wait_for 'WHITE hours:' 5 || fail "no dialog"
keys C-c
expect_report_end "Ctrl-C in the dialog" 130
check_equal "Ctrl-C in the dialog: no report" "" "$(printed)"

finish
