#!/usr/bin/env bash
# Fails when clang-tidy (.clang-tidy: constant names, braces, casts) finds a fault in the
# folders listed here. Needs a build folder with compile_commands.json (default: build).
# Usage: scripts/check-tidy.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
folders="ui|app|settings|platform|document|journal|registry|codec|search|cli|tests"
[ -f "$build/compile_commands.json" ] || { echo "no $build/compile_commands.json: build first" >&2; exit 1; }
git ls-files -z '*.cpp' | grep -zE "^($folders)/" |
  xargs -0 -r -n 4 -P "$(nproc)" clang-tidy -p "$build" --quiet \
    --header-filter="^$PWD/($folders)/" 2>&1 |
  { grep -v ' warnings\? generated\.$' || true; }
