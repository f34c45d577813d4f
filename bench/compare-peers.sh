#!/usr/bin/env bash
# Times zuvconv against nkf and glibc iconv on the man-page corpus, each tool
# converting the same input file to an output file, in one interleaved run, and
# the floor: the input copied by cat. Every tool's output is made durable, as
# zuvconv -o's is: the peers and the floor are followed by sync. The EUC file
# with a JIS X 0212 character in every 100th line (euc-x0212) is converted too:
# zuvconv writes each as 〓 and warns (its messages go to a file), nkf and
# iconv -c drop them.
#
#   bench/compare-peers.sh [--reps N] [--small] [--no-build] [--zuvconv PATH] [--only DIRECTION]...
#
#   --reps N         timed runs per tool and direction after one warm-up run (default 5)
#   --small          use the 10 MB corpus instead of the ~90 MB one
#   --no-build       time the zuvconv that build-bench holds now
#   --zuvconv PATH   time that zuvconv instead (an older build, say); builds nothing
#   --only DIRECTION time only these directions (sjis-utf8, say); all by default
#
# Prints a table of median wall and CPU times, peak RSS and the ratios
# peer/zuvconv, then per direction the goal's ratios (zuvconv over the floor and over
# the faster peer, medians of the ratios within each run), and writes it with the raw
# timings to bench/results/.
set -euo pipefail
cd "$(dirname "$0")/.."
export LC_ALL=C

reps=5
size=""
build_zuvconv=yes
zuvconv_given=""
only=()
while [ $# -gt 0 ]; do
  case $1 in
    --reps) reps=${2:?--reps needs a number}; shift 2 ;;
    --small) size="10mb-"; shift ;;
    --no-build) build_zuvconv=no; shift ;;
    --zuvconv) zuvconv_given=${2:?--zuvconv needs a path}; build_zuvconv=no; shift 2 ;;
    --only) only+=("${2:?--only needs a direction}"); shift 2 ;;
    *) echo "usage: bench/compare-peers.sh [--reps N] [--small] [--no-build] [--zuvconv PATH] [--only DIRECTION]..." >&2; exit 2 ;;
  esac
done

build=build-bench
zuvconv=${zuvconv_given:-$build/bin/zuvconv}
corpus=bench/corpus
results=bench/results
out=$results/out
stamp=$(date +%Y%m%d-%H%M%S)
raw=$results/peers-$stamp.tsv
table=$results/peers-$stamp.txt

# input (its code, or the code and what it holds), target code, nkf's input and
# output code letters, iconv's code names
directions=(
  "sjis euc S e CP932 EUC-JP"
  "euc sjis E s EUC-JP CP932"
  "sjis jis S j CP932 ISO-2022-JP"
  "jis sjis J s ISO-2022-JP CP932"
  "euc jis E j EUC-JP ISO-2022-JP"
  "jis euc J e ISO-2022-JP EUC-JP"
  "euc-x0212 sjis E s EUC-JP CP932"
  "euc-x0212 jis E j EUC-JP ISO-2022-JP"
  "sjis utf8 S w CP932 UTF-8"
  "utf8 sjis W s UTF-8 CP932"
)
if [ ${#only[@]} -gt 0 ]; then
  chosen=()
  for entry in "${directions[@]}"; do
    read -r from to _ <<< "$entry"
    for wanted in "${only[@]}"; do
      if [ "$wanted" = "$from-$to" ]; then chosen+=("$entry"); fi
    done
  done
  [ ${#chosen[@]} -gt 0 ] || { echo "compare-peers: no direction named ${only[*]}" >&2; exit 2; }
  directions=("${chosen[@]}")
fi
# zuvconv-stdout is zuvconv writing to a redirected standard output: the same
# conversion without the temporary file, fsync and rename of a file OUTPUT.
tools=(zuvconv zuvconv-stdout nkf iconv floor)

prepare() {
  scripts/install-deps.sh bench/packages.txt
  if [ "$build_zuvconv" = yes ]; then
    scripts/build.sh "$build" -DZUV_BUILD_GUI=OFF -DZUV_BUILD_TESTS=OFF -DZUV_BUILD_BENCH=ON > /dev/null
  fi
  [ -x "$zuvconv" ] || { echo "compare-peers: $zuvconv is missing" >&2; exit 1; }
  bench/make-corpus.sh
  mkdir -p "$out"
}

input_file() { echo "$corpus/corpus-$size$1.txt"; }

# The code of an input: euc-x0212 is EUC.
code_of() { echo "${1%%-*}"; }

# iconv stops at a character the target cannot hold; -c drops it and goes on.
iconv_option() { if [ "$1" != "$(code_of "$1")" ]; then echo -c; fi; }

# Runs one tool once and fails when the tool fails; prints "wall_seconds peak_rss_kb user_seconds system_seconds".
run_tool() {
  local tool=$1 from=$2 to=$3 nkf_from=$4 nkf_to=$5 iconv_from=$6 iconv_to=$7
  local input output timing start end code
  input=$(input_file "$from")
  code=$(code_of "$from")
  output="$out/$tool-$from-$to.txt"
  timing="$out/time.txt"
  rm -f "$output"
  start=$EPOCHREALTIME
  case $tool in
    zuvconv)
      /usr/bin/time -f "%M %U %S" -o "$timing" "$zuvconv" --from "$code" --to "$to" -o "$output" "$input" \
        2> "$out/messages.txt" ;;
    zuvconv-stdout)
      /usr/bin/time -f "%M %U %S" -o "$timing" "$zuvconv" --from "$code" --to "$to" "$input" > "$output" \
        2> "$out/messages.txt" ;;
    nkf)
      # no MIME decoding, no half-width to full-width kana, line ends kept
      /usr/bin/time -f "%M %U %S" -o "$timing" sh -c 'nkf -"$1" -"$2" -x -m0 "$3" > "$4" && sync' \
        sh "$nkf_from" "$nkf_to" "$input" "$output" ;;
    iconv)
      # with -c glibc's iconv may end with status 1 for what it dropped
      /usr/bin/time -f "%M %U %S" -o "$timing" sh -c \
        's=0; iconv $5 -f "$1" -t "$2" "$3" > "$4" || s=$?; if [ $s -eq 0 ] || [ -n "$5" -a $s -eq 1 ]; then sync; else exit $s; fi' \
        sh "$iconv_from" "$iconv_to" "$input" "$output" "$(iconv_option "$from")" ;;
    floor)
      /usr/bin/time -f "%M %U %S" -o "$timing" sh -c 'cat "$1" > "$2" && sync' sh "$input" "$output" ;;
  esac
  end=$EPOCHREALTIME
  echo "$(awk -v s="$start" -v e="$end" 'BEGIN { printf "%.4f", e - s }') $(cat "$timing")"
}

