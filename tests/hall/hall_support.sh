# Shared by the hall's scripts: a real mosquitto on a free port of
# 127.0.0.1 with the project's configuration, the recorder, boards driven
# by the simulator, and checks.
# Usage: . hall_support.sh BUILD_DIR SOURCE_DIR
build=${1:?the build folder}
source_dir=${2:?the source folder}
# Debian keeps the broker in /usr/sbin, which a normal user's PATH lacks.
PATH=$PATH:/usr/local/sbin:/usr/sbin:/sbin
. "$source_dir/tests/support/skip.sh"
for needed in mosquitto mosquitto_pub mosquitto_sub sqlite3; do
    command -v "$needed" >/dev/null || skip_missing "$needed is not installed"
done
program=$build/src/hosts/kalvendrome
sim=$build/src/hosts/sim/kalvendrome-sim
recorder_program=$build/src/hall/kalvendrome-hall

work=$(mktemp -d)
export XDG_STATE_HOME=$work/state
broker_pid=""
recorder_pid=""
started_pids=()
# The real boards' processes, each leading its own session in its tmux pane.
board_sessions=()
. "$source_dir/tests/support/sessions.sh"
cleanup() {
    local pid
    for pid in "${started_pids[@]}" $recorder_pid $broker_pid; do kill -9 "$pid" 2>/dev/null; done
    wait 2>/dev/null || true
    [ -n "${tmux_socket:-}" ] && tmux -L "$tmux_socket" kill-server 2>/dev/null
    wait_for_sessions_to_end "${board_sessions[@]}"
    rm -rf "$work"
}
trap cleanup EXIT

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
check_equal() {  # what expected actual
    if [ "$2" = "$3" ]; then echo "ok: $1"; else fail "$1: expected [$2], got [$3]"; fi
}
finish() {
    [ "$failures" -eq 0 ] && echo "all passed"
    exit $((failures > 0))
}

# Waits until a command succeeds: no timing is checked, only that it
# happens within a generous while.
wait_until() {  # seconds command...
    local tries=$(($1 * 10))
    shift
    while [ $tries -gt 0 ]; do
        "$@" && return 0
        sleep 0.1
        tries=$((tries - 1))
    done
    return 1
}

port_open() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

# A port nothing listens on, among the high ones.
free_port() {
    local port
    while :; do
        port=$((20000 + RANDOM % 40000))
        port_open "$port" || { echo "$port"; return; }
    done
}

hall=testhall
port=$(free_port)
ws_port=$(free_port)
hall_url() { echo "mqtt://127.0.0.1:$port/$hall"; }

# The broker with the project's configuration (scripts/hall.sh), its files
# in the test's folder; started again on the same port and files.
start_broker() {  # [config]
    local config=${1:-$work/broker/mosquitto.conf}
    [ -f "$config" ] || bash "$source_dir/scripts/hall.sh" broker-config "$work/broker" "$port" "$ws_port"
    mosquitto -c "$config" >>"$work/broker.out" 2>&1 &
    broker_pid=$!
    wait_until 10 port_open "$port" || { fail "the broker did not start"; cat "$work/broker.out"; exit 1; }
}
# The broker saves its sessions and messages every few seconds, and at
# SIGUSR1 at once: the recorder's session is then on the disk, as in a hall
# whose broker has run for more than those seconds.
broker_saved() { [ -s "$work/broker/broker/mosquitto.db" ] && [ "$work/broker/broker/mosquitto.db" -nt "$1" ]; }
save_broker() {
    touch "$work/before-save"
    sleep 0.01
    kill -USR1 "$broker_pid"
    wait_until 20 broker_saved "$work/before-save" || fail "the broker did not save its sessions"
}
kill_broker() {
    kill -9 "$broker_pid" 2>/dev/null
    wait "$broker_pid" 2>/dev/null
    broker_pid=""
}

database=$work/hall.sqlite
# Started, and subscribed: from then on the broker keeps its messages.
recorder_starts=0
recorder_subscribed() {
    local count
    count=$(grep -c '^kalvendrome-hall: recording the hall' "$work/recorder.err" 2>/dev/null)
    [ "${count:-0}" -ge "$recorder_starts" ]
}
start_recorder() {  # [options...]
    "$recorder_program" record --hall="$(hall_url)" --database="$database" "$@" 2>>"$work/recorder.err" &
    recorder_pid=$!
    recorder_starts=$((recorder_starts + 1))
}
start_recorder_subscribed() {
    start_recorder "$@"
    wait_until 20 recorder_subscribed || { fail "the recorder did not subscribe"; cat "$work/recorder.err"; exit 1; }
}
stop_recorder() {  # [signal]
    kill -"${1:-TERM}" "$recorder_pid" 2>/dev/null
    wait "$recorder_pid" 2>/dev/null
    recorder_pid=""
}

