#!/usr/bin/env bash
# The --record file against real files: a full disk (a tmpfs of 8 KiB),
# /dev/full, an existing record, a FIFO with and without a reader. The
# simulator plays the games; the clock's own front door is checked where
# no game is needed.
# Usage: record_file_test.sh CLOCK SIMULATOR
set -uo pipefail
clock=$(realpath "${1:?usage: $0 CLOCK SIMULATOR}")
simulator=$(realpath "${2:?}")
work=$(mktemp -d)
reader_pid=
cleanup() {
    [ -n "$reader_pid" ] && kill "$reader_pid" 2> /dev/null
    rm -rf "$work"
}
trap cleanup EXIT
cd "$work" || exit 1

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
check_equal() {  # what expected actual
    if [ "$2" = "$3" ]; then echo "ok: $1"; else fail "$1: expected [$2], got [$3]"; fi
}

header=move,player,seconds_used,seconds_left,overtime_seconds,seconds_added,penalty_added,ended_by,game_began,moves_added,periods_left,moves_to_go
# Title, two hours each, no options, start: White's clock runs from 1 s.
start='"\r\r\r\r\rnn\r"'
# No run may hang a test for ever (a FIFO's open without a reader did).
sim() { timeout 120 "$simulator" --limit 100000 "$@"; }

# Lines that are not whole (twelve fields, a newline at the end).
broken_lines() {  # file
    awk -F, 'NF != 12 { print NR ": " $0 }' "$1" | head -3
    [ ! -s "$1" ] || [ -z "$(tail -c 1 "$1")" ] || echo "no newline at the end"
}

# --- A full disk: each line whole or not at all, the clock going on, and
# the loss told at the end with 74.
mkdir disk
if unshare --mount --propagation private true 2> /dev/null; then
    keys=$start
    for second in $(seq 5 300); do keys+=" @$second Space"; done
    # In a mount namespace of its own: the tmpfs goes with the run. One of
    # its two pages is taken, so some hundred lines fill the other.
    unshare --mount --propagation private bash -c '
        mount -t tmpfs -o size=8k tmpfs disk || { echo 99 > code; exit; }
        head -c 4096 /dev/zero > disk/filler
        "$@" > /dev/null 2> stderr
        echo $? > code
        cp disk/game.csv game.csv' _ "$simulator" --keys "$keys @301 Esc" --log game.log -- --record=disk/game.csv
    if [ "$(cat code)" = 99 ]; then
        echo "SKIP: no tmpfs can be mounted here, so no full disk to try"
    else
        check_equal "full disk: exit code" 74 "$(cat code)"
        check_equal "full disk: the lines are whole" "" "$(broken_lines game.csv)"
        check_equal "full disk: the header first" "$header" "$(head -1 game.csv)"
        check_equal "full disk: the clock went on to the last key" "301000 exit 74" "$(tail -1 game.log)"
        kept=$(wc -l < game.csv)
        told=$(sed -n "s|^kalvendrome-sim: \([0-9]*\) of the record's \([0-9]*\) lines could not be written to 'disk/game.csv': No space left on device$|\1 \2|p" stderr)
        # 296 turns and Esc's, and the header.
        check_equal "full disk: the loss told, one line" "$((298 - kept)) 298" "$told"
        check_equal "full disk: nothing else said" 1 "$(wc -l < stderr)"
    fi
else
    echo "SKIP: no mount namespace can be made here (not root?), so no full disk to try"
fi

# --- /dev/full: a whole game in Word Game Mode, its report, then 74.
sim --keys "$start @5 Space @6 Space @7 Esc" -- s --record=/dev/full > stdout 2> stderr
check_equal "/dev/full: exit code" 74 "$?"
check_equal "/dev/full: the report printed" 2 "$(grep -c '^Penalty points for' stdout)"
check_equal "/dev/full: the loss told" \
    "kalvendrome-sim: 4 of the record's 4 lines could not be written to '/dev/full': No space left on device" \
    "$(cat stderr)"

# --- An existing record is never emptied: not when no front end can run,
# and not by a new game, whose lines come after it.
printf '%s\n%s\n' "$header" "1,White,5,7195,0,0,0,Esc,2026-01-01T10:00:00+01:00" > old.csv
cp old.csv before.csv
for how in none window terminal; do
    KALVENDROME_HOST=$how env -u DISPLAY -u WAYLAND_DISPLAY setsid -w "$clock" --record=old.csv < /dev/null \
        > /dev/null 2>&1
    code=$?
    check_equal "no front end ($how): exit code" 69 "$code"
    cmp -s old.csv before.csv || fail "no front end ($how): the record changed: $(cat old.csv)"
done
env -u DISPLAY -u WAYLAND_DISPLAY -u KALVENDROME_HOST setsid -w "$clock" --record=new.csv < /dev/null > /dev/null 2>&1
check_equal "no front end at all: exit code" 69 "$?"
[ -e new.csv ] && fail "no front end at all: a new record was made"

# Two games after the one there; each game's lines tell when it began.
sim --keys "$start @5 Space @9 Esc" -- --record=old.csv > /dev/null
sim --clock-origin 86400 --keys "$start @3 Esc" -- --record=old.csv > /dev/null
check_equal "two more games: added after what was there" "$(cat before.csv)
1,White,3,7197,0,0,0,move,1970-01-01T00:00:01Z,0,0,0
1,Black,3,7197,0,0,0,esc,1970-01-01T00:00:01Z,0,0,0
1,White,1,7199,0,0,0,esc,1970-01-02T00:00:01Z,0,0,0" "$(cat old.csv)"
# A new file gets the header.
sim --keys "$start @3 Esc" -- --record=fresh.csv > /dev/null
check_equal "a new record: the header, then the game" "$header
1,White,1,7199,0,0,0,esc,1970-01-01T00:00:01Z,0,0,0" "$(cat fresh.csv)"

# --- A FIFO. Without a reader: refused at once with 73 and one line.
mkfifo fifo
refused_fifo() {  # name command...
    local name=$1 output code
    shift
    output=$(KALVENDROME_HOST=none timeout 60 "$@" --record=fifo 2>&1 < /dev/null)
    code=$?
    check_equal "FIFO without a reader ($name): exit code" 73 "$code"
    check_equal "FIFO without a reader ($name): one line" \
        "$name: cannot write the record file 'fifo': a FIFO that no program reads" "$output"
}
refused_fifo kalvendrome "$clock"
refused_fifo kalvendrome-sim "$simulator" --keys @1 --
# With a reader that stops at the end of its input: it gets the whole game.
cat fifo > from_fifo &
reader_pid=$!
# Its open waits for a writer: only then does a reader count.
until [ "$(cat "/proc/$reader_pid/wchan" 2> /dev/null)" = wait_for_partner ]; do
    kill -0 "$reader_pid" 2> /dev/null || break
    sleep 0.01
done
sim --keys "$start @5 Space @9 Esc" -- --record=fifo > /dev/null
check_equal "FIFO with a reader: exit code" 2 "$?"
wait "$reader_pid"
reader_pid=
check_equal "FIFO with a reader: the game" "$header
1,White,3,7197,0,0,0,move,1970-01-01T00:00:01Z,0,0,0
1,Black,3,7197,0,0,0,esc,1970-01-01T00:00:01Z,0,0,0" "$(cat from_fifo)"

[ "$failures" -eq 0 ] && echo "all checks passed"
exit $((failures > 0))
