#!/bin/bash
# Two boards that claim one number, where no access list stops them (the
# local hall of make hall): the recorder tells the conflict, once, and
# keeps both games apart by their starts.
. "$(dirname "$0")/hall_support.sh" "$@"

start_broker
start_recorder_subscribed
start_real_board 5
begin_real_game 5
real_turn 5
has_turns() { database_has "$1"; }
wait_until 20 has_turns 1 || fail "the real board's first turn did not come"
# The second board is on another machine: a queue folder of its own.
XDG_STATE_HOME=$work/other-machine sim_board 5 4
wait_until 20 has_turns 5 || fail "the second board's turns did not come"
real_turn 5
conflict_told() { grep -q "conflict: two boards send as board 5" "$work/recorder.err"; }
wait_until 20 conflict_told && echo "ok: the conflict is told" || fail "no conflict told"
real_turn 5
board_keys 5 Escape
wait_until 20 has_turns 8 || fail "not every turn came: $(turns_in_database)"
check_equal "told once" 1 "$(grep -c 'conflict: two boards send as board 5' "$work/recorder.err")"
check_equal "kept in the database" 1 "$(sql "SELECT count(*) FROM conflicts WHERE board = 5")"
check_equal "two games of board 5" 2 "$(sql "SELECT count(*) FROM games WHERE board = 5")"
check_board_against_records 5
stop_recorder
finish
