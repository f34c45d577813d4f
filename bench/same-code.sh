#!/usr/bin/env bash
# Converts the man-page corpus to the code it is in and checks that zuvconv gives back every
# byte (the line ends are CR LF throughout and kept):
#
#   corpus-euc.txt        make-corpus.sh's EUC file (glibc iconv from CP932)
#   corpus-jis.txt        make-corpus.sh's JIS file (glibc iconv: ESC ( B before each line end)
#   corpus-jis-nkf.txt    the SJIS file through nkf -j, as another tool writes JIS
#   corpus-euc-0212.txt   the pages straight from UTF-8 to EUC-JP, ten times over: with the
#                         JIS X 0212 characters that glibc writes as 0x8F and two bytes
#
# Usage: bench/same-code.sh [ZUVCONV]   (default build-bench/bin/zuvconv, built if missing)
set -euo pipefail
cd "$(dirname "$0")/.."
export LC_ALL=C
zuvconv=${1:-build-bench/bin/zuvconv}
corpus=bench/corpus

if [ ! -x "$zuvconv" ]; then
  scripts/build.sh build-bench -DZUV_BUILD_GUI=OFF -DZUV_BUILD_TESTS=OFF > /dev/null
fi
bench/make-corpus.sh
scripts/install-deps.sh bench/packages.txt

if [ ! -s "$corpus/corpus-jis-nkf.txt" ] || [ "$corpus/corpus-sjis.txt" -nt "$corpus/corpus-jis-nkf.txt" ]; then
  nkf -S -j -x -m0 "$corpus/corpus-sjis.txt" > "$corpus/corpus-jis-nkf.txt"
fi
if [ ! -s "$corpus/corpus-euc-0212.txt" ]; then
  base=$(mktemp)
  find /usr/share/man/ja -type f -name '*.gz' -print0 | sort -z | xargs -0 zcat \
    | iconv -c -f UTF-8 -t EUC-JP 2> /dev/null | sed 's/$/\r/' > "$base" || true
  : > "$corpus/corpus-euc-0212.txt"
  for _ in 1 2 3 4 5 6 7 8 9 10; do cat "$base" >> "$corpus/corpus-euc-0212.txt"; done
  rm -f "$base"
fi

out=$(mktemp)
trap 'rm -f "$out"' EXIT
status=0
check() {
  local code=$1 file=$corpus/$2
  "$zuvconv" --from "$code" --to "$code" -o "$out" "$file"
  if cmp -s "$out" "$file"; then
    echo "$2: $(stat -c %s "$file") bytes, --from $code --to $code gives every byte back"
  else
    echo "$2: --from $code --to $code changes $(cmp -l "$out" "$file" | wc -l) bytes" \
      "(sizes $(stat -c %s "$out") and $(stat -c %s "$file"))"
    status=1
  fi
}
check euc corpus-euc.txt
check jis corpus-jis.txt
check jis corpus-jis-nkf.txt
check euc corpus-euc-0212.txt
echo "corpus-euc-0212.txt: $(grep -c $'\x8f' "$corpus/corpus-euc-0212.txt") lines with 0x8F"
exit "$status"
