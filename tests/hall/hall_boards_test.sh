#!/bin/bash
# Ten boards on the simulator, all at once: every turn of every board
# reaches the database exactly once, each board's last state and its
# goodbye are kept, and a board started while the broker is away keeps its
# turns and sends them at its next start, before its new ones.
. "$(dirname "$0")/hall_support.sh" "$@"

start_broker
start_recorder_subscribed
for board in $(seq 10); do sim_board "$board" $((20 + board)) --names="White $board,Black $board" & done
wait_until 60 database_has $(((21 + 30) * 10 / 2)) || fail "not every turn came: $(turns_in_database)"
for board in $(seq 10); do check_board_against_records "$board"; done
wait_until 20 test "$(sql "SELECT count(*) FROM boards WHERE online = 0 AND state LIKE '%\"phase\":\"ended\"%'")" = 10 ||
    fail "not every board's last state and goodbye came"
check_equal "the players' names" "White 3|Black 3" "$(sql "SELECT white_name, black_name FROM games WHERE board = 3")"

# The broker away: the board plays on, says so once, and keeps its turns.
save_broker
kill_broker
sim_board 11 5
check_equal "board 11 says once that the hall is away" 1 "$(grep -c 'the hall cannot be reached' "$work/board-11.err")"
grep -q "5 turns the hall has not taken yet" "$work/board-11.err" || fail "board 11 does not say what it kept"
start_broker
sim_board 11 4
wait_until 30 database_has $((255 + 5 + 4)) || fail "board 11's kept turns did not come: $(turns_in_database)"
check_board_against_records 11
check_equal "two games of board 11" "2" "$(sql "SELECT count(*) FROM games WHERE board = 11")"

stop_recorder
grep -q "gap\|conflict\|late" "$work/recorder.err" && fail "the recorder saw a gap or conflict: $(cat "$work/recorder.err")"
finish
