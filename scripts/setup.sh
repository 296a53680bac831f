#!/usr/bin/env bash
# Installs the Debian packages that the named groups need and this machine
# lacks: scripts/setup.sh GROUP... (no group: build). Quiet: one line per
# step; the package manager's output goes to a log, shown when a step fails.
# Elsewhere than on Debian it prints what to install.
set -euo pipefail

# Each group lists what its make targets use. An entry PACKAGE=COMMAND also
# counts as there when COMMAND is on the PATH from some other source.
declare -A groups
# make run: the compiler, and the libraries of the two front ends.
groups[build]="build-essential cmake pkg-config zlib1g-dev libsdl2-dev libx11-dev libx11-xcb-dev libxcb-present-dev libchafa-dev"
# make test: GoogleTest; the window under Xvfb (xdotool, xwd, ImageMagick's
# compare); the terminal in tmux, GNU screen and xterm; speech-dispatcher's client
# library for the window's announcements; the checkers of the metainfo and
# the desktop entry; D-Bus's launcher and daemon, which many desktops have
# and which must start nothing that outlives the clock; openssl for the
# hall's test over TLS.
groups[test]="libgtest-dev libgmock-dev xvfb xdotool x11-apps imagemagick tmux screen xterm libspeechd2 appstream desktop-file-utils dbus-x11 openssl"
# make run ARGS=--announce: the speech service the window speaks through,
# with its voice (only recommended by the service, so named).
groups[speech]="speech-dispatcher speech-dispatcher-espeak-ng"
# make format-check: the C++ sources against .clang-format.
groups[format]="clang-format"
# make lint: clang-tidy over every C++ source, with .clang-tidy.
groups[lint]="clang-tidy"
# make fuzz-smoke: clang with libFuzzer.
groups[fuzz]="clang libclang-rt-dev"
# make bench: Python for its drivers, the same X and tmux sessions, and the
# reference programs.
groups[bench]="python3 xvfb xdotool x11-apps tmux tty-clock sox"
# make web and make test-web: the compiler, ImageMagick for the icons, the
# browser the tests drive, Python for make serve-web's server, and Node.js
# with npm where the machine has none of its own.
groups[web]="emscripten imagemagick chromium python3 nodejs=node npm=npm"
# make test-web: Orca with its buses, an X server to type into the
# browser through, and the broker the hall's page reads.
groups[web-test]="orca at-spi2-core dbus-daemon xvfb xdotool mosquitto"
# make hall, and the hall's tests in make test: the broker (with
# mosquitto_passwd), the MQTT and SQLite libraries, and the command-line
# clients the tests publish and query with.
groups[hall]="mosquitto libmosquitto-dev libsqlite3-dev mosquitto-clients sqlite3"
# make install: ImageMagick cuts the icon from the title screen.
groups[install]="imagemagick"

[ $# -eq 0 ] && set -- build
wanted=()
for group in "$@"; do
    if [ -z "${groups[$group]+set}" ]; then
        echo "setup: no package group '$group' (groups: ${!groups[*]})" >&2
        exit 64
    fi
    read -r -a entries <<<"${groups[$group]}"
    wanted+=("${entries[@]}")
done

if ! command -v dpkg-query >/dev/null 2>&1 || ! command -v apt-get >/dev/null 2>&1; then
    echo "setup: not a Debian system; install the equivalents of: ${wanted[*]%%=*}"
    exit 0
fi

missing=()
for entry in "${wanted[@]}"; do
    package=${entry%%=*}
    if [ "$entry" != "$package" ] && command -v "${entry#*=}" >/dev/null 2>&1; then continue; fi
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
    case "$status" in *" installed") ;; *)
        case " ${missing[*]} " in *" $package "*) ;; *) missing+=("$package") ;; esac ;;
    esac
