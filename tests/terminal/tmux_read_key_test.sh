#!/bin/bash
# The read key in the line rendition is answered at once: during play with
# the second the clocks' line showed when the key came, before the next
# one; in a pause while the pause lasts, and with the clocks paused.
. "$(dirname "$0")/tmux_support.sh" "$1"

last_line() { pane -N | sed 's/ *$//' | grep -v '^$' | tail -1; }
white_seconds() { sed -n 's/^Move 1\. White 00:00:\([0-9][0-9]\), running\..*/\1/p'; }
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
run_program --announce
wait_for '^PRESS A KEY$' 5 || fail "no title line"
answer_dialog 0 1 0 2 n n
keys Space
wait_for '^Move 1\. White, 1 minute$' 5 || fail "no turn line"

# The key goes right after the clocks' line changes, so it has most of a
# second before the next change; the pane is read and the key sent in one
# tmux command, so the line read is the one on show as the key came. A
# late answer names the next second every time; one that is at once does
# too only when the key itself comes late, past the change, so three
# tries.
reading='^Move 1\. White [0-9]* seconds, running\. Black not started\.$'
answered=no
for try in 1 2 3; do
    before=$(last_line | white_seconds)
    for _ in $(seq 150); do
        [ "$(last_line | white_seconds)" != "$before" ] && break
        sleep 0.01
    done
    readings=$(count_of "$reading")
    shown=$(tm capture-pane -t test -p -N \; send-keys -t test c | sed 's/ *$//' | grep -v '^$' | tail -1 | white_seconds)
    wait_more "$reading" "$readings" 3 || { fail "no reading of the clocks"; break; }
    said=$(all_lines | sed 's/ *$//' | grep -- "$reading" | tail -1 | sed 's/^Move 1\. White \([0-9]*\) seconds.*/\1/')
    echo "try $try: the line showed 00:00:$shown, the reading said $said seconds"
    [ "$said" = "$((10#$shown))" ] && { answered=yes; break; }
done
check_equal "the reading names the second on show at the key" yes "$answered"
check_equal "the read key ends no turn" 0 "$(count_of '^Black, ')"

keys P
wait_for '^Paused$' 5 || fail "no pause line: $(all_lines | tail -5)"
keys c
wait_for '^Move 1\. White 5[0-9] seconds, paused\. Black not started\.$' 3 ||
    fail "no reading in the pause: $(all_lines | tail -5)"
check_equal "the pause goes on" 0 "$(count_of '^Black, ')"
keys x
wait_for '^Black, 2 minutes$' 5 || fail "no line for Black's turn after the pause"
keys Escape
wait_for_end 5 || fail "no end after Esc"
check_equal "exit status after Esc" "rc=2" "$(all_lines | grep -m1 '^rc=' | sed 's/ *$//')"

finish
