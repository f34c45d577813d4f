#!/usr/bin/env bash
# How long a user waits for a big file: zuvedit against FeatherPad, side by side.
#
# Each editor is started under one Xvfb with a copy of the corpus file as its
# argument, the two in turn (zuvedit, FeatherPad, zuvedit, ...). For each run:
#   shown  seconds from launch until a visible window's title names the file
#   idle   seconds from launch until the process is quiet (under 2 % of a core
#          over half a second), the start of that quiet half second
#   peak   the process's peak resident memory over the whole run (VmHWM, read
#          once it is idle, just before it is ended)
# The table gives each figure's median and the zuvedit / FeatherPad ratio of
# the medians. A run that is not idle within the time bound counts as the bound.
#
# FeatherPad runs as a non-root user on copies it owns (it refuses root), with
# -s (its own instance) under LANG=ja_JP.UTF-8 so that it reads the files as
# CP932.
#
# Usage: bench/editor-load.sh [--runs N] [--sizes "10 91 273"] [--bound SECONDS] [BUILD_DIR]
# (size 0 is a file of a few lines: the editor's own start-up)
# Results: bench/results/editor-load-latest.txt
set -euo pipefail
cd "$(dirname "$0")/.."

runs=3
sizes="10 91 273"
bound=300
while [ $# -gt 0 ]; do
  case $1 in
    --runs) runs=$2; shift 2 ;;
    --sizes) sizes=$2; shift 2 ;;
    --bound) bound=$2; shift 2 ;;
    *) break ;;
  esac
done
build=${1:-build}
user=zuvbench

prepare() {
  scripts/install-deps.sh bench/packages.txt
  [ -x "$build/bin/zuvedit" ] || scripts/build.sh "$build" > /dev/null
  bench/make-corpus.sh > /dev/null
  if ! locale -a | grep -qi '^ja_JP\.utf-\?8$'; then
    grep -q '^ja_JP.UTF-8 UTF-8' /etc/locale.gen || echo 'ja_JP.UTF-8 UTF-8' >> /etc/locale.gen
    locale-gen > /dev/null
  fi
  id "$user" > /dev/null 2>&1 || useradd --system --create-home "$user"
  local triple=bench/corpus/corpus-x3-sjis.txt
  if [ ! -s "$triple" ] || [ "$triple" -ot bench/corpus/corpus-sjis.txt ]; then
    cat bench/corpus/corpus-sjis.txt bench/corpus/corpus-sjis.txt bench/corpus/corpus-sjis.txt \
      > "$triple"
  fi
}

corpus_file() {
  case $1 in
    0) echo samples/neko-sjis.txt ;; # each editor's own floor: a file of 118 bytes
    10) echo bench/corpus/corpus-10mb-sjis.txt ;;
    91) echo bench/corpus/corpus-sjis.txt ;;
    273) echo bench/corpus/corpus-x3-sjis.txt ;;
    *) echo "editor-load: no corpus of $1 MB (0, 10, 91 or 273)" >&2; exit 2 ;;
  esac
}

now() { date +%s.%N; }

# Seconds from $1 to $2 (default: now), to the millisecond.
seconds_since() { printf '%.3f' "$(echo "${2:-$(now)} - $1" | bc)"; }

# utime + stime of a process in clock ticks.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat" 2> /dev/null; }

# Seconds since $2 until a visible window titled like $1 shows; empty when the
# process ends or the bound passes first.
wait_shown() {
  local pattern=$1 start=$2 pid=$3
  while kill -0 "$pid" 2> /dev/null; do
    if xdotool search --onlyvisible --name "$pattern" > /dev/null 2>&1; then
      seconds_since "$start"
      return
    fi
    (($(echo "$(now) - $start > $bound" | bc))) && return
  done
}

