#!/usr/bin/env bash
# Asks zuvconv --guess, nkf -g, uchardet, Python's chardet and charset_normalizer the code
# of every file of the labelled corpus of make-detect-corpus.sh, and prints per tool the
# share of right answers by family and length (the file's first 16, 32, ... bytes, or all
# of it).
#
#   bench/detect-peers.sh [--small] [--zuvconv PATH] [--tools zuvconv,nkf,...]
#
#   --small          every fifth source of each family only (a quick look)
#   --zuvconv PATH   ask that zuvconv (default build/bin/zuvconv, from the top of the
#                    repository); nothing is built
#   --tools LIST     ask only these tools, of zuvconv, nkf, uchardet, chardet, cn
#
# What is right: a file whose bytes are all printable ASCII, TAB, LF, CR or FF reads the
# same in any code that extends ASCII, so any such answer is right for it, whatever its
# family. Otherwise the family names the right answers (see right() below and
# bench/README.md). Writes the table and every answer to bench/results/.
set -euo pipefail
cd "$(dirname "$0")/.."
export LC_ALL=C

all_tools=(zuvconv nkf uchardet chardet cn)
tools=("${all_tools[@]}")
zuvconv=build/bin/zuvconv
small=no
usage="usage: bench/detect-peers.sh [--small] [--zuvconv PATH] [--tools zuvconv,nkf,uchardet,chardet,cn]"
while [ $# -gt 0 ]; do
  case $1 in
    --small) small=yes; shift ;;
    --zuvconv) zuvconv=${2:?--zuvconv needs a path}; shift 2 ;;
    --tools) IFS=, read -ra tools <<< "${2:?--tools needs a list}"; shift 2 ;;
    *) echo "$usage" >&2; exit 2 ;;
  esac
done
for tool in "${tools[@]}"; do
  [[ " ${all_tools[*]} " = *" $tool "* ]] || { echo "detect-peers: no tool $tool; $usage" >&2; exit 2; }
done

corpus=bench/corpus/detect
results=bench/results
work=$PWD/$results/detect-work
stamp=$(date +%Y%m%d-%H%M%S)
raw=$results/detect-$stamp.tsv
table=$results/detect-$stamp.txt
lengths=(16 32 64 128 256 1024 whole)
python=/usr/bin/python3 # Debian's, which has Debian's chardet and charset_normalizer

# "PATH<TAB>ANSWER" for each path (relative to the corpus) on standard input, in one
# process: chardet's or charset_normalizer's answer (None when it has none), or for
# "plain" yes when the bytes are all printable ASCII, TAB, LF, CR or FF.
python_answers() {
  (cd "$corpus" && "$python" -c '
import sys
mode = sys.argv[1]
if mode == "chardet":
    import chardet
    def answer(data): return chardet.detect(data)["encoding"]
elif mode == "cn":
    import charset_normalizer
    def answer(data):
        best = charset_normalizer.from_bytes(data).best()
        return best.encoding if best else None
else:
    plain = bytes([9, 10, 12, 13]) + bytes(range(32, 127))
    def answer(data): return "no" if data.translate(None, plain) else "yes"
for path in sys.stdin.read().splitlines():
    with open(path, "rb") as f:
        print(f"{path}\t{answer(f.read())}")' "$1")
}

# nkf -g and uchardet print "PATH: ANSWER" for each of several files (only the answer for
# one, so /dev/null goes first in every call).
named_answers() {
  (cd "$corpus" && xargs -d '\n' -n 1000 "$@" /dev/null) |
    awk '{ i = index($0, ": "); path = substr($0, 1, i - 1)
           if (path != "/dev/null") print path "\t" substr($0, i + 2) }'
}

# zuvconv --guess prints "PATH: CODE NEWLINE"; it is asked one file at a time, so that a
# failure (its exit status and standard error are the answer then) is that file's alone.
zuvconv_answers() (
  local path answer status
  cd "$corpus"
  while IFS= read -r path; do
    status=0
    answer=$("$work/zuvconv" --guess "$path" 2> "$work/zuvconv.err") || status=$?
    if [ "$status" -eq 0 ]; then
      answer=${answer#"$path: "}
      answer=${answer%% *}
    else
      answer="error: exit $status: $(tr '\t\n' '  ' < "$work/zuvconv.err")"
    fi
    printf '%s\t%s\n' "$path" "$answer"
  done < "$work/files"
)

answers_of() {
  case $1 in
    zuvconv) zuvconv_answers ;;
    nkf) named_answers nkf -g < "$work/files" ;;
    uchardet) named_answers uchardet < "$work/files" ;;
    chardet | cn) python_answers "$1" < "$work/files" ;;
  esac
}

