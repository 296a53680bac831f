#!/bin/bash
# The layers' include rules, read off the sources: the platform knows
# nothing above it, the program sees only the platform's part for it and
# nothing of the screen's reader, and the platform's private part stays
# inside the platform.
# Usage: include_rules_test.sh SOURCE_ROOT
set -uo pipefail
cd "$1/src" || exit 1

failures=0
# offending PATTERN FOLDERS...: the include lines of those folders
# whose path matches PATTERN (an extended regular expression).
offending() {
    local pattern=$1
    shift
    grep -rnE --include='*.h' --include='*.cpp' "^[[:space:]]*#[[:space:]]*include[[:space:]]+\"($pattern)" "$@"
}
refuse() {
    local why=$1 lines=$2
    [ -z "$lines" ] && return
    echo "include rule broken: $why"
    echo "$lines" | sed 's/^/  /'
    failures=$((failures + 1))
}

refuse "the platform includes nothing of the program, the screen's reader or a front end" \
    "$(offending 'clock/|game/|screens/|sound/|reader/|hosts/' platform)"
refuse "the program includes only the platform's part for it (platform/program/)" \
    "$(offending 'platform/(front_ends|private)/' clock game screens sound)"
refuse "the program includes no front end" "$(offending 'hosts/' clock game screens sound)"
refuse "the program includes nothing of the screen's reader (the front door switches announcements on)" \
    "$(offending 'reader/' clock game screens sound)"
refuse "the platform's private part is included inside the platform alone" \
    "$(offending 'platform/private/' hosts reader clock game screens sound)"
refuse "the screen's reader reads the program's layout alone, and knows no front end" \
    "$(offending 'clock/|game/|screens/|sound/|hosts/' reader | grep -v '"clock/play_screen_layout\.h"')"

# No circle anywhere: a file and its header count as one part, and no
# part includes, through others, a part that includes it.
edges=$(grep -rE --include='*.h' --include='*.cpp' '^[[:space:]]*#[[:space:]]*include[[:space:]]+"[^"]+"' . |
    sed -E 's#^\./([^:]+)\.(h|cpp):.*include[[:space:]]+"([^"]+)\.(h|cpp)".*#\1 \3#' |
    awk '$1 != $2 && $2 !~ /"/')
loops=$(echo "$edges" | tsort 2>&1 >/dev/null | grep -v '^tsort: -: input contains a loop:$' | sed 's/^tsort: //')
refuse "no part includes itself through others (a circle of includes)" "$loops"

[ "$failures" -eq 0 ] && echo "include rules hold"
exit $((failures > 0))
