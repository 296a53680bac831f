# Shared by the tmux scripts: a private tmux server with one pane running a
# shell, and helpers to type into it and read it back.
# Usage: . tmux_support.sh PROGRAM  (then start_pane COLUMNS ROWS)

program=${1:?the kalvendrome executable}
. "$(dirname "$0")/../support/skip.sh"
command -v tmux > /dev/null || skip_missing "tmux is not installed"
[ -x "$program" ] || { echo "no program at $program"; exit 1; }

work=$(mktemp -d)
servers=0
socket="kalvendrome-test-$$-0"
tm() { tmux -L "$socket" -f /dev/null "$@"; }
# The panes' shells, each the leader of its own session.
pane_sessions=()
cleanup() {
    local number
    for number in $(seq 0 $servers); do tmux -L "kalvendrome-test-$$-$number" kill-server 2> /dev/null; done
    wait_for_sessions_to_end "${pane_sessions[@]}"
    rm -rf "$work" 2> /dev/null
}
. "$(dirname "$0")/../support/sessions.sh"
trap cleanup EXIT

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
check_equal() {  # what expected actual
    if [ "$2" = "$3" ]; then echo "ok: $1"; else fail "$1: expected [$2], got [$3]"; fi
}

# A shell in a COLUMNS x ROWS pane, with a short escape-time as the README
# asks of tmux users, and a prompt that is easy to find.
start_pane() {
    # Each pane on a server of its own: a fresh start, and no waiting for
    # the last one to go.
    tm kill-server 2> /dev/null
    servers=$((servers + 1))
    socket="kalvendrome-test-$$-$servers"
    # No history file: the shell would write it as it ends. exec: the pane's
    # process is that shell, whatever shell tmux starts the command with (a
    # user's /bin/sh would stay between them, and program_pid miss it).
    tm new-session -d -s test -x "$1" -y "$2" "exec env -i PATH=/usr/bin:/bin HOME=$work HISTFILE= TERM=tmux-256color PS1='$ ' bash --norc --noprofile -i"
    pane_sessions+=("$(pane_state '#{pane_pid}')")
    tm set -s escape-time 10
    tm set -g history-limit 5000
    wait_for '^\$' 5 || fail "no shell prompt"
}

type_line() { tm send-keys -t test -l "$1"; tm send-keys -t test Enter; }
keys() { tm send-keys -t test "$@"; }
pane() { tm capture-pane -t test -p "$@" 2> /dev/null; }
pane_state() { tm display -t test -p "$1" 2> /dev/null; }

# Waits until a line of the pane (or its history with -S -) matches.
wait_for() {  # pattern seconds
    local tries=$((${2:-5} * 20))
    while [ $tries -gt 0 ]; do
        pane -S - | grep -q -- "$1" && return 0
        sleep 0.05
        tries=$((tries - 1))
    done
    return 1
}

# Waits until the program has left: the shell's own marker line is there.
wait_for_end() {  # seconds
    wait_for '^rc=' "${1:-5}"
}

# Runs the program in the pane from a script that notes the terminal
# settings before and after and prints the exit status as rc=N (the script
# outlives a Ctrl-C, and Ctrl-Z stops it with the program).
run_program() {  # arguments...
    cat > "$work/run.sh" << SCRIPT
trap : INT QUIT
ulimit -c 0
# Under the sanitizers a crash is still the signal's own ending, and no
# leak check runs at the end, as make test-sanitize has it (the pane does
# not inherit that; the check stops the process to look at it).
export ASAN_OPTIONS="\${ASAN_OPTIONS:+\$ASAN_OPTIONS:}handle_segv=0:handle_abort=0:detect_leaks=0"
stty -g > "$work/before"
KALVENDROME_HOST=terminal KALVENDROME_MUTE=1 "$program" $*
echo rc=\$?
stty -g > "$work/after"
SCRIPT
    type_line "bash $work/run.sh"
}

# The program straight from the shell, as a job of its own (as a user runs
# it): for stops, where the shell must see the program itself stop. After
# its end, end_direct_run prints rc=N and notes the settings.
run_program_direct() {  # arguments...
    type_line "stty -g > $work/before"
    type_line "KALVENDROME_HOST=terminal KALVENDROME_MUTE=1 $program $*"
}
end_direct_run() { type_line "echo rc=\$?; stty -g > $work/after"; }

program_pid() {
    local script
    script=$(pgrep -n -P "$(pane_state '#{pane_pid}')" -x bash)
    pgrep -n -P "$script" -x "$(basename "$program")"
}

check_terminal_restored() {  # label
    check_equal "$1: normal screen" 0 "$(pane_state '#{alternate_on}')"
    check_equal "$1: cursor shown" 1 "$(pane_state '#{cursor_flag}')"
    check_equal "$1: cursor keys normal" 0 "$(pane_state '#{keypad_cursor_flag}')"
    check_equal "$1: terminal settings" "$(cat "$work/before" 2> /dev/null)" "$(cat "$work/after" 2> /dev/null)"
}

# Types the setup dialog's answers, the program waiting at its title screen.
answer_dialog() {  # white_hours white_minutes black_hours black_minutes flash warn [warn_minutes]
    keys Enter
    wait_for 'WHITE hours:' 5 || fail "no dialog"
    keys -l "$1"; keys Enter
    keys -l "$2"; keys Enter
    keys -l "$3"; keys Enter
    keys -l "$4"; keys Enter
    keys -l "$5"
    keys -l "$6"
    [ -n "$7" ] && { keys -l "$7"; keys Enter; }
    wait_for 'PRESS A KEY TO BEGIN' 5 || fail "no start prompt"
}

finish() {
    if [ $failures -eq 0 ]; then echo "all checks passed"; exit 0; fi
    echo "$failures checks failed"
    exit 1
}

wait_state() {  # format value seconds
    local tries=$((${3:-5} * 20))
    while [ $tries -gt 0 ]; do
        [ "$(pane_state "$1")" = "$2" ] && return 0
        sleep 0.05
        tries=$((tries - 1))
    done
    return 1
}

# The pane's lines, history included, without colours.
all_lines() { pane -S - -N; }
# The 1-based line number (history included) of the first line matching.
line_of() { all_lines | grep -n -m1 -- "$1" | cut -d: -f1; }
# The 1-based column where text starts on that line.
column_of() {  # line text
    local line
    line=$(all_lines | sed -n "${1}p")
    local before=${line%%"$2"*}
    [ "$before" = "$line" ] && { echo 0; return; }
    echo $((${#before} + 1))
}

# Waits until the pane shows something drawn in block symbols.
wait_for_picture() {  # seconds
    local tries=$((${1:-5} * 20))
    while [ $tries -gt 0 ]; do
        pane | LC_ALL=C grep -q $'[\x80-\xff]' && return 0
        sleep 0.05
        tries=$((tries - 1))
    done
    return 1
}

# From the shell to play: the title, the dialog with one hour each and no
# options, the start key.
start_game() {  # program arguments...
    if [ "${direct_run:-}" = 1 ]; then run_program_direct "$@"; else run_program "$@"; fi
    wait_state '#{alternate_on}' 1 5 || fail "no title screen"
    answer_dialog 1 0 1 0 n n
    keys Space
    wait_state '#{alternate_on}' 1 5 || fail "play did not start"
    wait_for_picture 5 || fail "no picture of play"
}