done
[ ${#missing[@]} -eq 0 ] && exit 0

# Not root: through sudo, which asks for the password here, before the
# steps (a refusal then says what to do, not the package manager).
as_root=()
if [ "$(id -u)" -ne 0 ]; then
    user=$(id -un)
    if ! command -v sudo >/dev/null 2>&1; then
        echo "setup: installing needs root, and sudo is not installed: as root, run 'apt-get install ${missing[*]}', or 'apt-get install sudo' and 'adduser $user sudo' (then log in again)" >&2
        exit 1
    fi
    # The prompt says why it asks: it is the first line a fresh machine shows.
    count="${#missing[@]} Debian packages"
    [ ${#missing[@]} -eq 1 ] && count="1 Debian package"
    if ! sudo -v -p "setup: $count to install; [sudo] password for %u: "; then
        if id -nG "$user" | tr ' ' '\n' | grep -qx -e sudo -e admin; then
            echo "setup: sudo did not take the password: run the command again, or as root 'apt-get install ${missing[*]}'" >&2
        else
            echo "setup: sudo did not let $user install packages: as root, run 'apt-get install ${missing[*]}', or 'adduser $user sudo' (then log in again)" >&2
        fi
        exit 1
    fi
    as_root=(sudo)
fi

# Each run writes a log of its own: a fixed name left behind by root
# would refuse the next user's run. It stays only when a step fails.
log=${SETUP_LOG:-$(mktemp "${TMPDIR:-/tmp}/kalvendrome-setup.XXXXXX")}
failed() {  # what
    echo "setup: failed: $1; the package manager said (all of it in $log):" >&2
    tail -n 40 "$log" >&2
    exit 1
}
# One line per step. A fresh machine's own updates may hold the package
# manager's lock for minutes: the step then waits, saying so once, and
# tries again until the lock is free, for up to ten minutes.
# (apt-get's DPkg::Lock::Timeout covers install but not update.)
lock_wait_seconds=600
step() {  # what it does, then the command
    local what=$1 attempt_start said=no deadline=$((SECONDS + lock_wait_seconds))
    shift
    echo "setup: $what"
    while :; do
        attempt_start=$(($(stat -c %s "$log") + 1))
        if "$@" >>"$log" 2>&1 </dev/null; then return 0; fi
        if ! tail -c +"$attempt_start" "$log" | grep -q "Could not get lock"; then failed "$what"; fi
        if [ $SECONDS -ge $deadline ]; then
            failed "$what (another package manager held the lock for ten minutes; try again once it has finished)"
        fi
        if [ $said = no ]; then
            echo "setup: waiting for another package manager to finish (up to ten minutes)"
            said=yes
        fi
        sleep 3
    done
}

# How many packages the install brings, and how large they are, as the
# package manager works it out: "N packages, X MB to download, Y MB on disk".
install_size() {
    local plan count download disk upgraded installed
    plan=$(LC_ALL=C apt-get install --print-uris -q --no-install-recommends "$@" 2>/dev/null </dev/null) || return 0
    count=$(sed -n 's/^\([0-9]*\) upgraded, \([0-9]*\) newly installed.*/\1 \2/p' <<<"$plan")
    download=$(sed -n 's/^Need to get \([^/]*\).* of archives\./\1/p' <<<"$plan")
    disk=$(sed -n 's/^After this operation, \(.*\) of additional disk space will be used\./\1/p' <<<"$plan")
    [ -n "$count" ] || return 0
    read -r upgraded installed <<<"$count"
    count=$((upgraded + installed))
    if [ "$count" -eq 1 ]; then echo -n "1 package"; else echo -n "$count packages"; fi
    [ -z "$download" ] || echo -n ", $download to download"
    [ -z "$disk" ] || echo -n ", $disk on disk"
}

# In English whatever the locale: the lock is recognised by its message.
apt=("${as_root[@]}" env DEBIAN_FRONTEND=noninteractive LC_ALL=C apt-get)
: >"$log"
step "updating the package lists" "${apt[@]}" update
size=$(install_size "${missing[@]}")
step "installing ${missing[*]}${size:+ ($size)}" "${apt[@]}" install -y --no-install-recommends "${missing[@]}"
[ -n "${SETUP_LOG:-}" ] || rm -f "$log"
