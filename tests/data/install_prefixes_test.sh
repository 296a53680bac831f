#!/usr/bin/env bash
# make install into two prefixes, and into one of them twice: each prefix
# keeps its own list, so uninstalling one (by default the last installed)
# leaves the other whole, and uninstalling that one later removes it all.
# Uninstall removes the folders install made and keeps those that were
# there, with what others put in them.
# Usage: install_prefixes_test.sh BUILD_DIR SOURCE_DIR
set -uo pipefail
build=${1:?usage: $0 BUILD_DIR SOURCE_DIR}
source=${2:?}
install_script=$source/scripts/install.sh
scratch=$(mktemp -d)
# The build's own records of where it installed are the user's: kept as
# they were.
kept=(install_prefixes.txt install_manifest.txt)
mkdir "$scratch/kept"
for file in "${kept[@]}"; do
    [ -f "$build/$file" ] && cp -p "$build/$file" "$scratch/kept/"
done
restore() {
    for file in "${kept[@]}"; do
        if [ -f "$scratch/kept/$file" ]; then cp -p "$scratch/kept/$file" "$build/"; else rm -f "$build/$file"; fi
    done
    rm -rf "$scratch"
}
trap restore EXIT
status=0
fail() { echo "FAIL: $*"; status=1; }

# What is in a folder, files and folders, relative to it.
contents() { (cd "$1" && find . -mindepth 1 | sort); }

mine="$scratch/my home/.local"
shared=$scratch/usr/local
mkdir -p "$scratch/my home" "$shared/bin" "$shared/share/applications"
echo other >"$shared/bin/other"
echo other >"$shared/share/applications/other.desktop"
before=$(contents "$scratch")

"$install_script" install "$build" "$mine" >/dev/null || fail "install into $mine"
mine_installed=$(contents "$mine")
"$install_script" install "$build" "$shared" >/dev/null || fail "install into $shared"
"$install_script" install "$build" "$shared" >/dev/null || fail "install into $shared again"
[ -f "$shared/bin/kalvendrome" ] || fail "nothing installed in $shared"

output=$("$install_script" remove "$build")
echo "$output"
[ "$(contents "$mine")" = "$mine_installed" ] || fail "uninstalling $shared changed $mine"
[ ! -e "$shared/bin/kalvendrome" ] || fail "the last install's prefix was not uninstalled by default"

output=$("$install_script" remove "$build")
echo "$output"
grep -q "nothing to remove in $shared" <<<"$output" || fail "uninstalling again: $output"
grep -qF "'make uninstall PREFIX=$mine'" <<<"$output" || fail "uninstalling again does not tell of $mine"

"$install_script" remove "$build" "$mine" || fail "uninstall from $mine"
[ "$(contents "$scratch")" = "$before" ] ||
    fail "uninstalling both left other than what was there before:$(diff <(echo "$before") <(contents "$scratch"))"
exit $status
