#!/usr/bin/env bash
# --help and --version answer and exit 0 before any screen is looked for:
# run here with a front end forced that cannot start, which otherwise ends
# the clock with 69 before it draws anything.
# Usage: front_door_test.sh CLOCK SIMULATOR VERSION SOURCE_DIR [HALL_RECORDER]
set -uo pipefail
clock=${1:?usage: $0 CLOCK SIMULATOR VERSION SOURCE_DIR [HALL_RECORDER]}
simulator=${2:?}
version=${3:?}
source_dir=${4:?}
hall_recorder=${5:-}
status=0
check() {  # expected code, expected text, command...
    local code=$1 text=$2 got out
    shift 2
    out=$(KALVENDROME_HOST=none "$@" </dev/null 2>&1)
    got=$?
    if [ "$got" != "$code" ] || ! grep -qF -- "$text" <<<"$out"; then
        echo "FAIL: $* gave $got (wanted $code) and:"
        echo "$out"
        status=1
    fi
}
check 0 "kalvendrome $version" "$clock" --version
check 0 "KALVENDROME_HOST" "$clock" --help
check 0 "Exit codes" "$clock" --help
check 0 "kalvendrome-sim $version" "$simulator" --version
check 0 "usage: kalvendrome-sim" "$simulator" --help
# Options stand anywhere; an unknown one or a bad value is refused before
# a screen is looked for.
check 0 "Exit codes" "$clock" s --help
check 64 "unknown option --helpme" "$clock" --helpme
check 64 "--version takes no value" "$clock" s --version=2
check 64 "the program's unknown option --x" "$simulator" --keys '@1 Esc' -- s --x
# --announce's level is checked as the other values are.
check 64 "--announce=loud: not a level (brief, normal or full)" "$clock" --announce=loud
check 64 "the program's --announce=loud: not a level" "$simulator" --keys '@1 Esc' -- --announce=loud
# The timing options: listed with examples; a bad value is refused with
# 64, a record file that cannot be written with 73, before anything starts.
check 0 "--time-control=40/5400+30:1800+30" "$clock" --help
check 0 "--record=game.csv" "$clock" --help
check 0 "74   a line of the --record file could not be written" "$clock" --help
check 64 "--time-control=40/: not a time control" "$clock" --time-control=40/
check 64 "--penalty needs Word Game Mode" "$clock" --penalty=minute
check 64 "the program's --delay and --bronstein cannot both be given" "$simulator" --keys '@1 Esc' -- --delay=1 --bronstein=1
check 73 "cannot write the record file '/nonexistent/kalvendrome.csv'" "$clock" --record=/nonexistent/kalvendrome.csv
check 0 "Exit codes" "$clock" --help --record=/nonexistent/kalvendrome.csv
check 73 "kalvendrome-sim: cannot write the record file '/nonexistent/kalvendrome.csv'" "$simulator" --keys '@1 Esc' -- --record=/nonexistent/kalvendrome.csv
# Anything else reaches the program as before: here it finds no screen.
check 69 "KALVENDROME_HOST=none" "$clock" s
check 69 "KALVENDROME_HOST=none" "$clock" -x
check 69 "KALVENDROME_HOST=none" "$clock" -- --help
# The front ends' choices in the environment are refused as a bad option
# is: one line, 64, before anything starts; the forced front end's, even
# where it could not run.
refused() {  # expected line, variable=value...
    local line=$1 got out
    shift
    out=$(env KALVENDROME_HOST=none "$@" "$clock" s </dev/null 2>&1)
    got=$?
    if [ "$got" != 64 ] || [ "$out" != "kalvendrome: $line" ]; then
        echo "FAIL: $* gave $got (wanted 64) and:"
        echo "$out"
        status=1
    fi
}
refused "KALVENDROME_GRAPHICS=bogus: not a way of drawing (kitty, sixel, texts, symbols or lines)" \
    KALVENDROME_GRAPHICS=bogus
refused "KALVENDROME_HOST=foo: not a front end (window, terminal or none)" KALVENDROME_HOST=foo
refused "KALVENDROME_HOST=Window: not a front end (window, terminal or none)" KALVENDROME_HOST=Window
refused "KALVENDROME_HOST=$(printf '%037d' 0)...: not a front end (window, terminal or none)" \
    KALVENDROME_HOST="$(printf '%060d' 0)"
# A bad option is told first; an empty value is no choice.
check 64 "unknown option --x" env KALVENDROME_GRAPHICS=bogus "$clock" --x
check 69 "KALVENDROME_HOST=none" env KALVENDROME_GRAPHICS= "$clock" s
check 0 "Exit codes" env KALVENDROME_GRAPHICS=bogus "$clock" --help

# Every line of the help texts fits an 80-column terminal.
fits_80_columns() {  # name, command...
    local name=$1 long
    shift
    long=$("$@" | awk 'length > 80')
    [ -z "$long" ] || { echo "FAIL: $name has lines wider than 80 columns:"; echo "$long"; status=1; }
}
fits_80_columns "kalvendrome --help" "$clock" --help
fits_80_columns "kalvendrome-sim --help" "$simulator" --help
fits_80_columns "make help" make --no-print-directory -s -C "$source_dir" help
[ -z "$hall_recorder" ] || fits_80_columns "kalvendrome-hall --help" "$hall_recorder" --help
exit $status
