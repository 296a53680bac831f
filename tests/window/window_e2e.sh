#!/bin/bash
# The window front end end to end, under Xvfb, with xdotool as the keyboard
# and window pictures compared pixel for pixel with the simulator's.
#
# Usage: window_e2e.sh CASE BUILD_DIR FAILURE_DIR
#   CASE: keys | game | typing | report | endings | lost | scaled | headless | flag_fall | x_errors |
#         silent_speech | record | arbiter | session_bus
# Exits 77 (skipped) when Xvfb or the picture tools are missing.
set -u

case_name=$1
build_dir=$2
failure_dir=$3/$case_name

program=$build_dir/src/hosts/kalvendrome
simulator=$build_dir/src/hosts/sim/kalvendrome-sim
probe=$build_dir/tests/window/window_key_probe
close_helper=$build_dir/tests/window/window_close_helper
x_error_probe=$build_dir/tests/window/window_x_error_probe
stand_in=$build_dir/tests/window/window_ssip_stand_in
library_probe=$build_dir/tests/window/window_library_probe

. "$(dirname "$0")/../support/skip.sh"
for tool in Xvfb xdotool xwd convert-im6.q16 compare-im6.q16; do
    command -v "$tool" >/dev/null || skip_missing "$tool is not installed"
done
[ -x "$close_helper" ] || skip_missing "no X11 development files for the close helper"

# Under AddressSanitizer: leaks of the system libraries are not ours.
export LSAN_OPTIONS=suppressions=$(dirname "$0")/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}

work=$(mktemp -d)
failures=0
xvfb_pid=
program_pid=
stand_in_pid=
bus_pid=

