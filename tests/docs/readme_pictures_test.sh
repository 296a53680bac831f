#!/usr/bin/env bash
# The README's pictures, made again from their scripts, must be the
# committed files: a stale or wrong picture fails here. Bytes first; a
# picture whose bytes differ but whose pixels match (another zlib) passes.
# Usage: readme_pictures_test.sh SIMULATOR
set -uo pipefail
simulator=${1:?usage: $0 SIMULATOR}
docs=$(cd "$(dirname "$0")/../../docs" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if ! bash "$docs/make_pictures.sh" "$simulator" "$work/made" >"$work/log" 2>&1; then
    cat "$work/log"
    echo "make_pictures.sh failed"
    exit 1
fi

same_pixels() {
    command -v compare-im6.q16 >/dev/null || return 1
    [ "$(compare-im6.q16 -metric AE "$1" "$2" null: 2>&1)" = 0 ]
}

status=0
for committed in "$docs"/pictures/*.png; do
    name=$(basename "$committed")
    made=$work/made/$name
    if [ ! -f "$made" ]; then
        echo "$name: no script makes it any more"
        status=1
    elif ! cmp -s "$made" "$committed" && ! same_pixels "$made" "$committed"; then
        kept=${TMPDIR:-/tmp}/kalvendrome-picture-$name
        cp "$made" "$kept"
        echo "$name: differs from what its script makes now (that is in $kept; make pictures updates it)"
        status=1
    fi
done
for made in "$work"/made/*.png; do
    [ -f "$docs/pictures/$(basename "$made")" ] || { echo "$(basename "$made"): made but not committed"; status=1; }
done
exit $status
