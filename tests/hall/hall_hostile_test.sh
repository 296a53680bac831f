#!/bin/bash
# Hostile messages on the hall's topics: malformed JSON, 1 MiB, wrong
# types, a board number out of range, a topic no board uses. The recorder
# counts each and ignores it, keeps running, and records the next game.
. "$(dirname "$0")/hall_support.sh" "$@"

start_broker
start_recorder_subscribed
topic=kalvendrome/$hall/board
send() { mosquitto_pub -p "$port" -q 1 "$@"; }
send -t "$topic/3/turns" -m '{"hall":"testhall","board":3,'
send -t "$topic/3/turns" -m 'not json at all'
head -c 1048576 /dev/zero | tr '\0' 'x' >"$work/large"
send -t "$topic/3/turns" -f "$work/large"
send -t "$topic/3/state" -f "$work/large"
send -t "$topic/3/turns" -m '{"hall":"testhall","board":"3","game":"g","sequence":1,"source":"x"}'
send -t "$topic/3/turns" -m '{"hall":"testhall","board":3,"game":"g","sequence":-4,"source":"x"}'
send -t "$topic/3/turns" -m '{"hall":"testhall","board":4,"game":"g","sequence":1,"source":"x"}'
send -t "$topic/0/turns" -m '{"hall":"testhall","board":0,"game":"g","sequence":1,"source":"x"}'
send -t "$topic/123456/state" -m '{}'
send -t "$topic/3/online" -m 'maybe'
send -t "kalvendrome/$hall/screen/orders" -m 'hello'
printf '\xff\xfe{' >"$work/bytes"
send -t "$topic/3/state" -f "$work/bytes"

sim_board 3 12
wait_until 30 database_has 12 || fail "the game after them was not recorded: $(turns_in_database)"
check_board_against_records 3
kill -0 "$recorder_pid" && echo "ok: the recorder runs on" || fail "the recorder is gone"
check_equal "what was ignored, and why" \
    "board_out_of_range|2 foreign_topic|1 malformed|4 not_its_board|1 too_large|2 wrong_type|2" \
    "$(sql "SELECT reason, count FROM ignored ORDER BY reason" | tr '\n' ' ' | sed 's/ $//')"
stop_recorder
check_equal "each reason said once" 6 "$(grep -c 'ignored a message' "$work/recorder.err")"
finish
