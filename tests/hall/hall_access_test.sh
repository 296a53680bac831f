#!/bin/bash
# A hall's network as scripts/hall_network.sh sets it up: anonymous
# connections are refused, a wrong password is said once and the board
# plays on, a board that claims another's number is refused by the access
# list, the recorder reads with its own login and may publish nothing.
. "$(dirname "$0")/hall_support.sh" "$@"

bash "$source_dir/scripts/hall_network.sh" --hall=$hall --boards=3 --out="$work/network" \
    --bind=127.0.0.1 --port="$port" --ws-port="$ws_port" >/dev/null || { fail "no configuration"; finish; }
start_broker "$work/network/mosquitto.conf"
login() { awk -v user="$1" '$1 == user { print $2 }' "$work/network/logins.txt"; }

KALVENDROME_HALL_PASSWORD=$(login recorder) start_recorder_subscribed --hall-user=recorder
KALVENDROME_HALL_PASSWORD=$(login 1) sim_board 1 6 --hall-user=1
wait_until 30 database_has 6 || fail "board 1's turns did not come: $(turns_in_database)"
check_board_against_records 1

KALVENDROME_HALL_PASSWORD=wrong sim_board 2 4 --hall-user=2
check_equal "a wrong password said once" 1 "$(grep -c 'the hall refuses this board ' "$work/board-2.err")"
grep -q "4 turns the hall has not taken yet" "$work/board-2.err" || fail "board 2 did not keep its turns"

# Board 2's login, board 3's number.
KALVENDROME_HALL_PASSWORD=$(login 2) sim_board 3 4 --hall-user=2
check_equal "another board's number refused, said once" 1 "$(grep -c "the hall refuses this board" "$work/board-3.err")"

if mosquitto_pub -p "$port" -q 1 -t "kalvendrome/$hall/board/1/state" -m '{}' 2>/dev/null; then
    fail "an anonymous client could publish"
else
    echo "ok: an anonymous client is refused"
fi
forged='{"hall":"testhall","board":1,"game":"forged","sequence":1,"source":"x","move":1}'
mosquitto_pub -p "$port" -q 1 -u recorder -P "$(login recorder)" -t "kalvendrome/$hall/board/1/turns" -m "$forged"
KALVENDROME_HALL_PASSWORD=$(login 1) sim_board 1 3 --hall-user=1
wait_until 30 database_has 9 || fail "board 1's second game did not come: $(turns_in_database)"
check_equal "nothing the recorder's login sent was kept" 0 "$(sql "SELECT count(*) FROM turns WHERE game = 'forged'")"
check_equal "board 3 has nothing" 0 "$(sql "SELECT count(*) FROM turns WHERE board = 3")"
stop_recorder
finish
