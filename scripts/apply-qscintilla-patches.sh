#!/usr/bin/env bash
# apply-qscintilla-patches.sh OUT_DIR: copies the upstream tree of third_party/qscintilla
# (LICENSE, scintilla/, src/) to OUT_DIR and applies its patches/series to it in order. Each patch must apply exactly:
# no fuzz, no offset, not reversed. Files whose content comes out the same keep their time
# stamps, so a change to one patch recompiles only what it touches.
set -euo pipefail
here="$(cd "$(dirname "$0")/../third_party/qscintilla" && pwd)"
out="${1:?usage: apply-qscintilla-patches.sh OUT_DIR}"
work="$out.new"

rm -rf "$work"
mkdir -p "$work"
cp -R "$here/LICENSE" "$here/scintilla" "$here/src" "$work/"

while read -r name; do
  case "$name" in '' | '#'*) continue ;; esac
  if ! log="$(patch -p1 --fuzz=0 --forward --batch --no-backup-if-mismatch \
    --reject-file=- -d "$work" -i "$here/patches/$name" 2>&1)"; then
    printf '%s\n' "$log" >&2
    echo "apply-qscintilla-patches.sh: $name does not apply" >&2
    exit 1
  fi
  if grep -qiE 'offset|fuzz|reversed' <<<"$log"; then
    printf '%s\n' "$log" >&2
    echo "apply-qscintilla-patches.sh: $name applies only with offsets; make it again against the" \
      "tree before it" >&2
    exit 1
  fi
done <"$here/patches/series"

# Bring OUT_DIR up to date from the new copy.
mkdir -p "$out"
(cd "$work" && find . -type f) | while read -r file; do
  if ! cmp -s "$work/$file" "$out/$file"; then
    mkdir -p "$(dirname "$out/$file")"
    cp "$work/$file" "$out/$file"
  fi
done
(cd "$out" && find . -type f) | while read -r file; do
  [ -e "$work/$file" ] || rm "$out/$file"
done
rm -rf "$work"
