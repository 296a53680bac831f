#!/bin/bash
# What a pane receives from the line rendition over a whole game: only new
# lines, never a line written over (no carriage return but before a line
# feed, no erasing, no cursor moved up), none longer than the pane, and
# the words wrapped at blanks so that no number is split. In 80 columns a
# game to the flag; in 40 a game to the flag and one in Word Game Mode to
# its report.
. "$(dirname "$0")/tmux_support.sh" "$1"

# The program alone between two marker lines, whatever the shell writes
# around it.
run_marked() {  # arguments...
    cat > "$work/marked.sh" << SCRIPT
printf 'program-begins\n'
KALVENDROME_HOST=terminal KALVENDROME_MUTE=1 "$program" $*
echo rc=\$?
SCRIPT
    : > "$work/bytes"
    tm pipe-pane -t test -o "cat >> $work/bytes"
    type_line "bash $work/marked.sh"
}

# What the program wrote, once it has ended.
program_bytes() {
    tm pipe-pane -t test
    sed -n '/program-begins/,/^rc=/p' "$work/bytes" | sed '1d;$d'
}

check_bytes() {  # label columns
    local bytes=$work/program before=$failures long
    program_bytes > "$bytes"
    [ -s "$bytes" ] || { fail "$1: nothing captured"; return; }
    LC_ALL=C grep -n $'\r.' "$bytes" | head -3 | grep . && fail "$1: a carriage return that writes a line over"
    LC_ALL=C grep -n $'\x1b\\[[0-9;]*[ABJK]' "$bytes" | head -3 | grep . && fail "$1: a line erased or the cursor moved up"
    long=$(sed $'s/\x1b\\[[0-9;?]*[a-zA-Z]//g; s/\x1b[>=]//g; s/\r$//' "$bytes" | awk -v most="$2" 'length($0) > most')
    [ -z "$long" ] || fail "$1: lines longer than $2 columns: $long"
    [ "$failures" = "$before" ] && echo "ok: $1: $(wc -l < "$bytes") lines, none written over, none longer than $2"
}

# The pane's lines joined again: a word split across two lines shows.
joined_lines() { all_lines | sed 's/ *$//' | tr '\n' ' '; }

flag_game() {  # columns
    start_pane "$1" 24
    run_marked --announce --time-control=8
    wait_for '^PRESS A KEY$' 5 || fail "$1: no title line"
    keys Enter
    wait_for 'Enable flashing clock ticks?' 5 || fail "$1: no dialog"
    keys -l nn
    wait_for 'PRESS A KEY TO BEGIN' 5 || fail "$1: no start prompt"
    keys Space
    wait_for '^White, 5$' 10 || fail "$1: no count of 5: $(all_lines | tail -5)"
    keys c
    wait_for '^White out of time\. PRESS A KEY$' 10 || fail "$1: no flag fall: $(all_lines | tail -5)"
    keys x
    wait_for_end 5 || fail "$1: no end after the flag fall"
    check_bytes "a game to the flag in $1 columns" "$1"
    for words in 'Move 1. White 8 seconds, running. Black not started. C reads both clocks' \
        'White, 1' 'Move 1. White 0 seconds, out of time. Black not started.'; do
        joined_lines | grep -qF -- "$words" || fail "$1: \"$words\" is not said whole: $(all_lines)"
    done
}

flag_game 80
flag_game 40

# Word Game Mode's report in 40 columns: White runs 8 seconds into
# overtime, so a penalty point, then Esc.
start_pane 40 24
run_marked --announce --time-control=2 s
wait_for '^PRESS A KEY$' 5 || fail "no title line"
keys Enter
wait_for 'Enable flashing clock ticks?' 5 || fail "no dialog"
keys -l nn
wait_for 'PRESS A KEY TO BEGIN' 5 || fail "no start prompt"
keys Space
wait_for '^White in overtime$' 10 || fail "no overtime: $(all_lines | tail -5)"
sleep 7
keys Escape
wait_for_end 5 || fail "no end after Esc"
check_bytes "Word Game Mode's report in 40 columns" 40
joined_lines | grep -qE 'Penalty points for White = [1-9]\. Black has 0 minutes and 0 seconds of overtime\. Penalty points for Black = 0\.' ||
    fail "the report is not said whole: $(all_lines)"

finish
