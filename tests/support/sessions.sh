# For the tests whose terminals (tmux panes) run processes of their own:
# wait_for_sessions_to_end SESSION... waits until every process of those
# sessions (a pane's process leads one) has ended, as they do on the
# hangup of their terminal, so that what they write as they end is
# written before the test's folder goes. One still there after half a
# minute is killed.
wait_for_sessions_to_end() {  # session ids...
    local session tries
    for session in "$@"; do
        [ -n "$session" ] || continue
        tries=600
        while pgrep -s "$session" > /dev/null && [ $tries -gt 0 ]; do
            sleep 0.05
            tries=$((tries - 1))
        done
        pkill -KILL -s "$session" 2> /dev/null
    done
}