# Seconds since $1 until the process has been quiet for half a second.
wait_idle() {
  local start=$1 pid=$2 hz ticks window=() t
  hz=$(getconf CLK_TCK)
  while kill -0 "$pid" 2> /dev/null; do
    t=$(now)
    ticks=$(cpu_ticks "$pid") || return
    window+=("$t $ticks")
    # keep the samples of the last half second
    while [ ${#window[@]} -gt 1 ] && (($(echo "$t - ${window[0]%% *} > 0.5" | bc))); do
      window=("${window[@]:1}")
    done
    local first=${window[0]}
    if (($(echo "$t - ${first%% *} >= 0.45" | bc))) \
      && (($(echo "($ticks - ${first##* }) / $hz <= 0.01" | bc -l))); then
      seconds_since "$start" "${first%% *}"
      return
    fi
    if (($(echo "$t - $start > $bound" | bc))); then
      echo "$bound"
      return
    fi
    sleep 0.05
  done
}

peak_mb() { awk '/^VmHWM/ { printf "%d", $2 / 1024 }' "/proc/$1/status" 2> /dev/null; }

# One run: prints "shown idle peak_mb" (a dash for what was not reached).
run_once() {
  local editor=$1 source=$2 work=$3 start pid shown idle peak
  local file=$work/doc.txt
  cp "$source" "$file"
  chown "$user" "$file"
  start=$(now)
  case $editor in
    zuvedit)
      XDG_CONFIG_HOME=$work/config "$build/bin/zuvedit" "$file" > "$work/stderr" 2>&1 &
      pid=$!
      shown=$(wait_shown "Editorちゃん  $file\$" "$start" "$pid") ;;
    featherpad)
      setpriv --reuid="$user" --regid="$user" --init-groups \
        env HOME="$(getent passwd "$user" | cut -d: -f6)" LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8 \
        featherpad -s "$file" > "$work/stderr" 2>&1 &
      pid=$!
      shown=$(wait_shown "doc\\.txt" "$start" "$pid") ;;
  esac
  idle=""
  if [ -n "$shown" ]; then
    idle=$(wait_idle "$start" "$pid")
  else
    { echo "editor-load: $editor showed no window for $source; it said:"; cat "$work/stderr"; } >&2
  fi
  peak=$(peak_mb "$pid")
  kill -TERM "$pid" 2> /dev/null || true
  wait "$pid" 2> /dev/null || true
  rm -f "$file"
  echo "${shown:--} ${idle:--} ${peak:--}"
}

median() { # of the numbers on standard input; a dash when there are none
  sort -n | awk '/^[0-9.]+$/ { v[n++] = $1 } END { if (!n) print "-"; else if (n % 2) print v[(n-1)/2]; else printf "%.3f\n", (v[n/2-1] + v[n/2]) / 2 }'
}

ratio() { [[ $1 != - && $2 != - ]] && echo "scale=2; $1 / $2" | bc -l | sed 's/^\./0./' || echo -; }

measure_size() {
  local size=$1 source work editor results_z="" results_f="" i
  source=$(corpus_file "$size")
  work=$(mktemp -d)
  chmod 755 "$work"
  for ((i = 0; i < runs; i++)); do
    results_z+="$(run_once zuvedit "$source" "$work")"$'\n'
    results_f+="$(run_once featherpad "$source" "$work")"$'\n'
  done
  rm -rf "$work"
  local bytes z f col
  bytes=$(stat -c %s "$source")
  for editor in zuvedit featherpad; do
    [ "$editor" = zuvedit ] && f=$results_z || f=$results_f
    printf '%-11s %11d' "$editor" "$bytes"
    for col in 1 2 3; do
      printf ' %9s' "$(awk -v c="$col" '{ print $c }' <<< "$f" | median)"
    done
    printf '   runs: %s\n' "$(tr '\n' ';' <<< "$f" | sed 's/;$//')"
  done
  printf '%-11s %11s' "ratio z/f" ""
  for col in 1 2 3; do
    z=$(awk -v c="$col" '{ print $c }' <<< "$results_z" | median)
    f=$(awk -v c="$col" '{ print $c }' <<< "$results_f" | median)
    printf ' %9s' "$(ratio "$z" "$f")"
  done
  echo
}

if [ -z "${ZUV_INSIDE_XVFB:-}" ]; then
  prepare
  mkdir -p bench/results
  # xvfb-run's authority file is root's; FeatherPad runs as another user, so
  # the server takes local clients without one. -noreset: the server would reset
  # each time its last client goes, refusing the next editor started meanwhile.
  env ZUV_INSIDE_XVFB=1 QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x1024x24 -ac -noreset" \
    "$0" --runs "$runs" --sizes "$sizes" --bound "$bound" "$build" \
    | tee bench/results/editor-load-latest.txt
  exit "${PIPESTATUS[0]}"
fi

echo "editor load under Xvfb: median of $runs runs each, interleaved; $(nproc) cores, $(date -u +%F)"
echo "zuvedit $(git rev-parse --short HEAD), FeatherPad $(dpkg-query -W -f='${Version}' featherpad)"
echo "bound ${bound} s; shown and idle in seconds from launch, peak in MB"
echo
printf '%-11s %11s %9s %9s %9s\n' editor bytes shown idle peak
for size in $sizes; do
  measure_size "$size"
done
