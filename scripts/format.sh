#!/usr/bin/env bash
# Formats the C++ sources with the repository's .clang-format; with --check only reports what differs
# (and fails), changing nothing.
set -euo pipefail
cd "$(dirname "$0")/.."

mode=(-i)
if [ "${1:-}" = "--check" ]; then
    mode=(--dry-run -Werror)
fi
git ls-files -z -- 'src/*' 'host/*' 'suitedb/*' 'tests/*' 'bench/*' 'fuzz/*' |
    grep -zE '\.(cpp|h)$' |
    xargs -0 -r clang-format "${mode[@]}"
