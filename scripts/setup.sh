#!/usr/bin/env bash
# Installs what building (and, with "test", testing) Kalvendrome needs that
# this machine lacks. Debian and its derivatives only; elsewhere it prints
# what to install.
set -euo pipefail

build_packages=(build-essential cmake pkg-config zlib1g-dev libgtest-dev libgmock-dev libsdl2-dev libx11-dev libchafa-dev imagemagick)
test_packages=(xvfb xdotool x11-apps tmux sox tty-clock clang libclang-rt-14-dev)

# The browser front end's: the compiler, and the browser its tests drive.
# Node.js and npm only where the machine has none (it may have its own).
web_packages=(emscripten chromium)
command -v node >/dev/null 2>&1 || web_packages+=(nodejs)
command -v npm >/dev/null 2>&1 || web_packages+=(npm)

wanted=("${build_packages[@]}")
if [ "${1:-}" = "test" ]; then wanted+=("${test_packages[@]}"); fi
if [ "${1:-}" = "web" ]; then wanted+=("${web_packages[@]}"); fi

if ! command -v dpkg-query >/dev/null 2>&1 || ! command -v apt-get >/dev/null 2>&1; then
    echo "This is not a Debian system: install the equivalents of: ${wanted[*]}"
    exit 0
fi

missing=()
for package in "${wanted[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
    case "$status" in *" installed") ;; *) missing+=("$package") ;; esac
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
as_root=()
if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null 2>&1; then
        echo "Run as root, or install sudo, to install: ${missing[*]}" >&2
        exit 1
    fi
    as_root=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
