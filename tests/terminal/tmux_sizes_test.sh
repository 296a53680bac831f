#!/bin/bash
# At the edges of sizes the texts stay whole and apart: the setup dialog in
# 23 rows (tmux's status line in an 80x24 terminal) keeps all its lines on
# the screen, and the flag fall in the smallest screen, 80x14, reads its
# two lines and the move number each on its own.
. "$(dirname "$0")/tmux_support.sh" "$1"
reader=${2:?the pane reader}

start_pane 80 23
run_program
wait_state '#{alternate_on}' 1 5 || fail "no title screen"
answer_dialog 1 0 1 0 y y 3
for line in 'WHITE hours: 1' 'WHITE minutes: 0' 'BLACK hours: 1' 'BLACK minutes: 0' \
    'Enable flashing clock ticks? y' 'Enable time warning? y' 'At how many minutes? 3' 'PRESS A KEY TO BEGIN'; do
    pane | grep -q -- "$line\$" && echo "ok: 23 rows: \"$line\" on the screen" ||
        fail "23 rows: \"$line\" is not on the screen"
done
keys Escape
keys Escape
wait_for_end 5 || fail "23 rows: no end"

# Two seconds for White, run out at once.
start_pane 80 14
run_program --time-control=2
wait_state '#{alternate_on}' 1 5 || fail "no title screen"
keys Enter
wait_for 'Enable flashing' 5 || fail "no dialog"
keys -l n
keys -l n
wait_for 'PRESS A KEY TO BEGIN' 5 || fail "no start prompt"
keys Space
said=""
for _ in $(seq 60); do
    said=$(pane -e -N | "$reader")
    echo "$said" | grep -q 'out of time' && break
    sleep 0.1
done
for text in "White out of time." "PRESS A KEY" "001"; do
    echo "$said" | awk -v want="$text" '{ t = $0; for (f = 1; f <= 6; ++f) sub(/^[^ ]+ /, "", t) } t == want' |
        grep -q . && echo "ok: 80x14: \"$text\" reads on its own" ||
        fail "80x14: no \"$text\" on its own; the pane reads: $said"
done
keys Space
wait_for_end 5 || fail "80x14: no end after the flag fall"

finish
