#!/usr/bin/env bash
# Times zuvconv --in-place against nkf --overwrite and an iconv + mv loop over a tree of
# about 10,000 separate files (the Japanese man pages, ten copies, each page a file, as
# CP932 with CR LF), each converting the whole tree in place from SJIS to EUC two files at
# a time, every run on a fresh copy of the tree, in one interleaved run.
#
#   bench/batch-peers.sh [--reps N] [--no-build]   the comparison: medians of N runs (5)
#   bench/batch-peers.sh --pool TOOL COUNT         COUNT fresh copies of the tree for TOOL
#   bench/batch-peers.sh --one TOOL                converts TOOL's next fresh copy
#
# ZUVCONV=PATH times that zuvconv (with --no-build) instead of build-bench's.
# --pool and --one let an outside timer time a single conversion as a whole command: the
# copy is made beforehand and costs the timed command nothing. TOOL is zuvconv, nkf or
# iconv. The table and every run go to bench/results/batch-*.txt.
set -euo pipefail
cd "$(dirname "$0")/.."
export LC_ALL=C

source bench/make-corpus.sh

build=build-bench
zuvconv=${ZUVCONV:-$build/bin/zuvconv}
tree=bench/corpus/tree-sjis
copies=10
work=bench/results/batch-work
tools=(zuvconv nkf iconv)

# Ten copies of every page, one file a page, under tree/copyN/manX/.
make_tree() {
  local expected
  expected=$(find "$pages" -type f -name '*.gz' | wc -l)
  if [ -d "$tree" ] && [ "$(find "$tree" -type f | wc -l)" -eq $((expected * copies)) ]; then
    return
  fi
  scripts/install-deps.sh bench/packages.txt
  echo "batch-peers: building $tree from $pages" >&2
  rm -rf "$tree"
  local page name i
  while IFS= read -r -d '' page; do
    name=${page#"$pages"/}
    name=${name%.gz}.txt
    mkdir -p "$tree/copy0/$(dirname "$name")"
    zcat "$page" | to_shared_sjis > "$tree/copy0/$name"
  done < <(find "$pages" -type f -name '*.gz' -print0 | sort -z)
  for ((i = 1; i < copies; i++)); do
    cp -a "$tree/copy0" "$tree/copy$i"
  done
}

# The conversion of the tree under $1 in place, two files at a time.
convert() {
  local tool=$1 dir=$2
  case $tool in
    zuvconv) find "$dir" -type f -print0 | xargs -0 "$zuvconv" --in-place -j2 --to euc 2> /dev/null ;;
    nkf) find "$dir" -type f -print0 | xargs -0 -P2 nkf --overwrite -e ;;
    iconv) find "$dir" -type f -print0 | xargs -0 -P2 -n 500 sh -c \
      'for f; do iconv -f CP932 -t EUC-JP "$f" > "$f.tmp" && mv "$f.tmp" "$f"; done' sh ;;
    *) echo "batch-peers: unknown tool $tool" >&2; exit 2 ;;
  esac
}

pool() {
  local tool=$1 count=$2 i
  make_tree
  rm -rf "${work:?}/pool-$tool" "$work/used-$tool"
  mkdir -p "$work/pool-$tool"
  for ((i = 0; i < count; i++)); do
    cp -a "$tree" "$work/pool-$tool/$i"
  done
  sync
}

one() {
  local tool=$1 next used
  next=$(find "$work/pool-$tool" -mindepth 1 -maxdepth 1 -type d | sort | head -n 1)
  [ -n "$next" ] || { echo "batch-peers: no fresh copy left for $tool" >&2; exit 1; }
  mkdir -p "$work/used-$tool"
  used=$work/used-$tool/$(basename "$next")
  mv "$next" "$used"
  convert "$tool" "$used"
}

median() {
  sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}

compare() {
  local reps=$1 stamp rep tool log table
  stamp=$(date +%Y%m%d-%H%M%S)
  log=bench/results/batch-$stamp.tsv
  table=bench/results/batch-$stamp.txt
  mkdir -p bench/results
  make_tree
  printf 'rep\ttool\twall\tuser\tsys\n' > "$log"
  for ((rep = 0; rep <= reps; rep++)); do
    for tool in "${tools[@]}"; do
      rm -rf "${work:?}/$tool"
      mkdir -p "$work"
      cp -a "$tree" "$work/$tool"
      sync
      /usr/bin/time -f "$rep\t$tool\t%e\t%U\t%S" -a -o "$log" \
        bench/batch-peers.sh --convert "$tool" "$work/$tool"
    done
  done
  {
    echo "zuvconv --in-place against nkf --overwrite and iconv + mv, $(find "$tree" -type f | wc -l) files"
    echo "($(du -sb "$tree" | cut -f1) bytes), SJIS -> EUC, two at a time; median of $reps runs after a warm-up"
    echo "$(nproc) cores; load average after the runs $(cut -d' ' -f1-3 /proc/loadavg)"
    printf '%-8s %8s %8s %8s %12s\n' tool "wall s" "user s" "sys s" "wall/zuvconv"
    local zwall wall
    zwall=$(awk -F'\t' '$1 > 0 && $2 == "zuvconv" { print $3 }' "$log" | median)
    for tool in "${tools[@]}"; do
      wall=$(awk -F'\t' -v t="$tool" '$1 > 0 && $2 == t { print $3 }' "$log" | median)
      printf '%-8s %8s %8s %8s %11.1fx\n' "$tool" "$wall" \
        "$(awk -F'\t' -v t="$tool" '$1 > 0 && $2 == t { print $4 }' "$log" | median)" \
        "$(awk -F'\t' -v t="$tool" '$1 > 0 && $2 == t { print $5 }' "$log" | median)" \
        "$(echo "$wall / $zwall" | bc -l)"
    done
    for tool in nkf iconv; do
      if diff -rq "$work/zuvconv" "$work/$tool" > /dev/null; then
        echo "output of zuvconv and $tool: the same bytes"
      else
        echo "output of zuvconv and $tool: DIFFERENT"
      fi
    done
  } | tee "$table"
  rm -rf "${work:?}"
}

case ${1:-} in
  --convert) convert "${2:?TOOL}" "${3:?DIR}" ;;
  --pool) pool "${2:?TOOL}" "${3:?COUNT}" ;;
  --one) one "${2:?TOOL}" ;;
  *)
    reps=5
    build_zuvconv=yes
    while [ $# -gt 0 ]; do
      case $1 in
        --reps) reps=${2:?--reps needs a number}; shift 2 ;;
        --no-build) build_zuvconv=no; shift ;;
        *) echo "usage: bench/batch-peers.sh [--reps N] [--no-build] | --pool TOOL COUNT | --one TOOL" >&2; exit 2 ;;
      esac
    done
    if [ "$build_zuvconv" = yes ]; then
      scripts/install-deps.sh bench/packages.txt
      scripts/build.sh "$build" -DZUV_BUILD_GUI=OFF -DZUV_BUILD_TESTS=OFF -DZUV_BUILD_BENCH=ON > /dev/null
    fi
    [ -x "$zuvconv" ] || { echo "batch-peers: $zuvconv is missing" >&2; exit 1; }
    compare "$reps"
    ;;
esac
