#!/usr/bin/env bash
# Makes the README's pictures again with the simulator.
# Usage: docs/make_pictures.sh path/to/kalvendrome-sim [folder]
set -euo pipefail
sim=${1:?usage: $0 path/to/kalvendrome-sim [folder]}
here=$(cd "$(dirname "$0")" && pwd)
out=${2:-$here/pictures}
mkdir -p "$out"
"$sim" --script "$here/pictures/normal.keys" --shots "$out" >/dev/null || [ $? -eq 2 ]
"$sim" --script "$here/pictures/word-game.keys" --shots "$out" -- s >/dev/null || [ $? -eq 2 ]
echo "pictures in $out"
