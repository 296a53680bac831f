#!/usr/bin/env bash
# make install and make uninstall.
#   scripts/install.sh check BUILD_DIR [PREFIX]     fails with what to do when PREFIX cannot be written
#   scripts/install.sh as-owner COMMAND...          runs COMMAND as the source tree's owner
#   scripts/install.sh install BUILD_DIR [PREFIX]   installs the built program, stripped, and lists it in PREFIX
#   scripts/install.sh remove BUILD_DIR [PREFIX]    removes what the list in PREFIX names (make uninstall)
#   scripts/install.sh uninstall LIST               removes the files and emptied folders LIST names
# PREFIX defaults to the build's CMAKE_INSTALL_PREFIX, /usr/local unless
# set; for remove, to where this build last installed.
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
    # One spelling for each folder, so that its list is found again.
    realpath -m -s -- "$prefix"
}

# Each prefix keeps the list of what make install put there (its files,
# then the folders it made, with a trailing /), so that uninstalling one
# prefix knows nothing of the others'.
list_in() { echo "$1/share/kalvendrome/install_manifest.txt"; }

# The prefixes this build installed into, the last one last.
prefixes_of() { echo "$1/install_prefixes.txt"; }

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
    for folder in bin share/man/man6 share/applications share/metainfo share/doc share/icons/hicolor share/kalvendrome; do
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

# The folders an install into PREFIX will make: those of a trial install
# into a scratch folder that are not there yet, the list's own, and the
# prefix itself with its missing parents.
folders_to_make() {  # BUILD_DIR PREFIX
    local build=$1 prefix=$2 stage folder
    stage=$(mktemp -d)
    if DESTDIR=$stage cmake --install "$build" --prefix "$prefix" >/dev/null; then
        while IFS= read -r -d '' folder; do
            folder=$prefix/${folder#./}
            [ -d "$folder" ] || echo "$folder/"
        done < <(cd "$stage$prefix" && find . -mindepth 1 -type d -print0)
    fi
    rm -rf "$stage"
    folder=$(dirname "$(list_in "$prefix")")
    [ -d "$folder" ] || echo "$folder/"
    folder=$prefix
    while [ ! -d "$folder" ]; do
        echo "$folder/"
        folder=$(dirname "$folder")
    done
}

# Files and folders of the build folder stay the tree owner's.
as_tree_owner() {  # FILE
    if [ "$(id -u)" -eq 0 ]; then chown --reference=. "$1" 2>/dev/null || true; fi
}

install() {  # BUILD_DIR [PREFIX]
    local build=$1 prefix bin_dir list made entry record
    prefix=$(prefix_of "$@")
    list=$(list_in "$prefix")
    made=$(folders_to_make "$build" "$prefix")
    if ! cmake --install "$build" --strip --prefix "$prefix"; then
        echo "make install: failed. If for want of permission: $install_instead" >&2
        exit 1
    fi
    # This install's files and the folders it made, with what an earlier
    # install here listed and left in place.
    mkdir -p "$(dirname "$list")"
    {
        cat "$build/install_manifest.txt"
        echo
        if [ -f "$list" ]; then
            while IFS= read -r entry; do
                if [ -e "$entry" ] || [ -L "$entry" ]; then echo "$entry"; fi
            done <"$list"
        fi
        echo "$made"
    } | awk 'NF && !seen[$0]++' >"$list.new"
    mv -f -- "$list.new" "$list"
    # The prefix's list is the one that counts.
    rm -f -- "$build/install_manifest.txt"
    record=$(prefixes_of "$build")
    { grep -vxF -- "$prefix" "$record" 2>/dev/null || true; echo "$prefix"; } >"$record.new"
    mv -f -- "$record.new" "$record"
    as_tree_owner "$record"
    bin_dir=$prefix/bin
    case ":$PATH:" in
        *":$bin_dir:"*) echo "Installed: kalvendrome --help tells the rest." ;;
        *) echo -n "Installed in $bin_dir, which is not on your PATH: run $bin_dir/kalvendrome, or add $bin_dir to PATH"
           if [ "$bin_dir" = "$HOME/.local/bin" ]; then echo " (Debian's ~/.profile does so at your next login)."; else echo "."; fi ;;
    esac
}

# Removes the files LIST names and the folders it names that are empty
# then, the deepest first, and LIST itself.
uninstall() {  # LIST [PREFIX, for the message]
    local list=$1 where=${2:+ in $2} entry files=0 folders=0
    if [ ! -s "$list" ]; then
        echo "make uninstall: nothing to remove: $list, written by make install, is not there."
        return
    fi
    while IFS= read -r entry || [ -n "$entry" ]; do
        entry=${entry%/}
        if [ -e "$entry" ] || [ -L "$entry" ]; then
            [ -w "$(dirname "$entry")" ] || no_permission uninstall "$(dirname "$entry")" "Use 'sudo make uninstall'."
        fi
    done <"$list"
    while IFS= read -r entry || [ -n "$entry" ]; do
        case $entry in */ | "") continue ;; esac
        if [ -e "$entry" ] || [ -L "$entry" ]; then
            rm -f -- "$entry"
            files=$((files + 1))
        fi
    done <"$list"
    local made
    made=$(grep '/$' "$list" | sort -r || true)
    rm -f -- "$list"
    while IFS= read -r entry; do
        if [ -n "$entry" ] && rmdir -- "$entry" 2>/dev/null; then folders=$((folders + 1)); fi
    done <<<"$made"
    echo -n "Removed $files files that make install had put in place$where"
    if [ $folders -eq 0 ]; then echo "."; else echo ", and $folders folders it had made."; fi
}

# make uninstall: the list in PREFIX, or, for an install from before
# prefixes kept their lists, CMake's list of the build's last install
# while its files are there.
remove() {  # BUILD_DIR [PREFIX]
    local build=$1 prefix list record other entry
    record=$(prefixes_of "$build")
    if [ -n "${2:-}" ]; then
        prefix=$(prefix_of "$@")
    elif [ -s "$record" ]; then
        prefix=$(tail -n 1 "$record")
    else
        prefix=$(prefix_of "$build")
    fi
    list=$(list_in "$prefix")
    if [ -s "$list" ]; then
        uninstall "$list" "$prefix"
        return
    fi
    if [ -s "$build/install_manifest.txt" ] && ! grep -qvF -- "$prefix/" "$build/install_manifest.txt"; then
        while IFS= read -r entry; do
            if [ -e "$entry" ]; then
                uninstall "$build/install_manifest.txt"
                return
            fi
        done <"$build/install_manifest.txt"
    fi
    echo "make uninstall: nothing to remove in $prefix: make install lists what it puts there in $list, and there is none."
    [ -f "$record" ] || return 0
    while IFS= read -r other; do
        if [ "$other" != "$prefix" ] && [ -s "$(list_in "$other")" ]; then
            echo "This build also installed into $other: 'make uninstall PREFIX=$other' removes what is there."
        fi
    done <"$record"
}

action=${1:?usage: $0 check|as-owner|install|remove|uninstall ...}
shift
case $action in
    check) check "$@" ;;
    as-owner) as_owner "$@" ;;
    install) install "$@" ;;
    remove) remove "${1:?usage: $0 remove BUILD_DIR [PREFIX]}" "${2:-}" ;;
    uninstall) uninstall "${1:?usage: $0 uninstall LIST}" ;;
    *) echo "$0: no action '$action'" >&2; exit 64 ;;
esac
