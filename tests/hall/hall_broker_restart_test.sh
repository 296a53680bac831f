#!/bin/bash
# Two boards of the real program in play while the broker is killed
# (SIGKILL) and started again: the clocks go on passing turns while it is
# away, each board says once that the hall cannot be reached and once that
# it is back, and every turn reaches the database once.
. "$(dirname "$0")/hall_support.sh" "$@"

start_broker
start_recorder_subscribed
save_broker
for board in 1 2; do start_real_board "$board" --hall-keepalive=5; done
for board in 1 2; do begin_real_game "$board"; done
in_play() { [ "$(sql "SELECT count(*) FROM boards WHERE state LIKE '%\"phase\":\"play\"%'")" = 2 ]; }
wait_until 20 in_play || { fail "the boards did not report their play"; tm capture-pane -p -t hall:b1; cat "$work"/*.err; }

for turn in 1 2 3; do for board in 1 2; do real_turn "$board"; done; done
kill_broker
for turn in 1 2 3 4; do for board in 1 2; do real_turn "$board"; done; done
start_broker
back() { grep -q "the hall is back" "$work/board-$1.err"; }
for board in 1 2; do wait_until 30 back "$board" || fail "board $board does not say the hall is back"; done
for turn in 1 2; do for board in 1 2; do real_turn "$board"; done; done
for board in 1 2; do board_keys "$board" Escape; done
ended() { [ -z "$(board_pid "$1")" ]; }
for board in 1 2; do wait_until 20 ended "$board" || fail "board $board did not end"; done

wait_until 30 database_has 20 || fail "not every turn came: $(turns_in_database) of 20"
for board in 1 2; do
    check_board_against_records "$board"
    check_equal "board $board says once that the hall cannot be reached" 1 \
        "$(grep -c 'the hall cannot be reached' "$work/board-$board.err")"
    check_equal "board $board says once that it is back" 1 "$(grep -c 'the hall is back' "$work/board-$board.err")"
done
stop_recorder
finish
