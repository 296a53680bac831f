#!/bin/bash
# The hall under load: BOARDS boards (500) through one mosquitto on
# 127.0.0.1 with the project's configuration, each passing a turn every
# TURN_EVERY seconds (10), for SECONDS (60), published by the boards' own
# code (bench/hall_boards.cpp), the recorder writing them all. Prints the
# messages a second, the broker's and the recorder's share of one CPU, and
# the time from a turn to its row in the database, and their "figure" lines
# for bench/compare.py.
# Usage: bench/hall_bench.sh BUILD_DIR
set -u
build=${1:-build}
here=$(cd "$(dirname "$0")" && pwd)
boards=${BENCH_HALL_BOARDS:-500}
seconds=${BENCH_HALL_SECONDS:-60}
every=${BENCH_HALL_TURN_EVERY:-10}
# Debian keeps the broker in /usr/sbin, which a normal user's PATH lacks.
PATH=$PATH:/usr/local/sbin:/usr/sbin:/sbin
for needed in mosquitto sqlite3 "$build/bench/hall_boards" "$build/src/hall/kalvendrome-hall"; do
    command -v "$needed" >/dev/null 2>&1 || { echo "hall bench: $needed is missing (make hall builds it): skipped"; exit 0; }
done
work=$(mktemp -d)
broker_pid="" recorder_pid=""
trap 'kill $recorder_pid $broker_pid 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
# Each board holds a socket, a queue file and the library's own pair.
ulimit -n "$(ulimit -Hn)" 2>/dev/null
port_open() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }
free_port() { local p; while :; do p=$((20000 + RANDOM % 40000)); port_open $p || { echo $p; return; }; done; }
port=$(free_port)
bash "$here/../scripts/hall.sh" broker-config "$work/broker" "$port" "$(free_port)"
mosquitto -c "$work/broker/mosquitto.conf" >/dev/null 2>&1 &
broker_pid=$!
for _ in $(seq 100); do port_open "$port" && break; sleep 0.1; done
url=mqtt://127.0.0.1:$port/bench
"$build/src/hall/kalvendrome-hall" record --hall="$url" --database="$work/hall.sqlite" 2>"$work/recorder.err" &
recorder_pid=$!
for _ in $(seq 100); do grep -q "recording the hall" "$work/recorder.err" && break; sleep 0.1; done

cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
hz=$(getconf CLK_TCK)
broker_before=$(cpu_ticks "$broker_pid")
recorder_before=$(cpu_ticks "$recorder_pid")
started=$(date +%s%N)
# libmosquitto's own loop looks at its sockets with select, which sees
# only the first 1024 descriptors: a hundred boards to a process.
per_process=100
pids=()
for first in $(seq 1 $per_process "$boards"); do
    count=$((boards - first + 1 < per_process ? boards - first + 1 : per_process))
    mkdir -p "$work/state-$first"
    XDG_STATE_HOME=$work/state-$first "$build/bench/hall_boards" "$url" "$count" "$seconds" "$every" \
        "$work/published-$first.csv" "$first" >"$work/boards-$first.out" &
    pids+=($!)
done
wait "${pids[@]}"
elapsed_ms=$((($(date +%s%N) - started) / 1000000))
cat "$work"/published-*.csv >"$work/published.csv"
turns=$(grep -c . "$work/published.csv")
left=$(cat "$work"/boards-*.out | awk '{ left += $(NF - 6) } END { print left + 0 }')
# The last turns' rows, then the figures.
for _ in $(seq 100); do
    [ "$(sqlite3 -cmd ".timeout 5000" "$work/hall.sqlite" "SELECT count(*) FROM turns")" -ge "$turns" ] && break
    sleep 0.1
done
# Tenths of a per cent of one core.
share() { local tenths=$(((($(cpu_ticks "$1") - $2) * 1000000 / hz) / elapsed_ms)); echo "$((tenths / 10)).$((tenths % 10))"; }
broker_share=$(share "$broker_pid" "$broker_before")
recorder_share=$(share "$recorder_pid" "$recorder_before")
sqlite3 -cmd ".timeout 5000" "$work/hall.sqlite" >"$work/figures" <<SQL
CREATE TEMP TABLE published(board INTEGER, game TEXT, sequence INTEGER, published_ms INTEGER);
.mode csv
.import $work/published.csv published
.mode list
CREATE TEMP TABLE latency AS
  SELECT t.recorded_ms - p.published_ms AS ms FROM published p
  JOIN turns t ON t.board = p.board AND t.game = p.game AND t.sequence = p.sequence;
SELECT count(*), (SELECT ms FROM latency ORDER BY ms LIMIT 1 OFFSET (SELECT count(*) / 2 FROM latency)),
  (SELECT ms FROM latency ORDER BY ms LIMIT 1 OFFSET (SELECT count(*) * 99 / 100 FROM latency)),
  (SELECT max(ms) FROM latency) FROM latency;
SQL
IFS='|' read -r recorded median p99 worst <"$work/figures"
echo "boards $boards, a turn each ${every} s on every board, for $((elapsed_ms / 1000)) s through one mosquitto"
echo "messages a second into the broker: $((turns * 2 * 1000 / elapsed_ms)) (turns and states; as many out to the recorder)"
echo "turns: $turns published, $recorded in the database ($left not taken by the broker at the end)"
echo "CPU, share of one core: broker ${broker_share}%, recorder ${recorder_share}%"
echo "turn to its row in the database: median $median ms, 99th percentile $p99 ms, worst $worst ms (aim: 99th under 1000 ms)"
echo "figure hall.broker_cpu $broker_share %"
echo "figure hall.recorder_cpu $recorder_share %"
echo "figure hall.turn_to_row $median ms"
echo "figure hall.turn_to_row.p99 $p99 ms"
echo "figure hall.turns_lost $((turns - recorded)) turns"
