#!/bin/bash
# What the screen says, read back from the pane at 80x24 and 160x48, where
# block symbols cannot show the picture's texts: each text in its colour
# and at its place, the large ones in block letters. The times cover every
# digit in each place of the hours and minutes on both sides, and every
# digit of the seconds while each side's clock runs. (Tens of seconds show
# 0, 5 and 4 here; 1 to 3 would take a minute of play and are the same
# glyphs at the same place.)
. "$(dirname "$0")/tmux_support.sh" "$1"
reader=${2:?the pane reader}
[ -x "$reader" ] || { echo "no pane reader at $reader"; exit 1; }

texts() { pane -e -N | "$reader"; }

# The reader's lines for TEXT in COLOUR drawn as KIND (block, plain, any)
# at PLACE (words of: left right centre top bottom).
matching() {  # kind colour place text
    texts | awk -v kind="$1" -v colour="$2" -v place="$3" -v want="$4" -v columns="$columns" -v rows="$rows" '
    {
        text = $0
        for (field = 1; field <= 6; ++field) sub(/^[^ ]+ /, "", text)
        if (text != want || $6 != colour || (kind != "any" && $1 != kind)) next
        row = $2; column = $3; width = $4; height = $5
        ok = 1
        if (place ~ /left/ && !(column <= columns / 4 && column + width <= columns / 2)) ok = 0
        if (place ~ /right/ && !(column >= columns / 2 && column + width >= columns * 3 / 4)) ok = 0
        if (place ~ /centre/ && !(column < columns / 2 && column + width > columns / 2)) ok = 0
        if (place ~ /top/ && !(row < rows / 4)) ok = 0
        if (place ~ /bottom/ && !(row + height > rows * 3 / 4)) ok = 0
        if (ok) print
    }'
}

expect_text() {  # kind colour place text
    local tries=60
    while [ $tries -gt 0 ]; do
        [ -n "$(matching "$@")" ] && { echo "ok: ${columns}x$rows: \"$4\" ($1, colour $2, $3)"; return 0; }
        sleep 0.1
        tries=$((tries - 1))
    done
    fail "${columns}x$rows: no \"$4\" ($1, colour $2, $3); the pane reads:"
    texts | sed 's/^/    /'
    return 1
}

# Watches a running clock until its seconds have shown every last digit.
expect_all_second_digits() {  # colour place prefix
    local seen="" tries=100 line
    while [ $tries -gt 0 ] && [ ${#seen} -lt 10 ]; do
        while read -r line; do
            digit=${line: -1}
            [[ $seen == *"$digit"* ]] || seen+=$digit
        done < <(texts | awk -v c="$1" '$1 == "block" && $6 == c { print $7 }' | grep "^$3")
        sleep 0.2
        tries=$((tries - 1))
    done
    check_equal "${columns}x$rows: last digits of $3.. in colour $1" 10 ${#seen}
}

# One game: the title, a dialog giving White and Black their times, and a
# pause at once in each one's first turn, which holds the clocks at their
# starting times. With sweep, each clock then runs until its seconds have
# shown every digit.
play() {  # white_time black_time [sweep]
    local white=$1 black=$2
    start_pane "$columns" "$rows"
    run_program s
    wait_state '#{alternate_on}' 1 5 || fail "no title screen"
    if [ -n "${3:-}" ]; then
        expect_text block 12 "top centre" "Kalvendrome"
        expect_text any 1 centre "by"
        expect_text any 1 centre "the Kalvendrome authors"
        expect_text any 6 centre "Project home, licence and help: see the README"
        expect_text any 4 "bottom centre" "PRESS A KEY"
    fi
    answer_dialog "${white%%:*}" "${white##*:}" "${black%%:*}" "${black##*:}" n n
    # A key waiting when a turn starts ends it before its first second.
    keys Space p
    expect_text block 9 left "White"
    expect_text block 9 left "$white:00"
    expect_text any 13 "" "***paused***"
    keys Space p
    expect_text block 8 right "Black"
    expect_text block 8 right "$black:00"
    expect_text block 9 left "$white:00"
    if [ -n "${3:-}" ]; then
        expect_text any 5 "top centre" "Word Game Mode"
        expect_text any 2 "bottom centre" "001"
        keys Space
        expect_text any 2 "bottom centre" "002"
        expect_all_second_digits 9 "${white%%:*}:"
        keys Space
        expect_all_second_digits 8 "${black%%:*}:"
    else
        keys Escape
    fi
    keys Escape
    wait_for_end 5 || fail "${columns}x$rows: no end"
}

for size in 80x24 160x48; do
    columns=${size%x*}
    rows=${size#*x}
    # Each place of hours and minutes gets every digit: 0 to 9 first, 1 to
    # 9 and then 0 second.
    play 01:01 12:12 sweep
    play 23:23 34:34
    play 45:45 56:56
    play 67:67 78:78
    play 89:89 90:90
done

finish
