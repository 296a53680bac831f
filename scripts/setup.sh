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
# compare); the terminal in tmux; speech-dispatcher's client library for
# the window's announcements.
groups[test]="libgtest-dev libgmock-dev xvfb xdotool x11-apps imagemagick tmux libspeechd2"
# make fuzz-smoke: clang with libFuzzer.
groups[fuzz]="clang libclang-rt-dev"
# make bench: Python for its drivers, the same X and tmux sessions, and the
# reference programs.
groups[bench]="python3 xvfb xdotool x11-apps tmux tty-clock sox"
# make web and make test-web: the compiler, ImageMagick for the icons, the
# browser the tests drive, and Node.js with npm where the machine has none
# of its own.
groups[web]="emscripten imagemagick chromium nodejs=node npm=npm"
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

as_root=()
if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null 2>&1; then
        echo "setup: run as root, or install sudo, to install: ${missing[*]}" >&2
        exit 1
    fi
    as_root=(sudo)
fi

log=${SETUP_LOG:-${TMPDIR:-/tmp}/kalvendrome-setup.log}
: >"$log"
step() {  # what it does, then the command
    local what=$1
    shift
    echo "setup: $what"
    if ! "$@" >>"$log" 2>&1 </dev/null; then
        echo "setup: failed: $what; the package manager said (all of it in $log):" >&2
        tail -n 40 "$log" >&2
        exit 1
    fi
}
apt=("${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get)
step "updating the package lists" "${apt[@]}" update
step "installing ${missing[*]}" "${apt[@]}" install -y --no-install-recommends "${missing[@]}"