# Two files hold the same text; JIS files are compared through nkf, since
# equal text may differ in its escape sequences (ESC ( J against ESC ( B).
same_text() {
  local code=$1 a=$2 b=$3
  if [ "$code" = jis ]; then
    cmp -s <(nkf -J -s -x -m0 "$a") <(nkf -J -s -x -m0 "$b")
  else
    cmp -s "$a" "$b"
  fi
}

# zuvconv's output converted back by zuvconv gives the input again. Of euc-x0212, whose
# JIS X 0212 characters become 〓, the output read back as SJIS is the SJIS file with
# 〓 (81 AC) at the start of every 100th line, and zuvconv warned of those lines alone.
check_round_trip() {
  local from=$1 to=$2 input output back code
  input=$(input_file "$from")
  code=$(code_of "$from")
  output="$out/zuvconv-$from-$to.txt"
  back="$out/back-$from-$to.txt"
  if [ "$code" = "$from" ]; then
    "$zuvconv" --from "$to" --to "$from" -o "$back" "$output"
    same_text "$from" "$back" "$input" && echo ok || echo FAILED
  else
    "$zuvconv" --from "$to" --to sjis -o "$back" "$output"
    if cmp -s "$back" <(sed '100~100s/^/\x81\xac/' "$(input_file sjis)") &&
      cmp -s <("$zuvconv" --from "$code" --to "$to" "$input" 2>&1 > /dev/null |
        sed -n 's/^zuvconv: [^:]*:\([0-9]*\): 1 character has no .*/\1/p') \
        <(seq 100 100 "$(wc -l < "$input")"); then
      echo ok
    else
      echo FAILED
    fi
  fi
  rm -f "$back"
}