cleanup() {
    [ -n "$program_pid" ] && kill -KILL "$program_pid" 2>/dev/null
    [ -n "$stand_in_pid" ] && kill "$stand_in_pid" 2>/dev/null
    [ -n "$bus_pid" ] && kill "$bus_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# A screen of 800x600 gives the window its first size at scale 1.
. "$(dirname "$0")/../support/xvfb.sh"

# Starts a program (the clock or the key probe) in its own window; sets
# program_pid and window. Sound goes to a file, so no sound device is
# needed and the run stays silent.
start_in_window() {
    # A script's background jobs ignore SIGINT; the program gets it back.
    # Its own session, so anything it left running would show.
    local audio=(SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/sound.raw")
    # With SOUND=probe, SDL looks for a real device (there may be none).
    [ "${SOUND:-}" = probe ] && audio=(-u SDL_AUDIODRIVER)
    env "${audio[@]}" KALVENDROME_HOST=window setsid env --default-signal=INT "$@" \
        >"$work/stdout" 2>"$work/stderr" &
    program_pid=$!
    find_clock_window
    [ -n "$window" ] || { fail "no window appeared"; cat "$work/stderr"; exit 1; }
}

keys() { xdotool key --window "$window" --delay 30 "$@"; }

# Waits for the program to end; sets exit_code and ended_after_ms (from
# the given start in ms).
wait_for_end() {
    local since=$1 limit_ms=${2:-3000}
    ended_after_ms=
    while kill -0 "$program_pid" 2>/dev/null; do
        if [ $(($(now_ms) - since)) -gt "$limit_ms" ]; then
            fail "the program still runs ${limit_ms} ms after it was told to end"
            kill -KILL "$program_pid"
            break
        fi
        # A process that has exited is a zombie until waited for.
        [ "$(ps -o stat= -p "$program_pid" 2>/dev/null | cut -c1)" = Z ] && break
        sleep 0.005
    done
    ended_after_ms=$(($(now_ms) - since))
    wait "$program_pid"
    exit_code=$?
    local left
    left=$(pgrep -s "$program_pid")
    [ -z "$left" ] || fail "the program left processes behind: $left"
    program_pid=
}

expect_no_noise() {
    if [ -s "$work/stderr" ]; then
        fail "the program wrote to standard error:"
        cat "$work/stderr"
    fi
}

# The simulator's pictures, from a script, into $work/sim.
simulate() {
    mkdir -p "$work/sim"
    "$simulator" --keys "$1" --shots "$work/sim" --limit 120 "${@:2}" >"$work/sim_stdout" 2>"$work/sim_stderr"
}

# Compares the window with any of the given simulator pictures. The text
# screen's cursor and blinking characters change 8 times a second, and the
# simulator draws them lit and without the cursor: so a burst of pictures
# is taken, about 45 ms apart, over two blink periods, and one must match.
expect_picture() {
    local name=$1
    shift
    local burst shot expected distortion best=
    for burst in 1 2 3; do
        local k
        for k in $(seq 10); do
            xwd -id "$window" -silent -nobdrs >"$work/$name.$k.xwd" 2>/dev/null
            sleep 0.045
        done
        for k in $(seq 10); do
            [ -s "$work/$name.$k.xwd" ] || continue
            convert-im6.q16 "xwd:$work/$name.$k.xwd" "png24:$work/$name.window.png"
            for expected in "$@"; do
                local size
                size=$(convert-im6.q16 "$expected" -format '%wx%h' info:)
                # The picture sits centred in the 640x480 window at scale 1.
                local offset_y=$(((480 - ${size#*x}) / 2))
                shot=$work/$name.png
                convert-im6.q16 "$work/$name.window.png" -crop "${size}+0+${offset_y}" +repage "png24:$shot"
                distortion=$(compare-im6.q16 -metric AE "$shot" "$expected" null: 2>&1)
                [ "$distortion" = 0 ] && return 0
                if [ -z "$best" ] || [ "${distortion%% *}" -lt "${best%% *}" ] 2>/dev/null; then
                    best="$distortion $expected"
                    cp "$shot" "$work/$name.closest.png"
                fi
            done
        done
    done
    mkdir -p "$failure_dir"
    cp "$work/$name.closest.png" "$failure_dir/$name.window.png" 2>/dev/null
    cp "${best#* }" "$failure_dir/$name.simulator.png" 2>/dev/null
    fail "picture '$name' differs from the simulator's in ${best%% *} pixels (both in $failure_dir)"
    return 1
}

# ---------------------------------------------------------------------------

# Key events against the codes the modelled PC receives.
case_keys() {
    start_in_window "$probe"
    # key sequence | codes, as xdotool names the keys
    local table="
        Return|13
        KP_Enter|13
        Escape|27
        BackSpace|8
        Tab|9
        shift+Tab|0 15
        ctrl+a|1
        ctrl+z|26
        p|112
        shift+p|80
        space|32
        3|51
        Up|0 72
        Down|0 80
        Left|0 75
        Right|0 77
        Home|0 71
        End|0 79
        Prior|0 73
        Next|0 81
        Insert|0 82
        Delete|0 83
        F1|0 59
        F10|0 68
        F11|0 133
        F12|0 134
        KP_Home|0 71
        KP_Delete|0 83
        alt+x|0 45
        alt+p|0 25
        eacute|130
        alt+Return|
    "
    local expected=() sequence codes
    while IFS='|' read -r sequence codes; do
        sequence=$(echo "$sequence" | tr -d ' ')
        [ -z "$sequence" ] && continue
        keys "$sequence"
        # shellcheck disable=SC2206
        expected+=($codes)
    done <<<"$table"

    # Alt+Enter gave nothing to the program; once more, back to a window.
    sleep 0.5
    keys alt+Return
    sleep 0.5

    # A held key repeats as the system's key repeat does (XTEST input, to
    # the focused window, so the X server repeats it).
    xdotool mousemove --window "$window" 100 100
    xdotool windowfocus "$window" 2>/dev/null
    sleep 0.1
    xdotool keydown Up
    sleep 1.2
    xdotool keyup Up
    sleep 0.3
    "$close_helper" "$window"
    wait_for_end "$(now_ms)"

    local received=()
    # shellcheck disable=SC2207
    received=($(tail -n +2 "$work/stdout"))
    local n=${#expected[@]}
    if [ "${received[*]:0:n}" != "${expected[*]}" ]; then
        fail "key codes differ"
        echo "  expected: ${expected[*]}"
        echo "  received: ${received[*]:0:n}"
    fi
    local repeats=("${received[@]:n}")
    local pairs=$((${#repeats[@]} / 2)) i
    [ "$pairs" -ge 5 ] || fail "a held Up gave $pairs codes, not a repeating key"
    for ((i = 0; i < ${#repeats[@]}; i += 2)); do
        [ "${repeats[i]} ${repeats[i + 1]:-}" = "0 72" ] || { fail "a repeat of Up gave '${repeats[*]}'"; break; }
    done
    [ "$exit_code" = 0 ] || fail "the probe ended with $exit_code"
    expect_no_noise
}

# A whole game: title, dialog, two turns, Esc; each moment's picture as
# the simulator draws it.
case_game() {
    # The simulator's moments. White's turn starts 2.7 s in (after the
    # click); the running clock's pictures are taken at several of its
    # seconds, since the real one's seconds fall where they fall.
    # Keys come a little after the shots, so each shot shows a screen the
    # window has had time to show too.
    local start='+1.5 shot:title.png +0.1 " " +0.4 "0\r5\r\r\rnn" +0.5 shot:prompt.png +0.1 " "'
    simulate "$start +0.3 shot:white_0.png +0.6 shot:white_1.png +1 shot:white_2.png +1 shot:white_3.png"
    local black_shots=() white_stop
    for white_stop in 0.3 0.9 1.9 2.9; do
        local name=black_${white_stop/./_}
        simulate "$start +$white_stop \" \" +0.15 shot:${name}_0.png +0.45 shot:${name}_1.png +1 shot:${name}_2.png"
        black_shots+=("$work/sim/${name}"_?.png)
    done

    start_in_window "$program"
    sleep 1.3
    expect_picture title "$work/sim/title.png"
    keys space
    sleep 0.3
    keys 0 Return 5 Return Return Return n n
    sleep 0.3
    expect_picture prompt "$work/sim/prompt.png"
    keys space
    sleep 0.4
    expect_picture white "$work/sim"/white_?.png
    sleep 0.5
    keys space
    sleep 0.4
    expect_picture black "${black_shots[@]}"
    local asked
    asked=$(now_ms)
    # (the window may be gone before xdotool sends the key's release)
    keys Escape 2>/dev/null
    wait_for_end "$asked"
    [ "$exit_code" = 2 ] || fail "Esc ended the game with $exit_code, not 2"
    expect_no_noise
    # The clicks went to the sound device: the recording is not silent.
    if [ ! -s "$work/sound.raw" ] || ! od -An -v -td2 "$work/sound.raw" | grep -qv '^[ 0]*$'; then
        fail "no sound was recorded"
    fi
}

# Typing in the dialog while its cursor blinks: the X server shows the
# blink phases by itself, and each key's echo must leave nothing of the
# cursor behind where it was, whichever phase the server showed then. The
# keys come a little over half a blink phase apart, so they meet both.
case_typing() {
    simulate '+1.5 " " +0.4 "1" +0.07 "2" +0.07 Enter +0.07 "3" +0.07 "4" +0.07 Enter +0.07 "5" +0.5 shot:typed.png +0.1 "6"'
    start_in_window "$program"
    sleep 1.3
    keys space
    sleep 0.4
    local key
    for key in 1 2 Return 3 4 Return 5; do
        keys "$key"
        sleep 0.07
    done
    sleep 0.3
    expect_picture typed "$work/sim/typed.png"
    "$close_helper" "$window"
    wait_for_end "$(now_ms)"
    expect_no_noise
}

# Word Game Mode in the window, to White's turn: a minute for White, two
# hours for Black, no options; the simulator's script of the same keys.
word_game_start='+1.5 " " +0.5 "0\r1\r\r\rnn" +0.5 " " +0.5'
start_word_game() {
    start_in_window "$program" s
    sleep 1.3
    keys space
    sleep 0.3
    keys 0 Return 1 Return Return Return n n
    sleep 0.3
    keys space
    sleep 0.4
}

# Word Game Mode's report: kept on the window's text screen until a key,
# and in the redirected standard output.
case_report() {
    simulate "$word_game_start"' Esc +0 shot:report.png' -- s
    start_word_game
    keys Escape
    sleep 0.5
    kill -0 "$program_pid" 2>/dev/null || fail "the window closed before the report was read"
    expect_picture report "$work/sim/report.png"
    local title
    title=$(xdotool getwindowname "$window")
    [ "$title" = "Kalvendrome - press a key to close" ] || fail "the window's title is '$title'"
    cmp -s "$work/stdout" "$work/sim_stdout" || fail "standard output differs from the simulator's"
    grep -q "Penalty points for Black = 0." "$work/stdout" || fail "the report is not in standard output"
    local asked
    asked=$(now_ms)
    keys space 2>/dev/null
    wait_for_end "$asked"
    [ "$exit_code" = 2 ] || fail "the report ended with $exit_code, not 2"
    expect_no_noise
}

# A signal in a game in Word Game Mode: the report first, in standard
# output as Esc at that moment would print it, then the signal's status.
case_signal_report() {
    simulate "$word_game_start Esc" -- s
    local ending asked
    for ending in TERM:143 INT:130 HUP:129; do
        start_word_game
        asked=$(now_ms)
        kill "-${ending%%:*}" "$program_pid"
        wait_for_end "$asked"
        [ "$exit_code" = "${ending##*:}" ] || fail "SIG${ending%%:*} ended with $exit_code, not ${ending##*:}"
        cmp -s "$work/stdout" "$work/sim_stdout" || fail "SIG${ending%%:*}: standard output differs from Esc's"
        grep -q "Penalty points for Black = 0." "$work/stdout" || fail "SIG${ending%%:*}: no report"
        expect_no_noise
    done
}

# The close button and the signals end the input: the program reads Esc
# from then on and ends through its own paths, a signal with its own status.
case_endings() {
    local how moment expected sound
    # how | moment | exit code | sound (probe: whatever device SDL finds)
    while IFS='|' read -r how moment expected sound; do
        how=$(echo "$how" | tr -d ' ')
        moment=$(echo "$moment" | tr -d ' ')
        expected=$(echo "$expected" | tr -d ' ')
        sound=$(echo "$sound" | tr -d ' ')
        [ -z "$how" ] && continue
        SOUND=$sound start_in_window "$program"
        sleep 0.5
        case $moment in
        title) ;;
        dialog) keys space && sleep 0.3 && keys 1 Return ;;
        play) keys space && sleep 0.3 && keys Return Return Return Return n n space && sleep 0.4 ;;
        pause) keys space && sleep 0.3 && keys Return Return Return Return n n space && sleep 0.4 && keys p && sleep 0.6 ;;
        esac
        sleep 0.2
        local asked
        asked=$(now_ms)
        case $how in
        close) "$close_helper" "$window" ;;
        *) kill "-$how" "$program_pid" ;;
        esac
        wait_for_end "$asked"
        echo "$how during the $moment: exit $exit_code after $ended_after_ms ms"
        [ "$exit_code" = "$expected" ] || fail "$how during the $moment ended with $exit_code, not $expected"
        expect_no_noise
    done <<<"
        close | title  | 2 | probe
        close | dialog | 2 | disk
        close | pause  | 2 | disk
        TERM  | play   | 143 | probe
        INT   | dialog | 130 | disk
        HUP   | play   | 129 | disk
    "

    # No display at all: one line saying why, code 69, nothing else.
    local output
    output=$(env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER KALVENDROME_HOST=window "$program" 2>&1 </dev/null)
    local code=$?
    [ "$code" = 69 ] || fail "without a display the code is $code, not 69"
    [ "$(printf '%s\n' "$output" | wc -l)" = 1 ] || fail "without a display it printed: $output"
    # A display that cannot be opened: the same, and no invisible window
    # on one of SDL's headless drivers instead.
    output=$(env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY=:4093 KALVENDROME_HOST=window timeout 10 \
        "$program" 2>&1 </dev/null)
    code=$?
    [ "$code" = 69 ] || fail "with a display that cannot be opened the code is $code, not 69"
    [ "$(printf '%s\n' "$output" | wc -l)" = 1 ] || fail "with a display that cannot be opened it printed: $output"
}

# The window lost from outside ends the input as the close button does:
# the X server ending, another client closing the program's connection
# (xkill) or destroying its window. No X error ends the program; it ends
# through its own paths, with Word Game Mode's report on standard output.
case_lost() {
    local how moment
    while IFS='|' read -r how moment; do
        how=$(echo "$how" | tr -d ' ')
        moment=$(echo "$moment" | tr -d ' ')
        [ -z "$how" ] && continue
        [ -n "$xvfb_pid" ] || start_xvfb
        start_in_window "$program" s
        sleep 0.5
        case $moment in
        title) ;;
        play) keys space && sleep 0.3 && keys 0 Return 1 Return Return Return n n space && sleep 0.4 ;;
        esac
        local asked
        asked=$(now_ms)
        case $how in
        server) kill "$xvfb_pid" && wait "$xvfb_pid" 2>/dev/null && xvfb_pid= ;;
        xkill) xdotool windowkill "$window" ;;
        destroy) "$close_helper" "$window" destroy ;;
        esac
        wait_for_end "$asked"
        echo "$how during the $moment: exit $exit_code after $ended_after_ms ms"
        [ "$exit_code" = 2 ] || fail "$how during the $moment ended with $exit_code, not 2"
        grep -q "^Penalty points for Black = 0\.$" "$work/stdout" ||
            fail "$how during the $moment: no report on standard output: $(cat "$work/stdout")"
        expect_no_noise
    done <<<"
        server  | title
        server  | play
        xkill   | title
        xkill   | play
        destroy | title
        destroy | play
    "
}

# Scaled pictures: on a 1600x1200 screen the window opens at scale 2;
# resized to 1400x1000 it stays at 2, centred, black around it. Whatever
# the environment asks for, no blur.
case_scaled() {
    simulate '+1.5 shot:title.png +1'
    convert-im6.q16 "$work/sim/title.png" -sample 200% "png24:$work/title_x2.png"
    SDL_RENDER_SCALE_QUALITY=linear start_in_window "$program"
    local geometry
    geometry=$(xdotool getwindowgeometry "$window" | sed -n 's/.*Geometry: //p')
    [ "$geometry" = 1280x960 ] || fail "the window opened at $geometry, not 1280x960 (scale 2)"
    sleep 1.3
    expect_region() {
        local name=$1 crop=$2
        xwd -id "$window" -silent -nobdrs | convert-im6.q16 xwd:- "png24:$work/$name.window.png"
        convert-im6.q16 "$work/$name.window.png" -crop "$crop" +repage "png24:$work/$name.png"
        local distortion
        distortion=$(compare-im6.q16 -metric AE "$work/$name.png" "$work/title_x2.png" null: 2>&1)
        if [ "$distortion" != 0 ]; then
            mkdir -p "$failure_dir"
            cp "$work/$name.window.png" "$failure_dir/$name.window.png"
            cp "$work/title_x2.png" "$failure_dir/$name.simulator.png"
            fail "picture '$name' differs from the simulator's at scale 2 in $distortion pixels"
        fi
    }
    expect_region opened 1280x960+0+0
    xdotool windowmove "$window" 0 0
    xdotool windowsize "$window" 1400 1000
    sleep 0.4
    expect_region resized 1280x960+60+20
    local border
    border=$(convert-im6.q16 "$work/resized.window.png" -fill black -draw 'rectangle 60,20 1339,979' \
        -format '%[fx:maxima.r+maxima.g+maxima.b]' info:)
    [ "$border" = 0 ] || fail "the border around the centred picture is not black"
    "$close_helper" "$window"
    wait_for_end "$(now_ms)"
    [ "$exit_code" = 2 ] || fail "closed during the title, the program ended with $exit_code"
    expect_no_noise
}

# No display server at all, with SDL's dummy video driver: SIGTERM ends
# the input, the program goes its own way to the end (through the dialog
# and the click before play, recorded by the disk audio driver) and ends
# with SIGTERM's status.
case_headless() {
    SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/sound.raw" KALVENDROME_HOST=window \
        env -u DISPLAY -u WAYLAND_DISPLAY "$program" >"$work/stdout" 2>"$work/stderr" &
    program_pid=$!
    sleep 0.7
    local asked
    asked=$(now_ms)
    kill -TERM "$program_pid"
    wait_for_end "$asked"
    echo "TERM with the dummy video driver: exit $exit_code after $ended_after_ms ms"
    [ "$exit_code" = 143 ] || fail "the program ended with $exit_code, not 143"
    expect_no_noise
    # Once input has ended the waits are cut short, so the start click on
    # the way out is not heard; the tones' timing is the audio tests' business.
}

# The flag-fall message (a minute's clock running out), then the close
# button: the key read there is Esc, and the program ends with code 1.
case_flag_fall() {
    start_in_window "$program"
    sleep 0.5
    keys space
    sleep 0.3
    keys 0 Return 1 Return Return Return n n space
    sleep 62
    kill -0 "$program_pid" 2>/dev/null || fail "the program ended without a key after the flag fall"
    local asked
    asked=$(now_ms)
    "$close_helper" "$window"
    wait_for_end "$asked"
    echo "close after the flag fall: exit $exit_code after $ended_after_ms ms"
    [ "$exit_code" = 1 ] || fail "the flag fall ended with $exit_code, not 1"
    expect_no_noise
}

# The record with the window: an ending signal or the close button in the
# normal clock writes the running turn, marked as it ended; lines that
# cannot be written are told on standard error, with 74.
case_record() {
    local how expected mark asked
    while read -r how expected mark; do
        [ -z "$how" ] && continue
        rm -f "$work/game.csv"
        start_in_window "$program" "--record=$work/game.csv"
        sleep 0.5
        keys space && sleep 0.3 && keys Return Return Return Return n n space && sleep 0.4 && keys space
        # White's line is written as the turn ends, before Black's begins.
        for _ in $(seq 200); do grep -q '^1,White' "$work/game.csv" 2>/dev/null && break; sleep 0.05; done
        asked=$(now_ms)
        case $how in
        close) "$close_helper" "$window" ;;
        *) kill "-$how" "$program_pid" ;;
        esac
        wait_for_end "$asked"
        [ "$exit_code" = "$expected" ] || fail "$how in Black's turn ended with $exit_code, not $expected"
        local ends
        ends=$(cut -d, -f2,8 "$work/game.csv" | tr '\n' ' ')
        [ "$ends" = "player,ended_by White,move Black,$mark " ] || fail "$how in Black's turn: the record ends $ends"
        expect_no_noise
    done <<<"
        TERM  143 signal
        close 2   input_ended
    "

    start_in_window "$program" --record=/dev/full
    sleep 0.5
    keys space && sleep 0.3 && keys Return Return Return Return n n space && sleep 0.4
    "$close_helper" "$window"
    wait_for_end "$(now_ms)"
    [ "$exit_code" = 74 ] || fail "a record on /dev/full ended with $exit_code, not 74"
    local notice="kalvendrome: 2 of the record's 2 lines could not be written to '/dev/full': No space left on device"
    [ "$(cat "$work/stderr")" = "$notice" ] || fail "a record on /dev/full: standard error has: $(cat "$work/stderr")"
}

