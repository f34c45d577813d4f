#!/usr/bin/env bash
# Builds the labelled corpus for bench/detect-peers.sh in bench/corpus/detect/ from files
# of this machine that were written elsewhere: Debian's man pages (Japanese, German,
# French, Polish, Russian, English), programs, libraries, icons. Quick when it is there.
#
#   FAMILY/whole/NAME   a whole file whose code is FAMILY
#   FAMILY/LEN/NAME     its first LEN bytes (16, 32, 64, 128, 256, 1024), cut wherever
#                       they fall, mid-character too, as a detector meets them
#
# NAME starts with the source's number in its family's sample (so the ja-* families
# of one page share a NAME). The Japanese and latin-utf8 pages are taken from their first
# line that is not plain ASCII on. Families:
#
#   ja-sjis ja-euc ja-jis        Japanese pages converted by glibc iconv (CP932, EUC-JP,
#                                ISO-2022-JP); pages that do not convert cleanly into every
#                                code here are left out of all families
#   ja-utf8 ja-utf8bom           the same pages as they are, and with a byte order mark
#   ja-hwkana-sjis ja-hwkana-euc the same pages with their katakana half-width (a voiced one
#                                becomes kana + ﾞ or ﾟ), in CP932 and EUC-JP; pages without
#                                katakana are left out
#   utf16le utf16be              the same pages as UTF-16 with a byte order mark
#   utf16le-nobom utf16be-nobom  the same without one
#   latin-utf8                   German, French, Polish and Russian pages, their own bytes
#   ascii                        English pages (man1) whose bytes are all printable ASCII,
#                                TAB, LF, CR or FF
#   binary-elf binary-png binary-gzip  programs and libraries of at most 1 MiB, icons,
#                                compressed English man pages
set -euo pipefail
cd "$(dirname "$0")/.."
export LC_ALL=C

corpus=bench/corpus/detect
work=$corpus.work
lengths=(16 32 64 128 256 1024)
families=(ja-sjis ja-euc ja-jis ja-utf8 ja-utf8bom ja-hwkana-sjis ja-hwkana-euc
  utf16le utf16be utf16le-nobom utf16be-nobom latin-utf8 ascii binary-elf binary-png binary-gzip)
stamp=$corpus/.stamp
stamp_text="$(sha1sum bench/make-detect-corpus.sh | cut -c1-12) $(dpkg-query -W -f='${Package} ${Version} ' \
  manpages manpages-ja manpages-de manpages-fr manpages-pl manpages-ru 2>/dev/null || true)"

# UTF-8 text on standard input with its katakana made half-width through the inverse of
# NFKC on U+FF61-U+FF9F: ガ (NFD カ + U+3099) becomes ｶﾞ, and 。「」、・ー become ｡｢｣､･ｰ too.
narrow_kana() {
  /usr/bin/python3 -c '
import sys, unicodedata
half = {unicodedata.normalize("NFKC", chr(c)): chr(c) for c in range(0xFF61, 0xFFA0)}
def narrow(ch):
    parts = unicodedata.normalize("NFD", ch)
    return "".join(half[p] for p in parts) if all(p in half for p in parts) else ch
text = sys.stdin.read()
sys.stdout.write(text.translate({ord(ch): narrow(ch) for ch in set(text)}))'
}

# Standard input from its first line that holds a byte other than printable ASCII or TAB:
# the pages open with roff comments in English, which would leave most short prefixes
# pure ASCII and so show nothing of a detector.
from_first_non_ascii_line() { sed -n $'/[^\t -~]/,$p'; }

# About $1 lines of standard input, evenly spaced, the first one first.
sample() {
  awk -v n="$1" '{ line[NR] = $0 }
    END { step = NR > n ? NR / n : 1; for (i = 1; i <= NR; i += step) print line[int(i)] }'
}

