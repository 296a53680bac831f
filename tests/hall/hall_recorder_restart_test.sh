#!/bin/bash
# The recorder killed (SIGKILL) again and again while ten boards play, and
# started again each time: nothing is lost and nothing is kept twice. The
# broker keeps what comes for the recorder's session while it is away, and
# what the recorder had read but not yet written was never acknowledged.
. "$(dirname "$0")/hall_support.sh" "$@"

start_broker
start_recorder_subscribed
save_broker

# Eight games on each board, one after the other; the recorder dies and
# comes back meanwhile.
games=8
expected=0
for board in $(seq 10); do
    for game in $(seq $games); do expected=$((expected + 10 + board + game)); done
    (for game in $(seq $games); do sim_board "$board" $((10 + board + game)); done) &
    started_pids+=($!)
done
boards_playing() { local pid; for pid in "${started_pids[@]}"; do kill -0 "$pid" 2>/dev/null && return 0; done; return 1; }
kills=0
while boards_playing || [ $kills -lt 5 ]; do
    sleep 0.$((RANDOM % 3))$((RANDOM % 10))
    stop_recorder KILL
    kills=$((kills + 1))
    start_recorder
done
echo "ok: the recorder was killed $kills times"
wait_until 60 database_has $expected || fail "not every turn came: $(turns_in_database) of $expected"
for board in $(seq 10); do check_board_against_records "$board"; done
check_equal "games" $((10 * games)) "$(sql "SELECT count(*) FROM games")"
stop_recorder
grep "gap\|conflict\|late" "$work/recorder.err" | grep -v "(yet)" && fail "the recorder saw a conflict or a late turn"
finish