# SDL's message to the closing window can reach the X server after the
# window is gone (rarely, on a busy machine): that must not end the program
# with an X error, while any other X error still does.
case_x_errors() {
    local mode expected
    while read -r mode expected; do
        [ -z "$mode" ] && continue
        SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/sound.raw" "$x_error_probe" $mode \
            >"$work/stdout" 2>"$work/stderr"
        local code=$?
        [ "$code" = "$expected" ] || { fail "the X error probe ($mode) ended with $code, not $expected"; cat "$work/stderr"; }
        case $mode in
        gone) expect_no_noise ;;
        other) grep -q "BadWindow" "$work/stderr" || fail "another X error was not reported: $(cat "$work/stderr")" ;;
        esac
    done <<<"
        gone  0
        other 1
    "
}

# A speech service that stops answering, as speech-dispatcher does where
# the sound cannot open, never holds the clock: the window draws, plays
# and ends at once after Esc or a signal, having said once on standard
# error that it cannot speak. The stand-in answers so many lines and then
# reads on in silence: 0 not even the connection's, 5 up to the title.
case_silent_speech() {
    "$library_probe" libspeechd.so.2 || skip_missing "libspeechd2 is not installed"
    simulate '+1.5 shot:title.png +1' -- --announce --time-control=30
    local answers ending expected asked
    while read -r answers ending expected; do
        [ -z "$answers" ] && continue
        rm -f "$work/speech.socket"
        "$stand_in" "$work/speech.socket" "$work/spoken" "$answers" &
        stand_in_pid=$!
        for _ in $(seq 100); do [ -S "$work/speech.socket" ] && break; sleep 0.05; done
        start_in_window SPEECHD_ADDRESS="unix_socket:$work/speech.socket" "$program" --announce --time-control=30
        sleep 1.3
        expect_picture "title_$answers" "$work/sim/title.png"
        # Given up within a second; awaited far longer, to catch a hang alone.
        for _ in $(seq 100); do [ -s "$work/stderr" ] && break; sleep 0.1; done
        keys space n n space
        sleep 0.5
        asked=$(now_ms)
        case $ending in
        Escape) keys Escape 2>/dev/null ;;
        *) kill "-$ending" "$program_pid" ;;
        esac
        wait_for_end "$asked" 5000
        # xdotool, its window gone at the press, may leave Esc down (and
        # repeating) for the next window.
        xdotool keyup Escape 2>/dev/null
        echo "$ending, $answers answers: exit $exit_code after $ended_after_ms ms"
        [ "$exit_code" = "$expected" ] || fail "$ending with $answers answers ended with $exit_code, not $expected"
        [ "$(wc -l <"$work/stderr")" = 1 ] && grep -q '^kalvendrome: cannot speak the announcements: ' "$work/stderr" ||
            fail "$answers answers: not one line on standard error: $(cat "$work/stderr")"
        kill "$stand_in_pid" && wait "$stand_in_pid" 2>/dev/null
        stand_in_pid=
    done <<<"
        0 Escape 2
        0 TERM   143
        5 Escape 2
        5 HUP    129
    "
}

