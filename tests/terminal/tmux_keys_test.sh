#!/bin/bash
# Keys through tmux into the program, read back from the setup dialog: an
# extended key at the flashing question answers it with its 0 (echoed as a
# blank) and the warning question with its scan code, which is echoed as
# that code page 437 character. So the echo shows the code each key gave.
. "$(dirname "$0")/tmux_support.sh" "$1"
export LC_ALL=C.UTF-8

# Sets answer to the flashing and the warning questions' echoes, after the
# flashing question got the keys (tmux key names, or -H with bytes, or
# pause).
# Not run in a subshell: start_pane counts its servers.
warning_answer_after() {  # send-keys arguments...
    answer="(no answer)"
    start_pane 80 25
    run_program
    wait_state '#{alternate_on}' 1 5 || { fail "no title screen"; return; }
    keys Enter
    wait_for 'WHITE hours:' 5 || { fail "no dialog"; return; }
    keys Enter Enter Enter Enter
    wait_for 'Enable flashing clock ticks?' 5 || { fail "no flashing question"; return; }
    # "pause" between keys lets a quarter of a second pass.
    local group=()
    for argument in "$@" pause; do
        if [ "$argument" = pause ]; then
            [ ${#group[@]} -gt 0 ] && keys "${group[@]}"
            group=()
            sleep 0.25
        else
            group+=("$argument")
        fi
    done
    wait_for 'PRESS A KEY TO BEGIN' 2 || return
    local flashing warning
    flashing=$(all_lines | grep -m1 'Enable flashing clock ticks?')
    warning=$(all_lines | grep -m1 'Enable time warning?')
    flashing=${flashing#*Enable flashing clock ticks? }
    warning=${warning#*Enable time warning? }
    answer="${flashing:0:1}${warning:0:1}"
    keys C-c
    wait_for_end 5
}

check_key() {  # label expected send-keys arguments...
    local label=$1 expected=$2
    shift 2
    warning_answer_after "$@"
    check_equal "$label" " $expected" "$answer"
}

check_key "Up" H Up
check_key "Down" P Down
check_key "Left" K Left
check_key "Right" M Right
check_key "Home" G Home
check_key "End" O End
check_key "PgUp" I PPage
check_key "PgDn" Q NPage
check_key "Ins" R IC
check_key "Del" S DC
check_key "F1" ';' F1
check_key "F2" '<' F2
check_key "F5" '?' F5
check_key "F10" D F10
check_key "F11" 'à' F11
check_key "F12" 'å' F12
check_key "Alt+x" '-' M-x
check_key "application cursor Up" H -H 1b 4f 41
check_key "Ctrl+Up" 'ì' -H 1b 5b 31 3b 35 41
check_key "Ctrl+Down, as in the window" 'æ' -H 1b 5b 31 3b 35 42
check_key "Linux console F1" ';' -H 1b 5b 5b 41
check_key "rxvt Home" G -H 1b 5b 37 7e
check_key "F12 sent in two parts" 'å' -H 1b 5b \; send-keys -t test -H 32 34 7e
# A lone Esc is one key (its code 27 echoes as a blank): the next key is
# the warning question's answer.
warning_answer_after Escape
check_equal "lone Esc waits for the next key" "(no answer)" "$answer"
warning_answer_after Escape pause n
check_equal "lone Esc, then n" " n" "$answer"
# Esc and a letter at once are Alt with the letter (scan code 49 is "1").
warning_answer_after Escape n
check_equal "Esc and n at once: Alt+n" " 1" "$answer"

finish
