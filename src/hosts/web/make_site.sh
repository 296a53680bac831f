#!/bin/sh
# Puts the browser site together: the page, the program, icons drawn by the
# simulator, and a service worker that knows every file and its version.
# Usage: make_site.sh SOURCE_ROOT PROGRAM_DIR SIMULATOR IMAGEMAGICK SITE_DIR [MQTT_JS]
# MQTT_JS, the mqtt package's browser build, goes with the hall's page and
# with board.js, which a clock that is a board of a hall loads.
set -eu
root=$1
program_dir=$2
simulator=$3
imagemagick=$4
site=$5
mqtt_js=${6:-}
page=$root/src/hosts/web/page

if [ ! -x "$simulator" ] || [ -z "$imagemagick" ]; then
    echo "make_site.sh: the icons need the simulator and ImageMagick (got '$simulator', '$imagemagick')" >&2
    exit 1
fi

next=$site.new
rm -rf "$next"
mkdir -p "$next/icons"
cp "$page/index.html" "$page/page.js" "$page/announce.js" "$page/table.js" "$page/timecontrol.js" "$page/page.css" "$page/manifest.webmanifest" "$next/"
if [ -n "$mqtt_js" ]; then
    cp "$page/hall.html" "$page/hall.js" "$page/hall.css" "$page/board.js" "$next/"
    cp "$mqtt_js" "$next/mqtt.min.js"
fi
cp "$program_dir/kalvendrome.js" "$program_dir/kalvendrome.wasm" "$next/"

icons=$(mktemp -d)
trap 'rm -rf "$icons"' EXIT
sh "$root/data/make_icon.sh" "$simulator" "$imagemagick" "$icons" 32 192 512
for size in 32 192 512; do cp "$icons/$size/kalvendrome.png" "$next/icons/$size.png"; done
# A home screen may cut any shape from a maskable icon: the clock keeps to
# the middle four fifths, on the title's cyan.
"$imagemagick" "$icons/512/kalvendrome.png" -resize 410x410 -background '#00AAAA' -gravity center \
    -extent 512x512 -flatten "PNG24:$next/icons/maskable-512.png"
# What an install dialog shows: the README's pictures of play.
mkdir -p "$next/screenshots"
cp "$root/docs/pictures/play.png" "$root/docs/pictures/word-game.png" "$next/screenshots/"

# Every file but the worker itself, and "./" for the page's own address.
files=$(cd "$next" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
version=$(cd "$next" && cat $files | sha256sum | cut -c1-16)
list="'./'"
for file in $files; do list="$list, '$file'"; done
sed -e "s|@VERSION@|$version|" -e "s|@FILES@|$list|" "$page/sw.js" >"$next/sw.js"

rm -rf "$site"
mv "$next" "$site"
