#!/bin/bash
# A board of the real program on a host of its own (a network namespace,
# joined to this one by a veth pair), cut from the broker for 60 seconds in
# play: its clock passes every turn at once meanwhile, the hall sees it off,
# and once the link is back it catches up, every turn once and in order.
# Needs root (ip netns); skipped elsewhere.
. "$(dirname "$0")/hall_support.sh" "$@"
[ "$(id -u)" -eq 0 ] && command -v ip >/dev/null || skip "not root, or no ip (iproute2): it makes a network namespace"

namespace=kvh$$
outside=${namespace}a
inside=${namespace}b
# A /30 of the link-local range no other copy of this test holds: two on
# one subnet would route each other's packets into the wrong namespace.
block=$(($$ % 16000))
while :; do
    broker_address=169.254.$((block / 64 + 1)).$((block % 64 * 4 + 1))
    board_address=169.254.$((block / 64 + 1)).$((block % 64 * 4 + 2))
    ip -4 -o addr show | grep -qF " $broker_address/" || break
    block=$(((block + 1) % 16000))
done
network_cleanup() {
    ip link del "$outside" 2>/dev/null
    ip netns del "$namespace" 2>/dev/null
    cleanup
}
trap network_cleanup EXIT
ip netns add "$namespace" || skip "no network namespaces can be made here"
ip link add "$outside" type veth peer name "$inside" && ip link set "$inside" netns "$namespace" &&
    ip addr add "$broker_address/30" dev "$outside" && ip link set "$outside" up &&
    ip netns exec "$namespace" ip addr add "$board_address/30" dev "$inside" &&
    ip netns exec "$namespace" ip link set "$inside" up && ip netns exec "$namespace" ip link set lo up ||
    { fail "the namespace's link could not be made"; finish; }

bash "$source_dir/scripts/hall.sh" broker-config "$work/broker" "$port" "$ws_port"
echo "listener $port $broker_address" >>"$work/broker/mosquitto.conf"
start_broker
start_recorder_subscribed
hall_url() { echo "mqtt://$broker_address:$port/$hall"; }
board_prefix="ip netns exec $namespace" start_real_board 1 --hall-keepalive=5
begin_real_game 1
for turn in 1 2 3; do real_turn 1; done
wait_until 20 database_has 3 || fail "the first turns did not come: $(turns_in_database)"

# The cut: the link loses its carrier, and packets go nowhere, unanswered.
ip link set "$outside" down
cut_at=$SECONDS
for turn in 1 2 3 4 5 6; do
    real_turn 1
    sleep 8
done
online_is() { [ "$(sql "SELECT online FROM boards WHERE board = $1")" = "$2" ]; }
online_is 1 0 && echo "ok: the hall sees the cut board off" || fail "the cut board is still on"
while [ $((SECONDS - cut_at)) -lt 60 ]; do sleep 1; done
check_equal "nothing came during the cut" 3 "$(turns_in_database)"
ip link set "$outside" up

# TCP tries again at growing intervals: the board is back within two minutes.
wait_until 150 database_has 9 || fail "the board did not catch up: $(turns_in_database) of 9"
for turn in 1 2; do real_turn 1; done
board_keys 1 Escape
wait_until 30 database_has 12 || fail "not every turn came: $(turns_in_database) of 12"
check_board_against_records 1
check_equal "in order, without a gap" "1 12 12" "$(sql "SELECT min(sequence), max(sequence), count(*) FROM turns" | tr '|' ' ')"
check_equal "the board says once that it was cut, once that it is back" "1 1" \
    "$(grep -c 'cannot be reached' "$work/board-1.err") $(grep -c 'the hall is back' "$work/board-1.err")"
stop_recorder
grep -q "gap\|late" "$work/recorder.err" && fail "the recorder saw the turns out of order: $(grep 'gap\|late' "$work/recorder.err")"
finish
