#!/bin/bash
# The page with Orca, the desktop's screen reader (orca_live.mjs): a
# private X server, session bus and accessibility bus for it. Skipped (77)
# only where it cannot run here: Orca, Xvfb, xdotool, the bus launcher or
# dbus-run-session not installed, or this user's own Orca running.
# Usage: orca_live.sh (from tests/web, with KALVENDROME_SITE set)
set -u
cd "$(dirname "$0")"
launcher=/usr/libexec/at-spi-bus-launcher
for tool in orca Xvfb xdotool dbus-run-session; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed (apt-get install orca at-spi2-core xvfb xdotool dbus-daemon)"; exit 77; }
done
[ -x "$launcher" ] || { echo "SKIP: $launcher is missing (apt-get install at-spi2-core)"; exit 77; }
# Orca runs once for each user: a screen reader of this user's own, which
# the test must not stop, leaves no room for the test's.
if pgrep -u "$(id -u)" -x orca >/dev/null; then
    echo "SKIP: an Orca of this user runs already (pgrep -x orca), and Orca starts only once for each user"
    exit 77
fi

# Inside the session: the X server and the accessibility bus, then the test.
if [ "${1:-}" = --in-session ]; then
    work=$(mktemp -d)
    # Nothing of a desktop's own: its accessibility bus, a Wayland display.
    unset AT_SPI_BUS_ADDRESS WAYLAND_DISPLAY
    export XDG_RUNTIME_DIR=$work/runtime
    mkdir -m 700 "$XDG_RUNTIME_DIR"
    xvfb_pid=
    launcher_pid=
    cleanup() {
        [ -n "$launcher_pid" ] && kill "$launcher_pid" 2>/dev/null
        [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
        rm -rf "$work"
    }
    trap cleanup EXIT
    . ../support/xvfb.sh
    start_xvfb 1280x1024
    "$launcher" --launch-immediately >"$work/launcher.log" 2>&1 &
    launcher_pid=$!
    node orca_live.mjs
    exit
fi
exec dbus-run-session -- bash "$0" --in-session
