#!/bin/bash
# Every way the program ends leaves the terminal as it was found: its own
# exits, the signals that end it, a crash, and a stop with Ctrl-Z and fg.
. "$(dirname "$0")/tmux_support.sh" "$1"

expect_end() {  # label status
    if ! wait_for_end 5; then
        fail "$1: the program did not end"
        start_pane 80 25
        return
    fi
    check_equal "$1: exit status" "rc=$2" "$(all_lines | grep -m1 '^rc=' | sed 's/ *$//')"
    check_terminal_restored "$1"
}

start_pane 80 25
run_program
wait_state '#{alternate_on}' 1 5 || fail "no title screen"
keys C-c
expect_end "Ctrl-C at the title" 130

start_pane 80 25
run_program
wait_state '#{alternate_on}' 1 5 || fail "no title screen"
keys Enter
wait_for 'WHITE hours:' 5 || fail "no dialog"
keys -l 2
keys C-c
expect_end "Ctrl-C in the dialog" 130
# The dialog stays on the screen, the shell going on below it.
[ "$(line_of '^rc=130')" -gt "$(line_of 'WHITE hours: 2')" ] || fail "Ctrl-C in the dialog: the shell is not below the dialog"

for ending in TERM:143 HUP:129 QUIT:131 SEGV:139 ABRT:134; do
    start_pane 80 25
    start_game
    kill -"${ending%%:*}" "$(program_pid)"
    expect_end "SIG${ending%%:*} in play" "${ending##*:}"
done

start_pane 80 25
direct_run=1 start_game
keys C-z
wait_for 'Stopped' 5 || { fail "Ctrl-Z did not stop the program"; pane; }
check_equal "stopped: normal screen" 0 "$(pane_state '#{alternate_on}')"
check_equal "stopped: cursor shown" 1 "$(pane_state '#{cursor_flag}')"
type_line fg
wait_state '#{alternate_on}' 1 5 || { fail "fg: the picture is not back on the alternate screen"; pane -S -; }
wait_for_picture 5 || fail "fg: the picture was not drawn again"
keys Escape
wait_state '#{alternate_on}' 0 5 || fail "Esc after a stop and fg: the program did not end"
end_direct_run
expect_end "Esc after a stop and fg" 2

start_pane 80 25
run_program_direct
wait_state '#{alternate_on}' 1 5 || fail "no title screen"
keys Enter
wait_for 'WHITE hours:' 5 || fail "no dialog"
keys -l 1
# A stop discards typed keys not yet read: the 1 is read first.
wait_for 'WHITE hours: 1' 5 || fail "no echo in the dialog"
keys C-z
wait_for 'Stopped' 5 || fail "Ctrl-Z did not stop the dialog"
type_line fg
# The dialog comes back in place, on row 2 of a screen of its own, and
# goes on.
sleep 0.5
check_equal "fg: the dialog back in place" "                              WHITE hours: 1" \
    "$(pane | sed -n 2p | sed 's/ *$//')"
[ -z "$(pane | grep -e Stopped -e '^\$ fg')" ] || fail "fg: the shell's lines are still on the screen"
keys Enter 0 Enter 1 Enter 0 Enter n n
wait_for 'PRESS A KEY TO BEGIN' 5 || fail "fg: the dialog does not go on"
keys Space
wait_state '#{alternate_on}' 1 5 || fail "fg: play did not start"
keys Escape
wait_state '#{alternate_on}' 0 5 || fail "Esc after a stop in the dialog: the program did not end"
end_direct_run
expect_end "Esc after a stop in the dialog" 2

# Without any terminal: one line on standard error and status 69.
status=0
KALVENDROME_HOST=terminal setsid -w "$program" < /dev/null > "$work/out" 2> "$work/err" || status=$?
check_equal "no terminal: status" 69 "$status"
check_equal "no terminal: one line of reason" 1 "$(wc -l < "$work/err")"

finish
