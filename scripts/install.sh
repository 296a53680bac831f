#!/usr/bin/env bash
# make install and make uninstall.
#   scripts/install.sh check BUILD_DIR [PREFIX]     fails with what to do when PREFIX cannot be written
#   scripts/install.sh as-owner COMMAND...          runs COMMAND as the source tree's owner
#   scripts/install.sh install BUILD_DIR [PREFIX]   installs the built program, stripped
#   scripts/install.sh uninstall MANIFEST           removes the files an install listed there
# PREFIX defaults to the build's CMAKE_INSTALL_PREFIX, /usr/local unless set.
set -euo pipefail
cd "$(dirname "$0")/.."

# The prefix asked for, with a leading ~ expanded (a shell that leaves
# PREFIX=~/.local alone would otherwise get a folder named "~").
prefix_of() {  # BUILD_DIR [PREFIX]
    local prefix=${2:-}
    if [ -z "$prefix" ]; then
        prefix=$(sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' "$1/CMakeCache.txt" 2>/dev/null || true)
    fi
    prefix=${prefix:-/usr/local}
    case $prefix in "~") prefix=$HOME ;; "~/"*) prefix=$HOME/${prefix#"~/"} ;; esac
    echo "$prefix"
}

# The nearest folder of PATH that exists: the one a new file or folder
# would be made in.
existing_folder() {
    local path=$1
    while [ ! -d "$path" ]; do path=$(dirname "$path"); done
    echo "$path"
}

# What to do instead, when a folder cannot be written.
no_permission() {  # what, folder, what to do instead
    echo "make $1: no permission to write to $2. $3" >&2
    exit 1
}
install_instead="Use 'sudo make install', or install for yourself with 'make install PREFIX=~/.local'."

check() {  # BUILD_DIR [PREFIX]
    local prefix folder place
    prefix=$(prefix_of "$@")
    for folder in bin share/man/man6 share/applications share/metainfo share/doc share/icons/hicolor; do
        place=$(existing_folder "$prefix/$folder")
        [ -w "$place" ] || no_permission install "$place" "$install_instead"
    done
}

# Under sudo or su, the build still runs as the tree's owner: files that
# root made in the build folder would stop the owner's next build.
as_owner() {
    local owner
    owner=$(stat -c %U .)
    if [ "$(id -u)" -eq 0 ] && [ "$owner" != root ] && id -u "$owner" >/dev/null 2>&1 && command -v runuser >/dev/null 2>&1; then
        exec runuser -u "$owner" -- "$@"
    fi
    exec "$@"
}

install() {  # BUILD_DIR [PREFIX]
    local build=$1 prefix bin_dir
    prefix=$(prefix_of "$@")
    if ! cmake --install "$build" --strip --prefix "$prefix"; then
        echo "make install: failed. If for want of permission: $install_instead" >&2
        exit 1
    fi
    # The manifest stays the tree owner's, like the rest of the build.
    if [ "$(id -u)" -eq 0 ]; then chown --reference=. "$build/install_manifest.txt" 2>/dev/null || true; fi
    bin_dir=$prefix/bin
    case ":$PATH:" in
        *":$bin_dir:"*) echo "Installed: kalvendrome --help tells the rest." ;;
        *) echo -n "Installed in $bin_dir, which is not on your PATH: run $bin_dir/kalvendrome, or add $bin_dir to PATH"
           if [ "$bin_dir" = "$HOME/.local/bin" ]; then echo " (Debian's ~/.profile does so at your next login)."; else echo "."; fi ;;
    esac
}

uninstall() {  # MANIFEST
    local manifest=$1 file count=0
    if [ ! -s "$manifest" ]; then
        echo "make uninstall: nothing to remove: $manifest, written by make install, is not there."
        return
    fi
    while IFS= read -r file || [ -n "$file" ]; do
        if [ -e "$file" ] || [ -L "$file" ]; then
            [ -w "$(dirname "$file")" ] || no_permission uninstall "$(dirname "$file")" "Use 'sudo make uninstall'."
        fi
    done <"$manifest"
    while IFS= read -r file || [ -n "$file" ]; do
        if [ -e "$file" ] || [ -L "$file" ]; then
            rm -f -- "$file"
            count=$((count + 1))
        fi
    done <"$manifest"
    rm -f -- "$manifest"
    echo "Removed $count files that make install had put in place."
}

action=${1:?usage: $0 check|as-owner|install|uninstall ...}
shift
case $action in
    check) check "$@" ;;
    as-owner) as_owner "$@" ;;
    install) install "$@" ;;
    uninstall) uninstall "${1:?usage: $0 uninstall MANIFEST}" ;;
    *) echo "$0: no action '$action'" >&2; exit 64 ;;
esac
