#!/bin/bash
# The --record file with the terminal: a signal in the normal clock still
# writes the running turn, marked as ended by a signal; a FIFO with a reader
# gets the game; lines that cannot be written are told below the restored
# screen, with 74.
. "$(dirname "$0")/tmux_support.sh" "$1"

header=move,player,seconds_used,seconds_left,overtime_seconds,seconds_added,penalty_added,ended_by,game_began,moves_added,periods_left,moves_to_go

expect_end() {  # label status
    wait_for_end 5 || { fail "$1: the program did not end"; return 1; }
    check_equal "$1: exit status" "rc=$2" "$(all_lines | grep -m1 '^rc=' | sed 's/ *$//')"
    check_terminal_restored "$1"
}

# A record's lines, each game's moment (the calendar's, in ISO 8601) put
# as DATE once it is one.
lines_of() {  # file
    sed -E 's/,[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}(Z|[+-][0-9]{2}:[0-9]{2})(,|$)/,DATE\2/' "$1" |
        sed -E 's/^([0-9]+,[A-Za-z]+),[0-9]+,[0-9]+,/\1,S,L,/'
}

# The normal clock, a signal during a turn: the turn is in the record.
# TERM in Black's first turn, after White's ended with a key; Ctrl-C in
# White's first turn.
for ending in TERM:143:Black INT:130:White; do
    signal=${ending%%:*}
    rm -f "$work/game.csv"
    start_pane 80 25
    start_game "--record=$work/game.csv"
    if [ "${ending##*:}" = Black ]; then
        keys Space
        # White's line is written as the turn ends, before Black's begins.
        for _ in $(seq 100); do grep -q '^1,White' "$work/game.csv" && break; sleep 0.05; done
    fi
    if [ "$signal" = INT ]; then keys C-c; else kill -"$signal" "$(program_pid)"; fi
    expect_end "SIG$signal in ${ending##*:}'s turn" "$(echo "$ending" | cut -d: -f2)"
    expected="$header"
    [ "${ending##*:}" = Black ] && expected+=$'\n'"1,White,S,L,0,0,0,move,DATE,0,0,0"
    expected+=$'\n'"1,${ending##*:},S,L,0,0,0,signal,DATE,0,0,0"
    check_equal "SIG$signal in ${ending##*:}'s turn: the record" "$expected" "$(lines_of "$work/game.csv")"
done

# A FIFO whose reader stops at the end of its input: the start-up check
# must not show it the end before the game has begun.
mkfifo "$work/fifo"
cat "$work/fifo" > "$work/from_fifo" &
reader=$!
until [ "$(cat "/proc/$reader/wchan" 2> /dev/null)" = wait_for_partner ]; do
    kill -0 "$reader" 2> /dev/null || break
    sleep 0.01
done
start_pane 80 25
start_game "--record=$work/fifo"
keys Escape
expect_end "a FIFO with a reader" 2
for _ in $(seq 100); do kill -0 "$reader" 2> /dev/null || break; sleep 0.05; done
kill "$reader" 2> /dev/null && fail "a FIFO with a reader: the reader never saw the end"
check_equal "a FIFO with a reader: the record" "$header
1,White,S,L,0,0,0,esc,DATE,0,0,0" "$(lines_of "$work/from_fifo")"

# /dev/full: the game as ever, then one line on the restored screen and 74.
start_pane 80 25
start_game "--record=/dev/full"
keys Escape
expect_end "/dev/full" 74
notice="kalvendrome: 2 of the record's 2 lines could not be written to '/dev/full': No space left on device"
check_equal "/dev/full: the loss told" "$notice" "$(pane -S - -J | grep -F -m1 "$notice" | sed "s/ *$//")"
[ "$(line_of '^rc=74')" -gt "$(line_of "could not be written")" ] ||
    fail "/dev/full: the notice is not above the shell's next line"

finish
