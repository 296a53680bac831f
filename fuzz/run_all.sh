#!/usr/bin/env bash
# Builds the fuzz targets with clang in their own build folder, then runs
# each one briefly, with a fixed seed, on its committed corpus (read-only:
# new inputs go to a scratch folder). Exits non-zero if any target fails.
#   fuzz/run_all.sh [BUILD_DIR]   (RUNS=N to change the number of runs)
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source_dir="$(dirname "$here")"
build_dir="${1:-${TMPDIR:-/tmp}/kalvendrome-build-fuzz}"
runs="${RUNS:-20000}"

cmake -S "$source_dir" -B "$build_dir" -DKALVENDROME_FUZZ=ON -DKALVENDROME_WERROR=ON \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

targets=()
for source in "$here"/*_fuzz.cpp; do
  targets+=("$(basename "$source" .cpp)")
done
cmake --build "$build_dir" -j"$(nproc)" --target "${targets[@]}"

status=0
for target in "${targets[@]}"; do
  corpus="$here/corpus/${target%_fuzz}"
  scratch="$(mktemp -d)"
  echo "== $target ($runs runs on $corpus)"
  if ! "$build_dir/fuzz/$target" -seed=1 -runs="$runs" -max_len=4096 -timeout=10 \
      -artifact_prefix="$build_dir/fuzz/$target-" "$scratch" "$corpus"; then
    echo "$target: FAILED (input saved under $build_dir/fuzz/)"
    status=1
  fi
  rm -rf "$scratch"
done
exit $status