# Every answer with its family, length and whether it is right, from the answers of each
# tool and the plain ASCII files.
score() {
  awk -F'\t' -v OFS='\t' '
    function norm(a) { a = toupper(a); gsub(/[-_ ]/, "", a); return a }
    # a code that reads printable ASCII as ASCII (zuvconv says UNKNOWN for pure ASCII)
    function extends_ascii(a) {
      return a != "" && a !~ /^(UTF16|UTF32|UTF7|BINARY|NONE|ERROR)/ &&
        a !~ /^(CP|IBM)(037|273|424|500|875|1026|1140)$/
    }
    function right(family, a, is_plain) {
      if (is_plain || family == "ascii") return extends_ascii(a)
      # the JIS X 0213 forms read these files, all JIS X 0208, the same
      if (family ~ /sjis$/) return a ~ /^(SHIFTJIS|SJIS|CP932|WINDOWS31J|MS932|SHIFTJIS2004|SHIFTJISX0213)$/
      if (family ~ /euc$/) return a ~ /^(EUCJP|EUC|EUCJPMS|CP51932|EUCJIS2004|EUCJISX0213)$/
      if (family == "ja-jis") return a ~ /^(ISO2022JP|JIS)/
      if (family == "ja-utf8bom") return a ~ /^UTF8/
      if (family ~ /utf8$/) return a == "UTF8"
      if (family ~ /^utf16/) return a ~ /^UTF16/
      if (family ~ /^binary/) return a == "BINARY" || a == "NONE"
    }
    FNR == 1 { file++ }
    file == 1 { plain[$1] = $2 == "yes"; next }
    {
      split($1, part, "/")
      a = norm($2)
      # uchardet says unknown when it names no code
      if ($3 == "uchardet" && a == "UNKNOWN") a = "NONE"
      print $1, part[1], part[2], $3, $2, right(part[1], a, plain[$1]) ? 1 : 0
    }' "$work/plain" <(for tool in "${tools[@]}"; do sed "s/\$/\t$tool/" "$work/answers-$tool"; done)
}

# The number of files, then per tool a block of family rows, one column per length: the
# share of right answers.
report() {
  local tool version
  echo "Kanji-code detection on bench/corpus/detect$([ "$small" = yes ] && echo ", every fifth source") ($(date +%F))"
  for tool in "${tools[@]}"; do
    case $tool in
      zuvconv) version="$zuvconv built $zuvconv_built, work tree at $(git rev-parse --short HEAD)" ;;
      nkf) version=$(dpkg-query -W -f='nkf ${Version}' nkf) ;;
      uchardet) version=$(dpkg-query -W -f='uchardet ${Version}' uchardet) ;;
      chardet) version=$(dpkg-query -W -f='python3-chardet ${Version}' python3-chardet) ;;
      cn) version=$(dpkg-query -W -f='python3-charset-normalizer ${Version}' python3-charset-normalizer) ;;
    esac
    echo "$tool: $version"
  done
  awk -F'\t' -v tools="files ${tools[*]}" -v lengths="${lengths[*]}" '
    FNR == NR { family[++families] = $1; next }
    FNR == 2 { first = $4 }
    FNR > 1 {
      count[$4, $2, $3]++; right[$4, $2, $3] += $6
      if ($4 == first) count["files", $2, $3]++
    }
    END {
      nt = split(tools, tool, " "); nl = split(lengths, len, " ")
      for (t = 1; t <= nt; t++) {
        printf "\n%-16s", tool[t] == "files" ? "files" : tool[t] " % right"
        for (l = 1; l <= nl; l++) printf "%7s", len[l]
        printf "\n"
        for (f = 1; f <= families; f++) {
          printf "%-16s", family[f]
          for (l = 1; l <= nl; l++) {
            n = count[tool[t], family[f], len[l]]
            if (tool[t] == "files") printf "%7d", n
            else if (n) printf "%7.1f", 100 * right[tool[t], family[f], len[l]] / n
            else printf "%7s", "-"
          }
          printf "\n"
        }
      }
    }' "$corpus/.families" "$raw"
}

main() {
  scripts/install-deps.sh bench/packages.txt
  bench/make-detect-corpus.sh
  rm -rf "$work"
  mkdir -p "$work"
  if [[ " ${tools[*]} " = *" zuvconv "* ]]; then
    [ -x "$zuvconv" ] || { echo "detect-peers: $zuvconv is missing" >&2; exit 1; }
    # asked as a copy, so that a rebuild during the run does not mix two builds
    zuvconv_built=$(date -r "$zuvconv" '+%F %H:%M')
    cp "$zuvconv" "$work/zuvconv"
  fi
  (cd "$corpus" && find . -type f ! -name '.*' | sed 's|^\./||' | sort) |
    if [ "$small" = yes ]; then awk -F/ '$3 % 5 == 1'; else cat; fi > "$work/files"
  python_answers plain < "$work/files" > "$work/plain"
  # all tools at once: the Python libraries take longest, each on its own core
  local tool pids=()
  for tool in "${tools[@]}"; do
    answers_of "$tool" > "$work/answers-$tool" &
    pids+=($!)
  done
  for pid in "${pids[@]}"; do wait "$pid"; done
  { printf 'file\tfamily\tlength\ttool\tanswer\tright\n'; score; } > "$raw"
  report | tee "$table"
  cp "$table" "$results/detect-latest.txt"
  cp "$raw" "$results/detect-latest.tsv"
  rm -rf "$work"
}

main