# The arbiter's keys: F9 stops both clocks, the stop shows as the
# simulator shows it, Up adds a minute to the chosen clock, F9 again lets
# it run on from there; the record has a line for each, and counts nothing
# of the time the clocks stood.
case_arbiter() {
    # White's clock runs from 2.6 s; the window's F9 comes some second of
    # it, so the stop is simulated at several.
    local start='+1.5 " " +0.4 "0\r5\r\r\rnn" +0.6 " "' stopped_shots=() wait
    for wait in 0.3 1.3 2.3 3.3; do
        simulate "$start +$wait F9 +0.3 shot:stopped_${wait/./_}.png +1 shot:later.png" -- --arbiter
        stopped_shots+=("$work/sim/stopped_${wait/./_}.png")
    done
    local record=$work/game.csv
    # The record's field of the line whose ended_by is the word.
    field_of() { awk -F, -v word="$1" -v field="$2" '$8 == word { print $field; exit }' "$record"; }
    wait_line() {
        for _ in $(seq 100); do [ -n "$(field_of "$1" 8)" ] && return 0; sleep 0.05; done
        fail "no $1 line in the record: $(cat "$record")"
        return 1
    }
    start_in_window "$program" --arbiter "--record=$record"
    sleep 1.3
    keys space
    sleep 0.3
    keys 0 Return 5 Return Return Return n n
    sleep 0.3
    keys space
    sleep 0.5
    keys F9
    wait_line stop
    sleep 0.3
    expect_picture stopped "${stopped_shots[@]}"
    # A second boundary goes by while the clocks stand.
    sleep 1
    keys Up
    wait_line correction
    keys F9
    wait_line resume
    local asked
    asked=$(now_ms)
    keys Escape 2>/dev/null
    wait_for_end "$asked"
    [ "$exit_code" = 2 ] || fail "Esc ended the game with $exit_code, not 2"
    local lines
    lines=$(tail -n +2 "$record" | cut -d, -f8 | tr '\n' ' ')
    [ "$lines" = "stop correction resume esc " ] || fail "the record's lines end as: $lines"
    local stood
    stood=$(field_of stop 4)
    [ "$(field_of correction 4) $(field_of correction 6)" = "$((stood + 60)) 60" ] ||
        fail "Up did not add a minute: $(cat "$record")"
    [ "$(field_of resume 4)" = "$((stood + 60))" ] || fail "the clock counted while it stood: $(cat "$record")"
    expect_no_noise
}

