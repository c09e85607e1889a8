#!/usr/bin/env bash
# Fails when a C or C++ source of the repository differs from what clang-format makes of it
# (the style is .clang-format at the top). `scripts/check-format.sh --fix` reformats them.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t sources < <(git ls-files '*.cc' '*.h' '*.c')
if [ "${1:-}" = "--fix" ]; then
  clang-format -i "${sources[@]}"
else
  clang-format --dry-run -Werror "${sources[@]}"
  echo "format: ${#sources[@]} sources as clang-format writes them"
fi
