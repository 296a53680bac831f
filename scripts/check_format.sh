#!/bin/bash
# Whether the C++ sources follow .clang-format (make format-check): prints
# what differs and fails when anything does. Usage: scripts/check_format.sh
set -euo pipefail
cd "$(dirname "$0")/.."
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror
