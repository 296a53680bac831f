#!/bin/bash
# What the terminal shows does not depend on its own colours: the dialog's
# cells and the picture's carry their own backgrounds. Texts of one role
# (the two labels, the two times) are drawn at one size, at every size
# and after a resize.
. "$(dirname "$0")/tmux_support.sh" "$1"
reader=${2:?the pane reader}
[ -x "$reader" ] || { echo "no pane reader at $reader"; exit 1; }

papers() { pane -e -N | "$reader" --papers; }

# The dialog: every cell of its rows on the text screen's black, from the
# screen's first row to the start prompt's.
start_pane 80 25
run_program s
wait_state '#{alternate_on}' 1 5 || fail "no title screen"
answer_dialog 1 0 1 0 n n
prompt_row=$(pane | grep -n 'PRESS A KEY TO BEGIN' | cut -d: -f1)
check_equal "dialog: rows 1 to $prompt_row black in all 80 columns" \
    "$(for _ in $(seq "$prompt_row"); do printf '%080d\n' 0; done)" "$(papers | head -n "$prompt_row")"
check_equal "dialog: the rows below are the terminal's" "" "$(papers | sed -n "$((prompt_row + 1)),\$p" | tr -d '\n')"
keys Space
wait_state '#{alternate_on}' 1 5 || fail "play did not start"
wait_for_picture 5 || fail "no picture of play"
check_equal "play: no cell in the terminal's own background" "" "$(papers | tr -d '0-9a-f\n')"
keys Escape
wait_for_end 5 || fail "no end"

# The reader's block texts of COLOUR: "TEXT ROWS" a line, and the columns
# too for a time (the labels' letters differ in width). A time's digits
# are #: which second each clock stopped at is not what is compared (a
# busy machine may let one run a second longer), only the size.
block_sizes() {
    pane -e -N | "$reader" |
        awk -v colour="$1" '$1 == "block" && $6 == colour {
            text = $7
            if (text ~ /^[0-9]/) gsub(/[0-9]/, "#", text)
            print text, $5, ($7 ~ /^[0-9]/ ? $4 : "")
        }'
}

# White's label and time (9) and Black's (8) are the same size.
check_same_sizes() {  # label
    local tries=40 white black
    while [ $tries -gt 0 ]; do
        white=$(block_sizes 9)
        black=$(block_sizes 8)
        [ "$(echo "$white" | wc -l)" = 2 ] && [ "$white" = "${black/Black/White}" ] && break
        sleep 0.1
        tries=$((tries - 1))
    done
    check_equal "$1: White's and Black's block texts alike" "$white" "${black/Black/White}"
}

for size in 80x24 120x40 160x48; do
    start_pane "${size%x*}" "${size#*x}"
    start_game s
    keys p
    keys Space p
    check_same_sizes "$size"
    if [ "$size" = 160x48 ]; then
        tm resize-window -t test -x 120 -y 40
        sleep 0.5
        check_same_sizes "160x48 resized to 120x40"
    fi
    # Esc answers the pause first, then ends the game.
    keys Escape
    keys Escape
    wait_for_end 5 || fail "$size: no end"
done

finish