# SDL asks for the session bus as the window opens. Where none runs, none
# is started for the clock: libdbus would have dbus-launch (dbus-x11)
# start one for the display, and it would outlive the clock. A bus in the
# user's runtime folder, named in no variable, is still the clock's.
case_session_bus() {
    local ran=no
    unset DBUS_SESSION_BUS_ADDRESS XDG_RUNTIME_DIR
    if [ -x /usr/bin/dbus-launch ]; then
        ran=yes
        start_in_window "$program"
        "$close_helper" "$window"
        wait_for_end "$(now_ms)" 5000
        [ "$exit_code" = 2 ] || fail "with no session bus the close button ended with $exit_code, not 2"
        expect_no_noise
    else
        skip_part_missing "no dbus-launch (dbus-x11): nothing would start a bus where none runs"
    fi

    if command -v dbus-daemon >/dev/null && command -v dbus-send >/dev/null; then
        ran=yes
        mkdir -m 700 "$work/run"
        local bus=unix:path=$work/run/bus
        dbus-daemon --session --nofork --nopidfile --address="$bus" 2>"$work/bus.log" &
        bus_pid=$!
        for _ in $(seq 100); do [ -S "$work/run/bus" ] && break; sleep 0.05; done
        XDG_RUNTIME_DIR=$work/run start_in_window "$program"
        local name owner connected=no
        for name in $(dbus-send --bus="$bus" --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
            org.freedesktop.DBus.ListNames | sed -n 's/^ *string "\(:[^"]*\)"$/\1/p'); do
            owner=$(dbus-send --bus="$bus" --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
                org.freedesktop.DBus.GetConnectionUnixProcessID "string:$name" 2>/dev/null | sed -n 's/^ *uint32 //p')
            [ "$owner" = "$program_pid" ] && connected=yes
        done
        [ $connected = yes ] || fail "the window did not use the session bus in its runtime folder"
        "$close_helper" "$window"
        wait_for_end "$(now_ms)" 5000
        expect_no_noise
        kill "$bus_pid" && wait "$bus_pid" 2>/dev/null
        bus_pid=
    else
        skip_part_missing "no dbus-daemon (with dbus-x11): the bus in the runtime folder is not tried"
    fi
    [ $ran = yes ] || skip_missing "neither dbus-launch nor dbus-daemon is installed"
}

case $case_name in
scaled) start_xvfb 1600x1200 ;;
headless) ;;
*) start_xvfb ;;
esac
"case_$case_name"
if [ "$failures" -gt 0 ]; then
    echo "$case_name: $failures failure(s)"
    exit 1
fi
echo "$case_name: passed"