# zuvconv's output holds the same text as iconv's (iconv -c drops what zuvconv writes as 〓).
check_against_iconv() {
  local from=$1 to=$2
  if [ "$(code_of "$from")" != "$from" ]; then
    echo "not compared"
  elif same_text "$to" "$out/zuvconv-$from-$to.txt" "$out/iconv-$from-$to.txt"; then
    echo same
  else
    echo DIFFERS
  fi
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Median over the counted runs of one tool and direction of a column of the raw
# table: 4 wall seconds, 5 CPU seconds (user + system), 6 peak RSS in KB.
stat_of() {
  local direction=$1 tool=$2 column=$3
  awk -F'\t' -v d="$direction" -v t="$tool" -v c="$column" '$1 == d && $2 == t && $3 > 0 { print $c }' "$raw" | median
}

load_average() { cut -d' ' -f1-3 /proc/loadavg; }

measure() {
  local rep entry tool from to wall rss user sys
  printf 'direction\ttool\trun\twall_s\tcpu_s\tpeak_rss_kb\tuser_s\tsys_s\n' > "$raw"
  for ((rep = 0; rep <= reps; rep++)); do
    for entry in "${directions[@]}"; do
      read -r from to _ <<< "$entry"
      for tool in "${tools[@]}"; do
        # run 0 is the warm-up: it fills the page cache and is not counted
        run_tool "$tool" $entry > "$out/run.txt"
        read -r wall rss user sys < "$out/run.txt"
        printf '%s\t%s\t%d\t%s\t%s\t%s\t%s\t%s\n' "$from-$to" "$tool" "$rep" "$wall" \
          "$(awk -v u="$user" -v s="$sys" 'BEGIN { printf "%.2f", u + s }')" "$rss" "$user" "$sys" >> "$raw"
      done
    done
    echo "compare-peers: run $rep of $reps done" >&2
  done
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1fx", a / b }'; }

row='%-14s  %-15s  %7s  %6s  %11s  %5s  %10s  %9s\n'

# One line per tool: its medians and its times as a multiple of zuvconv -o's.
report_direction() {
  local from=$1 to=$2 direction="$1-$2" bytes tool wall cpu rss zuv_wall zuv_cpu
  bytes=$(stat -c %s "$(input_file "$from")")
  zuv_wall=$(stat_of "$direction" zuvconv 4)
  zuv_cpu=$(stat_of "$direction" zuvconv 5)
  for tool in "${tools[@]}"; do
    wall=$(stat_of "$direction" "$tool" 4)
    cpu=$(stat_of "$direction" "$tool" 5)
    rss=$(stat_of "$direction" "$tool" 6)
    printf "$row" "$direction" "$tool" "$(printf %.3f "$wall")" "$(printf %.2f "$cpu")" \
      "$(awk -v r="$rss" 'BEGIN { printf "%.0f", r / 1024 }')" \
      "$(awk -v b="$bytes" -v w="$wall" 'BEGIN { printf "%.0f", b / 1e6 / w }')" \
      "$(ratio "$wall" "$zuv_wall")" "$(ratio "$cpu" "$zuv_cpu")"
  done
}

# The medians, over the counted runs, of zuvconv -o's wall time divided by the floor's and
# by the faster peer's in the same run: runs a few seconds apart share the machine's load,
# which the medians of separate tools do not.
paired_ratios() {
  local direction=$1
  awk -F'\t' -v d="$direction" '
    $1 == d && $3 > 0 { wall[$3, $2] = $4; runs[$3] = 1 }
    function median(a, n,   i, j, t) {
      for (i = 2; i <= n; i++) for (j = i; j > 1 && a[j - 1] > a[j]; j--) { t = a[j]; a[j] = a[j - 1]; a[j - 1] = t }
      return (n % 2) ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
    }
    END {
      n = 0
      for (r in runs) {
        n++
        floor[n] = wall[r, "zuvconv"] / wall[r, "floor"]
        p = wall[r, "nkf"] < wall[r, "iconv"] ? wall[r, "nkf"] : wall[r, "iconv"]
        peer[n] = wall[r, "zuvconv"] / p
      }
      printf "%.2f %.2f\n", median(floor, n), median(peer, n)
    }' "$raw"
}

# "met" when zuvconv -o takes at most 2.5 times the floor and at most half the faster peer.
goal_of() {
  awk -v f="$1" -v p="$2" 'BEGIN { print (f <= 2.5 && p <= 0.5) ? "met" : "MISSED" }'
}

report() {
  local entry from to direction goal round_trip versus_iconv floor_ratio peer_ratio all_met=yes
  {
    echo "zuvconv against nkf and glibc iconv: median of $reps runs after a warm-up, warm page cache"
    echo "$(nproc) cores; load average before the runs $load_before, after $(load_average)"
    echo "zuvconv ${zuvconv_given:-$(git log -1 --format='%h %cd' --date=short -- codec cli)}, $(nkf --version 2>&1 | head -1), $(iconv --version | head -1)"
    for entry in "${directions[@]}"; do
      read -r from to _ <<< "$entry"
      echo "input $from-$to: $(input_file "$from") ($(stat -c %s "$(input_file "$from")") bytes)"
    done
    echo
    printf "$row" direction tool "wall s" "cpu s" "peak RSS MB" "MB/s" "wall ratio" "cpu ratio"
    for entry in "${directions[@]}"; do
      read -r from to _ <<< "$entry"
      report_direction "$from" "$to"
    done
    echo
    for entry in "${directions[@]}"; do
      read -r from to _ <<< "$entry"
      direction="$from-$to"
      read -r floor_ratio peer_ratio <<< "$(paired_ratios "$direction")"
      goal=$(goal_of "$floor_ratio" "$peer_ratio")
      round_trip=$(check_round_trip "$from" "$to")
      versus_iconv=$(check_against_iconv "$from" "$to")
      [ "$goal" = met ] && [ "$round_trip" = ok ] || all_met=no
      echo "$direction: zuvconv/floor ${floor_ratio}x, zuvconv/faster peer ${peer_ratio}x: goal $goal, round trip through zuvconv $round_trip, text against iconv's $versus_iconv"
    done
    echo "(ratios: medians of the ratios within each run)"
    echo "goal (zuvconv -o within 2.5x the floor and 2x faster than the faster peer in wall time, round trips intact) on every direction: $all_met"
  } | tee "$table"
  cp "$table" "$results/peers-latest.txt"
  cp "$raw" "$results/peers-latest.tsv"
}

prepare
load_before=$(load_average)
measure
report
rm -rf "$out"