# Paths on standard input of files whose first bytes are $1.
with_magic() {
  local path head
  while IFS= read -r path; do
    IFS= read -r -N ${#1} head < "$path" || true
    if [ "$head" = "$1" ]; then echo "$path"; fi
  done
}

# "NUMBER-PATH" with the path's / and odd characters made _, so no name holds ": ".
name_of() { printf '%03d-%s' "$1" "$(printf %s "$2" | tr -c 'A-Za-z0-9._+-' _)"; }

# Standard input as FAMILY/whole/NAME, and its first LEN bytes as FAMILY/LEN/NAME for
# every LEN below its size.
add() {
  local family=$1 name=$2 whole=$corpus/$1/whole/$2 size len
  cat > "$whole"
  size=$(stat -c %s "$whole")
  for len in "${lengths[@]}"; do
    if [ "$size" -gt "$len" ]; then head -c "$len" "$whole" > "$corpus/$family/$len/$name"; fi
  done
}

make_japanese() {
  local page name i=0 dropped=0 sampled
  sampled=$(find /usr/share/man/ja -type f -name '*.gz' | sort | sample 240)
  while IFS= read -r page; do
    i=$((i + 1))
    name=$(name_of $i "$(basename "${page%.gz}")")
    zcat "$page" | from_first_non_ascii_line > "$work/utf8"
    narrow_kana < "$work/utf8" > "$work/hwkana"
    if ! { iconv -f UTF-8 -t CP932 < "$work/utf8" > "$work/sjis" &&
      iconv -f UTF-8 -t EUC-JP < "$work/utf8" > "$work/euc" &&
      iconv -f UTF-8 -t ISO-2022-JP < "$work/utf8" > "$work/jis" &&
      iconv -f UTF-8 -t CP932 < "$work/hwkana" > "$work/hwkana-sjis" &&
      iconv -f UTF-8 -t EUC-JP < "$work/hwkana" > "$work/hwkana-euc"; } 2> /dev/null; then
      dropped=$((dropped + 1))
      continue
    fi
    add ja-sjis "$name" < "$work/sjis"
    add ja-euc "$name" < "$work/euc"
    add ja-jis "$name" < "$work/jis"
    add ja-utf8 "$name" < "$work/utf8"
    { printf '\xef\xbb\xbf'; cat "$work/utf8"; } | add ja-utf8bom "$name"
    if ! cmp -s "$work/utf8" "$work/hwkana"; then
      add ja-hwkana-sjis "$name" < "$work/hwkana-sjis"
      add ja-hwkana-euc "$name" < "$work/hwkana-euc"
    fi
    iconv -f UTF-8 -t UTF-16LE < "$work/utf8" > "$work/le"
    iconv -f UTF-8 -t UTF-16BE < "$work/utf8" > "$work/be"
    { printf '\xff\xfe'; cat "$work/le"; } | add utf16le "$name"
    { printf '\xfe\xff'; cat "$work/be"; } | add utf16be "$name"
    add utf16le-nobom "$name" < "$work/le"
    add utf16be-nobom "$name" < "$work/be"
  done <<< "$sampled"
  echo "make-detect-corpus: $dropped of $i Japanese pages do not convert cleanly, left out" >&2
}

make_latin() {
  local lang page i=0
  for lang in de fr pl ru; do
    while IFS= read -r page; do
      zcat "$page" | from_first_non_ascii_line > "$work/page"
      if [ -s "$work/page" ] && iconv -f UTF-8 -t UTF-8 < "$work/page" > /dev/null 2>&1; then
        i=$((i + 1))
        add latin-utf8 "$(name_of $i "$lang-$(basename "${page%.gz}")")" < "$work/page"
      fi
    done < <(find "/usr/share/man/$lang" -type f -name '*.gz' | sort | sample 50)
  done
}

make_ascii() {
  local page i=0
  while IFS= read -r page; do
    zcat "$page" > "$work/page"
    if ! grep -q $'[^\t\f\r -~]' "$work/page"; then
      i=$((i + 1))
      add ascii "$(name_of $i "$(basename "${page%.gz}")")" < "$work/page"
    fi
  done < <(find /usr/share/man/man1 -type f -name '*.gz' | sort | sample 240)
}

# $1 family, $2 magic bytes, then the places to look in.
make_binary() {
  local family=$1 magic=$2 path i=0
  shift 2
  while IFS= read -r path; do
    i=$((i + 1))
    add "$family" "$(name_of $i "${path#/}")" < "$path"
  done < <(find "$@" -type f -size -1025k | sort | with_magic "$magic" | sample 100)
}

main() {
  if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$stamp_text" ]; then exit 0; fi
  scripts/install-deps.sh bench/packages.txt
  echo "make-detect-corpus: building $corpus" >&2
  rm -rf "$corpus" "$work"
  local family len
  for family in "${families[@]}"; do
    for len in "${lengths[@]}" whole; do mkdir -p "$corpus/$family/$len"; done
  done
  mkdir -p "$work"
  make_japanese
  make_latin
  make_ascii
  make_binary binary-elf $'\x7fELF' /usr/bin /usr/lib
  make_binary binary-png $'\x89PNG' /usr/share/icons /usr/share/pixmaps
  make_binary binary-gzip $'\x1f\x8b' /usr/share/man/man1
  rm -rf "$work"
  for family in "${families[@]}"; do
    echo "$family: $(find "$corpus/$family/whole" -type f | wc -l) files, $(du -sb "$corpus/$family/whole" | cut -f1) bytes whole" >&2
  done
  printf '%s\n' "${families[@]}" > "$corpus/.families"
  echo "$stamp_text" > "$stamp"
}

main
