#!/bin/sh
# Fails when a source file differs from the repository's clang-format style.
# `sh scripts/format-check.sh --fix` formats them in place instead.
set -eu
cd "$(dirname "$0")/.."
files=$(git ls-files 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'bench/*.cpp' 'bench/*.h' 2>/dev/null ||
  find src tests bench -name '*.cpp' -o -name '*.h')
if [ "${1:-}" = "--fix" ]; then
  # shellcheck disable=SC2086
  clang-format -i $files
else
  # shellcheck disable=SC2086
  clang-format --dry-run -Werror $files
  echo "format check: $(echo "$files" | wc -l) files follow .clang-format"
fi
