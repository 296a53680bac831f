#!/usr/bin/env bash
# make install's files, installed into a scratch prefix: the program
# stripped, the man page, the desktop entry and the metainfo named by one
# AppStream id, the licence; the metainfo and the desktop entry valid
# where their checkers are installed; and uninstall removes every file.
# Usage: installed_files_test.sh BUILD_DIR SOURCE_DIR
set -uo pipefail
build=${1:?usage: $0 BUILD_DIR SOURCE_DIR}
source=${2:?}
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
status=0
fail() { echo "FAIL: $*"; status=1; }

# Installed by component, the list of files goes to
# install_manifest_kalvendrome.txt, not to the install_manifest.txt that
# make uninstall reads.
manifest=$build/install_manifest_kalvendrome.txt
cmake --install "$build" --component kalvendrome --prefix "$prefix" --strip >/dev/null || fail "cmake --install"

metainfo=$(cd "$source/data" && ls -- *.metainfo.xml)
id=${metainfo%.metainfo.xml}
for file in bin/kalvendrome share/man/man6/kalvendrome.6 "share/applications/$id.desktop" \
    "share/metainfo/$metainfo" share/doc/kalvendrome/LICENSE share/doc/kalvendrome/NOTICE; do
    [ -f "$prefix/$file" ] || fail "$file not installed"
done
grep -qF "<id>$id</id>" "$prefix/share/metainfo/$metainfo" || fail "the metainfo's id is not $id"
grep -qF "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$prefix/share/metainfo/$metainfo" ||
    fail "the metainfo does not launch $id.desktop"
if readelf -S "$prefix/bin/kalvendrome" | grep -qE '\.symtab|\.debug_'; then fail "bin/kalvendrome is not stripped"; fi

if command -v appstreamcli >/dev/null 2>&1; then
    appstreamcli validate --no-net --explain "$prefix/share/metainfo/$metainfo" || fail "appstreamcli validate"
    appstreamcli validate-tree --no-net "$prefix" || fail "appstreamcli validate-tree"
else
    echo "no appstreamcli (package appstream): the metainfo is not validated"
fi
if command -v desktop-file-validate >/dev/null 2>&1; then
    desktop-file-validate "$prefix/share/applications/$id.desktop" || fail "desktop-file-validate"
fi

"$source/scripts/install.sh" uninstall "$manifest" >/dev/null || fail "uninstall"
left=$(find "$prefix" -type f)
[ -z "$left" ] || fail "uninstall left: $left"
exit $status
