#!/bin/sh
# Draws the icon from the title screen's clock, in the given sizes.
# Usage: make_icon.sh SIMULATOR IMAGEMAGICK OUTPUT_DIR SIZE...
set -eu
simulator=$1
imagemagick=$2
output_dir=$3
shift 3

work_dir=$(mktemp -d)
trap 'rm -rf "$work_dir"' EXIT

# One and a half seconds in, the title screen is complete; the run then
# ends by itself (the input ends, every read is Esc).
"$simulator" --keys '+1.5 shot:title.png +1' --shots "$work_dir" --limit 60 >/dev/null 2>&1 || true
if [ ! -f "$work_dir/title.png" ]; then
    echo "make_icon.sh: the simulator drew no title screen" >&2
    exit 1
fi

# The clock's case spans x 150..510 and y 143..280: cut it with a small
# margin, let the cyan background go transparent, and square it.
for size in "$@"; do
    mkdir -p "$output_dir/$size"
    "$imagemagick" "$work_dir/title.png" -crop 372x150+144+137 +repage \
        -transparent '#00AAAA' -background none -gravity center -extent 372x372 \
        -resize "${size}x${size}" "PNG32:$output_dir/$size/kalvendrome.png"
done
