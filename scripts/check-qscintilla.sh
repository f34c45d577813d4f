#!/usr/bin/env bash
# Checks third_party/qscintilla: the upstream tree is the one released (every file of
# upstream.sha256 with its digest, and no other file), and patches/series applies to it in
# order exactly, each patch listed once and every patch in the folder listed.
set -euo pipefail
scripts="$(cd "$(dirname "$0")" && pwd)"
qsci="$scripts/../third_party/qscintilla"
cd "$qsci"

sha256sum --quiet --strict -c upstream.sha256
listed="$(awk '{print $2}' upstream.sha256 | LC_ALL=C sort)"
present="$(find LICENSE scintilla src -type f | LC_ALL=C sort)"
if [ "$listed" != "$present" ]; then
  echo "check-qscintilla.sh: the upstream tree has files that upstream.sha256 does not list" \
    "or lacks some it lists:" >&2
  diff <(echo "$listed") <(echo "$present") >&2 || true
  exit 1
fi

series="$(grep -vE '^(#|$)' patches/series | LC_ALL=C sort)"
files="$(cd patches && ls -- *.patch | LC_ALL=C sort)"
if [ "$series" != "$files" ] || [ -n "$(uniq -d <<<"$series")" ]; then
  echo "check-qscintilla.sh: patches/series and the patches in the folder differ:" >&2
  diff <(echo "$series") <(echo "$files") >&2 || true
  exit 1
fi

out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
"$scripts/apply-qscintilla-patches.sh" "$out/tree"
echo "check-qscintilla.sh: upstream tree unchanged, $(wc -l <<<"$series") patches apply"
