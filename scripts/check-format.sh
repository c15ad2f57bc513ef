#!/usr/bin/env bash
# Every C and C++ source stays as the repository's .clang-format writes it: prints each
# place that differs and fails when there is one. Reformat with clang-format -i.
set -euo pipefail
cd "$(dirname "$0")/.."
files=$(git ls-files -- '*.cpp' '*.h' '*.c' 2>/dev/null ||
  find . -path ./build\* -prune -o \( -name '*.cpp' -o -name '*.h' -o -name '*.c' \) -print)
printf '%s\n' "$files" | xargs -r -P"$(nproc)" -n40 clang-format --dry-run -Werror
