#!/usr/bin/env bash
# Fails when a C++ file of the tree differs from what clang-format makes of
# it with the tree's .clang-format. Fix with:
#   clang-format -i $(git ls-files '*.cpp' '*.h')
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.cpp' '*.h')
if ! clang-format --dry-run -Werror "${files[@]}" 2>/tmp/bw-format.$$; then
  grep -oE '^[^ :]+\.(cpp|h):' /tmp/bw-format.$$ | tr -d : | sort -u | sed 's/^/not formatted: /'
  rm -f /tmp/bw-format.$$
  exit 1
fi
rm -f /tmp/bw-format.$$
echo "clang-format: ${#files[@]} files as formatted"
