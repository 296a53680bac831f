#!/bin/bash
# Faults a player meets in a terminal, each with the exit status, the
# terminal's state and the output it must leave:
#   resize in the dialog   2, restored, the report whole below the shell's lines
#   SIGCONT at the end     2, restored (never raw again), each time
#   keys while stopped     (dialog goes on), the keys typed are not lost
#   huge pixel size        143 on SIGTERM, no abort, memory bounded
#   nobody reading         143 at once on SIGTERM, not held by the write
#   a paste of 10 kB       2 soon after Esc: the PC's 15 keys, not 10,000
. "$(dirname "$0")/tmux_support.sh" "$1"
pty_run=${3:?the pty runner}

expect_end() {  # label status
    if ! wait_for_end 5; then
        fail "$1: the program did not end"
        return
    fi
    check_equal "$1: exit status" "rc=$2" "$(all_lines | grep -m1 '^rc=' | sed 's/ *$//')"
    check_terminal_restored "$1"
}

# A pane shrunk to one row and grown back while the dialog asks, below
# lines of the shell: the dialog is drawn again in place, and the report
# stands below the shell's lines.
start_pane 80 25
type_line "seq 1 30"
run_program s
wait_state '#{alternate_on}' 1 5 || fail "no title screen"
keys Enter
wait_for 'WHITE hours:' 5 || fail "no dialog"
tm resize-window -t test -x 80 -y 1
sleep 0.5
tm resize-window -t test -x 80 -y 25
sleep 0.5
for answer in 1 0 1 0; do keys -l $answer; keys Enter; done
keys -l nn
wait_for 'PRESS A KEY TO BEGIN' 5 || fail "resize: no start prompt"
keys Space
wait_state '#{alternate_on}' 1 5 || fail "resize: play did not start"
keys Escape
expect_end "resize in the dialog" 2
prompt_line=$(line_of '^30 *$')
report_line=$(line_of '^White has 0 minute(s) and 0 second(s) of overtime. *$')
[ -n "$prompt_line" ] || fail "resize: the shell's lines are not there"
[ -n "$report_line" ] && [ "$report_line" -gt "${prompt_line:-0}" ] || fail "resize: the report is not whole below the shell's lines"
# The report's lines, each whole from column 1, one after the other.
offset=1
for line in 'Penalty points for White = 0.' '' 'Black has 0 minute(s) and 0 second(s) of overtime.' \
    'Penalty points for Black = 0.'; do
    check_equal "resize: report line $((offset + 1))" "$line" \
        "$(all_lines | sed -n "$((${report_line:-0} + offset))p" | sed 's/ *$//')"
    offset=$((offset + 1))
done

# Continues arriving all through the program's end.
for attempt in 1 2 3 4 5 6; do
    start_pane 80 25
    start_game
    pid=$(program_pid)
    (while kill -CONT "$pid" 2> /dev/null; do :; done) &
    storm=$!
    keys Escape
    expect_end "SIGCONT storm at the end, run $attempt" 2
    kill "$storm" 2> /dev/null
    wait "$storm" 2> /dev/null
done

# Keys typed while the program is stopped are read once it continues.
start_pane 80 25
run_program
wait_state '#{alternate_on}' 1 5 || fail "no title screen"
keys Enter
wait_for 'WHITE hours:' 5 || fail "no dialog"
pid=$(program_pid)
kill -STOP "$pid"
keys -l 12
sleep 0.3
kill -CONT "$pid"
wait_for 'WHITE hours: 12' 5 || fail "keys typed while stopped were lost"
keys C-c
expect_end "keys while stopped" 130

# A paste plays the turns of the keys the queue keeps (an Esc while it is
# full is dropped as on the PC, so the player presses it again), then an
# Esc ends the game.
start_pane 80 25
start_game
pasted=$(date +%s)
keys -l "$(head -c 10000 /dev/zero | tr '\0' x)"
for _ in $(seq 30); do
    keys Escape
    wait_for_end 1 && break
done
waited=$(($(date +%s) - pasted))
expect_end "a paste of 10 kB" 2
if [ "$waited" -le 12 ]; then echo "ok: a paste of 10 kB: ended $waited s after it"; else fail "a paste of 10 kB: Esc took $waited s"; fi

# Terminals of our own: one that says its cells are 65535x65535 pixels,
# one of 16000x9000 pixels, and one that nobody reads.
check_ending() {  # label expected runner arguments...
    local label=$1 expected=$2
    shift 2
    local result
    result=$("$pty_run" "$@" -- "$program")
    if [[ $result == "ended signal 15 after "* ]] && [ "$(echo "$result" | awk '{ print $5 }')" -lt 1000 ]; then
        echo "ok: $label: $result"
        local peak
        peak=$(echo "$result" | awk '{ print $8 }')
        # Under the sanitizers memory counts their shadow bytes too.
        [ -n "${ASAN_OPTIONS:-}" ] && expected=$((expected * 3))
        [ "$peak" -le "$expected" ] || fail "$label: $peak kB at the peak, more than $expected"
    else
        fail "$label: expected an end by SIGTERM within a second, got: $result"
    fi
}
KALVENDROME_GRAPHICS=sixel check_ending "huge pixel size" 100000 --pixels 65535x65535 --term-after 1.5
KALVENDROME_GRAPHICS=sixel check_ending "16000x9000 pixels" 100000 --size 1000x500 --pixels 16000x9000 \
    --term-after 2
check_ending "nobody reading" 100000 --size 160x48 --stall --term-after 1.5

finish
