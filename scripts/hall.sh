#!/usr/bin/env bash
# The tournament hall on one machine (make hall): a local mosquitto with the
# project's configuration and the arbiter's recorder, until Ctrl-C.
#   scripts/hall.sh run BUILD_DIR          starts both, prints how to start boards
#   scripts/hall.sh broker-config DIR MQTT_PORT WS_PORT
#                                           writes DIR/mosquitto.conf (the tests use it too)
# HALL (default hall), HALL_PORT (1883) and HALL_WS_PORT (9001) choose the
# hall's name and ports; the broker's files and the database are in
# BUILD_DIR/hall/.
set -euo pipefail

# The broker of one machine: MQTT and, for browsers, WebSockets on
# 127.0.0.1 only, anyone may connect; its messages and sessions persist in
# a folder of its own.
broker_config() {  # DIR MQTT_PORT WS_PORT
    local dir=$1 port=$2 ws_port=$3
    mkdir -p "$dir/broker"
    {
        echo "# The hall's broker on one machine, written by scripts/hall.sh."
        echo "per_listener_settings false"
        echo "allow_anonymous true"
        echo "listener $port 127.0.0.1"
        echo "listener $ws_port 127.0.0.1"
        echo "protocol websockets"
        echo "persistence true"
        echo "persistence_location $dir/broker/"
        # Saved every few seconds: a broker that is killed loses at most
        # these, and the boards send again what they sent in the last minute.
        echo "autosave_interval 5"
        # What waits for a recorder that is away: a large hall's hour.
        echo "max_queued_messages 1000000"
        echo "persistent_client_expiration 14d"
        echo "log_dest file $dir/broker.log"
        echo "log_type error"
        echo "log_type warning"
        echo "log_type notice"
        # Run by root (a test machine), it would become the user mosquitto,
        # who may not write here.
        if [ "$(id -u)" -eq 0 ]; then echo "user root"; fi
    } >"$dir/mosquitto.conf"
}

port_taken() {  # PORT
    (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null
}

run_hall() {  # BUILD_DIR
    local build=$1
    local hall=${HALL:-hall} port=${HALL_PORT:-1883} ws_port=${HALL_WS_PORT:-9001}
    local dir=$build/hall program=$build/src/hosts/kalvendrome recorder=$build/src/hall/kalvendrome-hall
    # Debian keeps the broker in /usr/sbin, which a normal user's PATH lacks.
    PATH=$PATH:/usr/local/sbin:/usr/sbin:/sbin
    for needed in mosquitto "$recorder" "$program"; do
        command -v "$needed" >/dev/null 2>&1 || { echo "hall: $needed is missing" >&2; exit 69; }
    done
    for taken in "$port" "$ws_port"; do
        if port_taken "$taken"; then
            echo "hall: port $taken of 127.0.0.1 is taken (another broker? Debian's own mosquitto service" \
                "starts on 1883); choose others with HALL_PORT=... HALL_WS_PORT=..." >&2
            exit 69
        fi
    done
    mkdir -p "$dir"
    dir=$(cd "$dir" && pwd)
    broker_config "$dir" "$port" "$ws_port"
    mosquitto -c "$dir/mosquitto.conf" &
    local broker=$!
    local recorder_pid=""
    # shellcheck disable=SC2064
    trap "kill $broker \$recorder_pid 2>/dev/null; wait 2>/dev/null; echo; echo 'hall: stopped'" EXIT
    trap 'exit 0' INT TERM
    for _ in $(seq 50); do port_taken "$port" && break; sleep 0.1; done
    port_taken "$port" || { echo "hall: the broker did not start; see $dir/broker.log" >&2; exit 1; }
    "$recorder" record --hall="mqtt://127.0.0.1:$port/$hall" --database="$dir/$hall.sqlite" &
    recorder_pid=$!
    cat <<EOF
The hall '$hall' is open: a broker on 127.0.0.1:$port (WebSockets on $ws_port),
its files in $dir/, and the recorder writing $dir/$hall.sqlite.
Start each board in a terminal of its own, with its own number:
    $program --hall=mqtt://127.0.0.1:$port/$hall --board=1 --names="White Name,Black Name"
    $program --hall=mqtt://127.0.0.1:$port/$hall --board=2
Follow the boards:   mosquitto_sub -h 127.0.0.1 -p $port -v -t 'kalvendrome/$hall/#'
The hall's record:   $recorder export --database=$dir/$hall.sqlite
Ctrl-C closes the hall (the broker and the recorder).
EOF
    wait "$recorder_pid"
}

case "${1:-}" in
run) run_hall "${2:?usage: $0 run BUILD_DIR}" ;;
broker-config) broker_config "${2:?}" "${3:?}" "${4:?}" ;;
*)
    echo "usage: $0 run BUILD_DIR | broker-config DIR MQTT_PORT WS_PORT" >&2
    exit 64
    ;;
esac
