#!/bin/bash
# Whether the C++ sources follow .clang-format (make format-check): prints
# what differs and fails when anything does, else one line saying so.
# Usage: scripts/check_format.sh
set -euo pipefail
cd "$(dirname "$0")/.."
count=$(git ls-files '*.cpp' '*.h' | wc -l)
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror
echo "format-check: the $count C++ sources follow .clang-format"
