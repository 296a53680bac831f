#!/bin/bash
# Whether a board is on: true while it runs, false once it is gone. A board
# killed with SIGKILL loses its connection at once; one that stops (a
# frozen machine, a cut cable) is seen off by the broker within one and a
# half times its keep-alive, when it publishes the board's last will.
. "$(dirname "$0")/hall_support.sh" "$@"

keepalive=5
start_broker
start_recorder_subscribed
online_is() { [ "$(sql "SELECT online FROM boards WHERE board = $1")" = "$2" ]; }

start_real_board 1 --hall-keepalive=$keepalive
begin_real_game 1
wait_until 20 online_is 1 1 || fail "board 1 is not on"
real_turn 1
kill -KILL "$(board_pid 1)"
wait_until 10 online_is 1 0 && echo "ok: a killed board is off" || fail "the killed board is still on"

# A board ended by a signal in play ends its game as Esc would: its
# running turn is recorded, sent, and it says goodbye.
start_real_board 3
begin_real_game 3
real_turn 3
wait_until 20 online_is 3 1 || fail "board 3 is not on"
kill -TERM "$(board_pid 3)"
wait_until 20 online_is 3 0 || fail "board 3 did not say goodbye"
wait_until 20 database_has 3 || fail "board 3's running turn did not come: $(turns_in_database)"
check_board_against_records 3
check_equal "board 3's last turn ended by the signal" signal \
    "$(sql "SELECT json_extract(fields, '$.ended_by') FROM turns WHERE board = 3 ORDER BY sequence DESC LIMIT 1")"

# A stopped board, on a terminal of the test's own (tmux would wake it):
# it waits at its title, on.
pty_run=$build/tests/terminal/terminal_pty_run
[ -x "$pty_run" ] || { skip_part_missing "terminal_pty_run is not built: the stopped board is not tried"; finish; }
KALVENDROME_HOST=terminal KALVENDROME_MUTE=1 "$pty_run" --term-after 120 -- \
    "$program" --hall="$(hall_url)" --board=2 --hall-keepalive=$keepalive >/dev/null 2>&1 &
started_pids+=($!)
wait_until 20 online_is 2 1 || fail "board 2 is not on"
pid=$(pgrep -n -f -- "--board=2 --hall-keepalive=$keepalive")
# Heard straight from the broker, as the hall's screen hears it.
mosquitto_sub -p "$port" -t "kalvendrome/$hall/board/2/online" >"$work/online-2" 2>&1 &
started_pids+=($!)
wait_until 10 grep -q true "$work/online-2" || fail "the broker does not tell that board 2 is on"
kill -STOP "$pid"
stopped_at=$(date +%s%N)
# Generously past the broker's 1.5 keep-alives: a busy machine may be late
# to look, never early.
wait_until $((keepalive * 3)) grep -q false "$work/online-2" || fail "the stopped board is still on"
off_ms=$((($(date +%s%N) - stopped_at) / 1000000))
echo "the stopped board was seen off after $off_ms ms (keep-alive $keepalive s)"
# mosquitto (2.0) counts in whole seconds and looks at its clients'
# keep-alives once in a while: up to some two seconds late.
[ $off_ms -le $((keepalive * 1500 + 4000)) ] && echo "ok: within one and a half keep-alives" ||
    fail "seen off after $off_ms ms, more than 1.5 x $keepalive s and the broker's seconds"
wait_until 10 online_is 2 0 || fail "the recorder did not keep that board 2 is off"
kill -CONT "$pid"
kill -KILL "$pid"
stop_recorder
finish
