#!/bin/bash
# After the end the terminal holds what it held before the program, then
# what the program printed last (Word Game Mode's report, nothing for the
# normal clock): no row of the dialog or the picture is left. In tmux, which
# has an alternate screen, and in GNU screen with its own default
# `altscreen off`, which has none: there every row the program drew is
# cleared in the terminal's own colours and the report starts at the top,
# below the shell's lines in the scrollback.
. "$(dirname "$0")/tmux_support.sh" "$1"

report=("White has 0 minute(s) and 0 second(s) of overtime." "Penalty points for White = 0." ""
    "Black has 0 minute(s) and 0 second(s) of overtime." "Penalty points for Black = 0." "")

# Lines without their trailing blanks, and without blank lines at the end.
trimmed() { sed 's/ *$//' | sed -e :a -e '/^\n*$/{$d;N;ba' -e '}'; }

# What the pane should hold: the lines before, the report in Word Game
# Mode, the exit status and the next prompt.
expected_after() {  # before mode
    printf '%s\n' "$1"
    [ "$2" = s ] && printf '%s\n' "${report[@]}"
    printf 'rc=2\n$\n'
}

# One game from a typed command to Esc; what_it_holds prints the pane's
# lines, history included.
play_to_the_end() {  # label mode what_it_holds
    local label=$1 mode=$2 holds=$3
    # The shell's own lines, and the command typed but not yet entered.
    type_line "k() { KALVENDROME_HOST=terminal KALVENDROME_MUTE=1 $program \"\$@\"; echo rc=\$?; }"
    type_line "echo first line; echo second line"
    keys -l "k $mode"
    wait_for '^\$ k' 5 || fail "$label: the command was not typed"
    local before
    before=$($holds | trimmed)
    keys Enter
    wait_for 'PRESS A KEY' 5 || fail "$label: no title screen"
    answer_dialog 1 0 1 0 n n
    keys Space
    sleep 1
    keys Escape
    wait_for '^rc=2' 5 || fail "$label: the program did not end"
    wait_for '^\$ *$' 5 || fail "$label: no prompt after the end"
    check_equal "$label: what the pane holds" "$(expected_after "$before" "$mode")" "$($holds | trimmed)"
}

tmux_lines() { all_lines; }
for mode in "" s; do
    start_pane 80 25
    play_to_the_end "tmux ${mode:-normal}" "$mode" tmux_lines
    check_terminal_restored "tmux ${mode:-normal}"
done

if ! command -v screen > /dev/null; then
    skip_part_missing "GNU screen is not installed: its part is not run"
    finish
fi

# GNU screen in the pane, its own scrollback read with hardcopy -h.
export SCREENDIR="$work/screen-sockets"
mkdir -m 700 "$SCREENDIR"
# Screen outlives its pane (a hangup detaches it): at the end it is told
# to quit, and its socket waited for, before the work folder goes.
end_screen() {
    local tries=600
    screen -S "kalvendrome-$$" -X quit > /dev/null 2>&1
    while [ -n "$(ls -A "$SCREENDIR" 2> /dev/null)" ] && [ $tries -gt 0 ]; do
        sleep 0.05
        tries=$((tries - 1))
    done
}
trap 'end_screen; cleanup' EXIT
printf 'startup_message off\naltscreen off\ndefscrollback 1000\n' > "$work/screenrc"
start_screen() {
    tm kill-server 2> /dev/null
    servers=$((servers + 1))
    socket="kalvendrome-test-$$-$servers"
    tm new-session -d -s test -x 80 -y 24 "exec env -i PATH=/usr/bin:/bin HOME=$work HISTFILE= SCREENDIR=$SCREENDIR \
LC_ALL=C.UTF-8 TERM=tmux-256color PS1='$ ' screen -U -S kalvendrome-$$ -c $work/screenrc bash --norc --noprofile -i"
    pane_sessions+=("$(pane_state '#{pane_pid}')")
    tm set -s escape-time 10
    wait_for '^\$' 5 || fail "no shell prompt in screen"
}
screen_lines() {
    rm -f "$work/hardcopy"
    screen -S "kalvendrome-$$" -X hardcopy -h "$work/hardcopy"
    local tries=40
    while [ ! -s "$work/hardcopy" ] && [ $tries -gt 0 ]; do sleep 0.05; tries=$((tries - 1)); done
    cat "$work/hardcopy"
}
for mode in "" s; do
    start_screen
    play_to_the_end "screen ${mode:-normal}" "$mode" screen_lines
    # Below the prompt every cell is the terminal's own: no colour, no
    # character.
    below=$(pane -e | sed -n '/^\$/,$p' | sed 1d | tr -d ' \n')
    check_equal "screen ${mode:-normal}: the rows below the prompt cleared" "" "$(printf '%s' "$below" | cat -v)"
    screen -S "kalvendrome-$$" -X quit > /dev/null 2>&1
done

finish