sql() { sqlite3 -cmd ".timeout 10000" "$database" "$@"; }
turns_in_database() { sql "SELECT count(*) FROM turns WHERE hall = '$hall'" 2>/dev/null || echo 0; }
database_has() {  # count
    [ "$(turns_in_database)" = "$1" ]
}

# A game of TURNS turns on the simulator, a few seconds each, the last one
# ended by Esc; its record file beside it. The simulator's game takes no
# real time.
game_script() {  # turns
    local script='"\r\r\r\r\rnn\r"' at=2 turn
    for turn in $(seq $(($1 - 1))); do
        script+=" @$at Space"
        at=$((at + 1 + turn % 3))
    done
    echo "$script @$((at + 1)) Esc"
}
sim_board() {  # board turns [program options...]
    local board=$1 turns=$2
    shift 2
    "$sim" --keys "$(game_script "$turns")" -- --hall="$(hall_url)" --board="$board" \
        --record="$work/board-$board-$RANDOM.csv" "$@" >/dev/null 2>>"$work/board-$board.err"
}

# What the database holds of a board, against its record files: the same
# lines, each once, in order (the record files of all its games).
check_board_against_records() {  # board
    local board=$1 expected actual
    expected=$(for file in "$work"/board-"$board"-*.csv; do tail -n +2 "$file"; done | sort)
    actual=$("$recorder_program" export --database="$database" --board="$board" 2>/dev/null | tail -n +2 |
        cut -d, -f4- | sort)
    if [ "$expected" = "$actual" ]; then
        echo "ok: board $board: $(echo "$actual" | grep -c .) turns, each once"
    else
        fail "board $board: the database differs from the record files"
        diff <(echo "$expected") <(echo "$actual") | head -10
    fi
}

# Boards of the real program, each in a tmux window of its own (the
# terminal front end), with its record file and standard error beside it.
tmux_socket="kalvendrome-hall-test-$$"
tm() { tmux -L "$tmux_socket" -f /dev/null "$@"; }
start_real_board() {  # board [program options...]
    local board=$1
    shift
    command -v tmux >/dev/null || skip_missing "tmux is not installed"
    local run="exec ${board_prefix:-} env KALVENDROME_HOST=terminal KALVENDROME_MUTE=1 XDG_STATE_HOME=$XDG_STATE_HOME $program"
    run+=" --hall=$(hall_url) --board=$board --record=$work/board-$board-real.csv $* 2>>$work/board-$board.err"
    if ! tm has-session -t hall 2>/dev/null; then
        tm new-session -d -s hall -x 100 -y 30 -n "b$board" "$run"
        tm set -s escape-time 10
    else
        tm new-window -t hall -n "b$board" "$run"
    fi
    board_sessions+=("$(board_pid "$board")")
    record_lines "$board" >/dev/null
}
board_keys() { tm send-keys -t "hall:b$1" "${@:2}"; }
record_lines() {
    local count=0
    [ -f "$work/board-$1-real.csv" ] && count=$(tail -n +2 "$work/board-$1-real.csv" | grep -c .)
    echo "${count:-0}"
}
has_record_lines() { [ "$(record_lines "$1")" -ge "$2" ]; }
board_pid() { tm list-panes -t "hall:b$1" -F '#{pane_pid}' 2>/dev/null | head -1; }
board_shows() { tm capture-pane -t "hall:b$1" -p 2>/dev/null | grep -q -- "$2"; }
board_screen_on() { [ "$(tm display -t "hall:b$1" -p '#{alternate_on}' 2>/dev/null)" = 1 ]; }
# Title, the dialog's answers (two hours each, no flashing, no warning),
# then the key that starts White's clock. Each screen is waited for before
# its keys: the program drops what was typed before its terminal was
# ready, and a busy machine may take a while to get there.
begin_real_game() {  # board
    wait_until 60 board_screen_on "$1" || fail "board $1: no title screen"
    board_keys "$1" Enter
    wait_until 60 board_shows "$1" 'WHITE hours:' || fail "board $1: no dialog"
    local key
    for key in Enter Enter Enter Enter n n; do board_keys "$1" "$key"; done
    wait_until 60 board_shows "$1" 'PRESS A KEY TO BEGIN' || fail "board $1: no start prompt"
    board_keys "$1" Enter
}
# A turn on a real board: the key, then its line in the record, which the
# clock writes as it passes the turn.
real_turn() {  # board
    local before
    before=$(record_lines "$1")
    board_keys "$1" Space
    wait_until 15 has_record_lines "$1" $((before + 1)) || fail "board $1: the turn after line $before never ended"
}
