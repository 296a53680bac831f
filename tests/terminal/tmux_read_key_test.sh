#!/bin/bash
# The read key in the line rendition is answered at once: during play with
# the second on show when the key came, before the next one; in a pause
# while the pause lasts, and with the clocks paused.
. "$(dirname "$0")/tmux_support.sh" "$1"

# The last lines written.
recent() { all_lines | grep -v '^ *$' | tail -5; }
# The number of lines (history included) that match.
count_of() { all_lines | sed 's/ *$//' | grep -c -- "$1"; }
# Waits until more than COUNT lines match.
wait_more() {  # pattern count seconds
    local tries=$((${3:-5} * 20))
    while [ $tries -gt 0 ]; do
        [ "$(count_of "$1")" -gt "$2" ] && return 0
        sleep 0.05
        tries=$((tries - 1))
    done
    return 1
}

start_pane 80 24
run_program --announce --time-control=10
wait_for '^PRESS A KEY$' 5 || fail "no title line"
keys Enter
wait_for 'Enable flashing clock ticks?' 5 || fail "no dialog"
keys -l nn
wait_for 'PRESS A KEY TO BEGIN' 5 || fail "no start prompt"
keys Space
wait_for '^Move 1\. White 10 seconds, running\.' 5 || fail "no turn line"

# The last five seconds each come as a line of their own. The key goes
# right after a count shows, with most of a second before the next. The
# reading must be the next line and name the count: a late one comes
# after the next count. A key that itself comes late, past the next count,
# is answered so too; so the key is tried at three counts.
reading='^Move 1\. White [0-9]* seconds\{0,1\}, running\. Black not started\.$'
answered=no
for count in 5 4 3; do
    wait_for "^White, $count\$" 10 || { fail "no count of $count: $(recent)"; break; }
    readings=$(count_of "$reading")
    tm send-keys -t test c
    wait_for "^White, $((count - 1))\$" 3 || { fail "no count of $((count - 1)): $(recent)"; break; }
    wait_more "$reading" "$readings" 3 || { fail "no reading of the clocks"; break; }
    heard=$(all_lines | sed 's/ *$//' | grep -v '^$' | grep -A1 -x "White, $count" | tail -1)
    echo "at $count: $heard"
    [ "$heard" = "Move 1. White $count seconds, running. Black not started." ] && { answered=yes; break; }
done
check_equal "the reading names the second on show at the key" yes "$answered"
check_equal "the read key ends no turn" 0 "$(count_of 'Black [^.]*, running')"
wait_for '^White out of time\. PRESS A KEY$' 10 || fail "no flag fall: $(recent)"
keys x
wait_for_end 5 || fail "no end after the flag fall"
all_lines | grep -B1 '^rc=' | head -1 | grep -q '^Move 1\. White 0 seconds, out of time\. Black not started\.' ||
    fail "no clocks' line after the flag fall: $(recent)"

start_pane 80 24
run_program --announce
wait_for '^PRESS A KEY$' 5 || fail "no title line"
answer_dialog 0 1 0 2 n n
keys Space
wait_for '^Move 1\. White 1 minute, running\.' 5 || fail "no turn line"
keys P
wait_for '^Paused$' 5 || fail "no pause line: $(recent)"
keys c
wait_for '^Move 1\. White [0-9a-z ]*, paused\. Black not started\.$' 3 ||
    fail "no reading in the pause: $(recent)"
check_equal "the pause goes on" 0 "$(count_of 'Black [^.]*, running')"
keys x
wait_for '^Move 1\. White [0-9a-z ]*\. Black 2 minutes, running\.$' 5 ||
    fail "no line for Black's turn after the pause: $(recent)"
keys Escape
wait_for_end 5 || fail "no end after Esc"
check_equal "exit status after Esc" "rc=2" "$(all_lines | grep -m1 '^rc=' | sed 's/ *$//')"

finish
