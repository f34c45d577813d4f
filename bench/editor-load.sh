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
# With --keys, each run instead sends keys the moment the window shows, without
# waiting for the editor to be idle: Page Down, Ctrl+End, a letter typed there,
# Page Up, Ctrl+A (select all) and Shift+Up (the selection made a line shorter), each
# in milliseconds until the window is repainted for it (build/bench/zuv_key_latency;
# a dash when no repaint came within 10 s), and the peak memory after them.
#
# With --save, each run waits for the editor to be idle, types a letter, waits again, and
# saves with Ctrl+S: the seconds from the key until the editor is idle again.
#
# With --edits, each run waits for the editor to be idle and then edits the whole
# text: selects and copies it (untimed), pastes it at its end (the text doubles),
# undoes that, selects from the third line to the end and deletes it, and undoes
# that; each timed step in milliseconds until the window is repainted, then the
# peak memory.
#
# With --against BUILD_DIR, the zuvedit of that build takes FeatherPad's place: the same
# figures for two builds of the editor (a change and the commit before it), interleaved in
# one run on the same loaded machine.
#
# FeatherPad runs as a non-root user on copies it owns (it refuses root), with
# -s (its own instance) under LANG=ja_JP.UTF-8 so that it reads the files as
# CP932.
#
# With --zuvedit-only, FeatherPad is not run (its figures and the ratios are dashes): for
# zuvedit's figures of one file against another's, such as the corpus in UTF-8 against it in
# Shift_JIS, run side by side.
#
# Usage: bench/editor-load.sh [--runs N] [--sizes "10 91 273"] [--bound SECONDS] [--keys | --edits | --save]
#                             [--zuvedit-only] [--against OTHER_BUILD_DIR] [BUILD_DIR]
# (size 0 is a file of a few lines: the editor's own start-up; size line20 is 20 MB of
# the corpus with its line ends made spaces, one line; size 91u8 is the 91 MB corpus in
# UTF-8, 115 MB; 91euc the 91 MB corpus in EUC-JP, 91x0212 that with a JIS X 0212 character
# starting every 100th line)
# Results: bench/results/editor-load-latest.txt (editor-keys-latest.txt with --keys)
set -euo pipefail
cd "$(dirname "$0")/.."

runs=3
sizes="10 91 273"
bound=300
keys=""
zuvedit_only=""
against=""
while [ $# -gt 0 ]; do
  case $1 in
    --keys) keys=--keys; shift ;;
    --edits) keys=--edits; shift ;;
    --save) keys=--save; shift ;;
    --runs) runs=$2; shift 2 ;;
    --sizes) sizes=$2; shift 2 ;;
    --bound) bound=$2; shift 2 ;;
    --zuvedit-only) zuvedit_only=--zuvedit-only; shift ;;
    --against) against=$2; shift 2 ;;
    *) break ;;
  esac
done
build=${1:-build}
user=zuvbench
if [ "$keys" = --keys ]; then
  measure=keys
  columns=(shown pagedown ctrl+end typing pageup selectall shift+up peak)
  units="shown in seconds from launch, keys in milliseconds until repainted, peak in MB"
elif [ "$keys" = --edits ]; then
  measure=edits
  columns=(shown paste undo delete undo peak)
  units="shown in seconds from launch, edits in milliseconds until repainted, peak in MB"
elif [ "$keys" = --save ]; then
  measure=save
  columns=(shown save peak gui)
  units="shown in seconds from launch, save in seconds from Ctrl+S until idle, peak in MB, gui: the GUI thread's processor seconds in the save"
else
  measure=load
  columns=(shown idle peak gui)
  units="shown and idle in seconds from launch, peak in MB, gui: the GUI thread's processor seconds until idle"
fi

prepare() {
  scripts/install-deps.sh bench/packages.txt
  [ -x "$build/bin/zuvedit" ] && [ -x "$build/bench/zuv_key_latency" ] \
    || scripts/build.sh "$build" -DZUV_BUILD_BENCH=ON > /dev/null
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
  local line=bench/corpus/corpus-line20-sjis.txt
  if [ ! -s "$line" ] || [ "$line" -ot bench/corpus/corpus-sjis.txt ]; then
    # whole lines only, so that no double-byte character is cut in two
    head -c 20000000 bench/corpus/corpus-sjis.txt | sed '$d' | tr '\r\n' '  ' > "$line"
  fi
}

corpus_file() {
  case $1 in
    0) echo samples/neko-sjis.txt ;; # each editor's own floor: a file of 118 bytes
    10) echo bench/corpus/corpus-10mb-sjis.txt ;;
    91) echo bench/corpus/corpus-sjis.txt ;;
    273) echo bench/corpus/corpus-x3-sjis.txt ;;
    line20) echo bench/corpus/corpus-line20-sjis.txt ;;
    91u8) echo bench/corpus/corpus-utf8.txt ;;
    91euc) echo bench/corpus/corpus-euc.txt ;;
    91x0212) echo bench/corpus/corpus-euc-x0212.txt ;;
    *) echo "editor-load: no corpus of $1 MB (0, 10, 91, 273, line20, 91u8, 91euc or 91x0212)" >&2
       exit 2 ;;
  esac
}

# Microseconds since the epoch, into the variable named $1. The loops below poll, and a
# process started to read the clock (or to do sums) would delay what they notice.
stamp() { printf -v "$1" '%s' "${EPOCHREALTIME/./}"; }

# Seconds from $1 to $2 (default: now), both in microseconds, to the millisecond.
seconds_since() {
  local end=${2:-} us
  [ -n "$end" ] || stamp end
  us=$((end - $1))
  printf '%d.%03d' $((us / 1000000)) $((us % 1000000 / 1000))
}

# utime + stime of a process in clock ticks (the fields after the name in parentheses).
cpu_ticks() { cpu_ticks_of "/proc/$1/stat"; }

cpu_ticks_of() {
  local stat fields
  stat=$(< "$1") 2> /dev/null || return 1
  read -ra fields <<< "${stat##*) }"
  echo $((fields[11] + fields[12]))
}

past_bound() { # whether the bound has passed since $1
  local t
  stamp t
  ((t - $1 > bound * 1000000))
}

# Seconds since $2 until a visible window titled like $1 shows; empty when the
# process ends or the bound passes first.
wait_shown() {
  local pattern=$1 start=$2 pid=$3
  while kill -0 "$pid" 2> /dev/null; do
    if xdotool search --onlyvisible --name "$pattern" > /dev/null 2>&1; then
      seconds_since "$start"
      return
    fi
    past_bound "$start" && return
  done
}

# Seconds since $1 until the process has been quiet for half a second.
wait_idle() {
  local start=$1 pid=$2 hz ticks window=() t first
  hz=$(getconf CLK_TCK)
  while kill -0 "$pid" 2> /dev/null; do
    stamp t
    ticks=$(cpu_ticks "$pid") || return
    window+=("$t $ticks")
    # keep the samples of the last half second
    while [ ${#window[@]} -gt 1 ] && ((t - ${window[0]%% *} > 500000)); do
      window=("${window[@]:1}")
    done
    first=${window[0]}
    # quiet: at most 0.01 s of CPU time in the half second (2 % of a core)
    if ((t - ${first%% *} >= 450000 && (ticks - ${first##* }) * 100 <= hz)); then
      seconds_since "$start" "${first%% *}"
      return
    fi
    if past_bound "$start"; then
      echo "$bound"
      return
    fi
    sleep 0.05
  done
}

# Processor seconds the process's first thread (the GUI thread) has used: less swayed by
# other programs on a loaded machine than the seconds that passed.
gui_seconds() {
  local ticks
  ticks=$(cpu_ticks_of "/proc/$1/task/$1/stat") || return
  awk -v t="$ticks" -v hz="$(getconf CLK_TCK)" 'BEGIN { printf "%.2f", t / hz }'
}

peak_mb() { awk '/^VmHWM/ { printf "%d", $2 / 1024 }' "/proc/$1/status" 2> /dev/null; }

# The figures of a shown window, each a dash when not reached: "idle peak_mb", or with
# --keys the milliseconds each key took.
after_shown() {
  local start=$1 pid=$2 title=$3 window
  if [ "$keys" = --keys ]; then
    window=$(xdotool search --onlyvisible --name "$title" | head -n 1)
    "$build/bench/zuv_key_latency" "$window" Next Control_L+End x Prior Control_L+a Shift_L+Up |
      awk '{ printf "%s ", $2 }'
    peak_mb "$pid"
  elif [ "$keys" = --edits ]; then
    window=$(xdotool search --onlyvisible --name "$title" | head -n 1)
    wait_idle "$start" "$pid" > /dev/null
    # A copy repaints nothing, so it is sent untimed, after the selection (which focuses).
    "$build/bench/zuv_key_latency" "$window" Control_L+a > /dev/null
    xdotool key ctrl+c
    "$build/bench/zuv_key_latency" "$window" Control_L+End Control_L+v Control_L+z \
      Control_L+Home Down Down Shift_L+Control_L+End Delete Control_L+z |
      awk '$1 == "Control_L+v" || $1 == "Control_L+z" || $1 == "Delete" { printf "%s ", $2 }'
    peak_mb "$pid"
  elif [ "$keys" = --save ]; then
    window=$(xdotool search --onlyvisible --name "$title" | head -n 1)
    wait_idle "$start" "$pid" > /dev/null
    # a letter typed first (untimed), and the journal it starts written before the save
    "$build/bench/zuv_key_latency" "$window" x > /dev/null
    wait_idle "$start" "$pid" > /dev/null
    local saved before
    before=$(gui_seconds "$pid")
    stamp saved
    xdotool key ctrl+s
    local took
    took=$(wait_idle "$saved" "$pid")
    echo "$took $(peak_mb "$pid") $(awk -v a="$(gui_seconds "$pid")" -v b="$before" 'BEGIN { printf "%.2f", a - b }')"
  else
    local idle
    idle=$(wait_idle "$start" "$pid")
    echo "$idle $(peak_mb "$pid") $(gui_seconds "$pid")"
  fi
}

# One run: prints "shown" and the figures after it.
run_once() {
  local editor=$1 source=$2 work=$3 start pid shown title after
  local file=$work/doc.txt
  cp "$source" "$file"
  chown "$user" "$file"
  stamp start
  case $editor in
    zuvedit | against)
      local editor_build=$build
      [ "$editor" = zuvedit ] || editor_build=$against
      XDG_CONFIG_HOME=$work/config "$editor_build/bin/zuvedit" "$file" > "$work/stderr" 2>&1 &
      pid=$!
      title="Editorちゃん  $file\$" ;;
    featherpad)
      setpriv --reuid="$user" --regid="$user" --init-groups \
        env HOME="$(getent passwd "$user" | cut -d: -f6)" LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8 \
        featherpad -s "$file" > "$work/stderr" 2>&1 &
      pid=$!
      title="doc\\.txt" ;;
  esac
  shown=$(wait_shown "$title" "$start" "$pid")
  after=""
  if [ -n "$shown" ]; then
    after=$(after_shown "$start" "$pid" "$title")
  else
    { echo "editor-load: $editor showed no window for $source; it said:"; cat "$work/stderr"; } >&2
  fi
  kill -TERM "$pid" 2> /dev/null || true
  wait "$pid" 2> /dev/null || true
  rm -f "$file"
  # a dash for each figure not reached
  [ -n "$after" ] || after=$(printf -- '- %.0s' "${columns[@]:1}")
  echo "${shown:--} $after"
}

median() { # of the numbers on standard input; a dash when there are none
  sort -n | awk '/^[0-9.]+$/ { v[n++] = $1 } END { if (!n) print "-"; else if (n % 2) print v[(n-1)/2]; else printf "%.3f\n", (v[n/2-1] + v[n/2]) / 2 }'
}

ratio() { [[ $1 != - && $2 != - ]] && awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }' || echo -; }

measure_size() {
  local size=$1 source work editor results_z="" results_f="" i other=featherpad
  [ -z "$against" ] || other=against
  source=$(corpus_file "$size")
  work=$(mktemp -d)
  chmod 755 "$work"
  for ((i = 0; i < runs; i++)); do
    results_z+="$(run_once zuvedit "$source" "$work")"$'\n'
    [ -n "$zuvedit_only" ] || results_f+="$(run_once "$other" "$source" "$work")"$'\n'
  done
  rm -rf "$work"
  local bytes z f col
  bytes=$(stat -c %s "$source")
  for editor in zuvedit "$other"; do
    [ "$editor" = zuvedit ] && f=$results_z || f=$results_f
    printf '%-11s %11d' "$editor" "$bytes"
    for ((col = 1; col <= ${#columns[@]}; col++)); do
      printf ' %9s' "$(awk -v c="$col" '{ print $c }' <<< "$f" | median)"
    done
    printf '   runs: %s\n' "$(tr '\n' ';' <<< "$f" | sed 's/;$//')"
  done
  printf '%-11s %11s' "ratio z/${other:0:1}" ""
  for ((col = 1; col <= ${#columns[@]}; col++)); do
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
    "$0" --runs "$runs" --sizes "$sizes" --bound "$bound" ${keys:+"$keys"} $zuvedit_only \
    ${against:+--against "$against"} "$build" \
    | tee "bench/results/editor-$measure${against:+-against}-latest.txt"
  exit "${PIPESTATUS[0]}"
fi

echo "editor $measure under Xvfb: median of $runs runs each, interleaved; $(nproc) cores, $(date -u +%F)"
# The commit the build was made from: a build dir may belong to another work tree.
commit_of() {
  local source_dir
  source_dir=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$1/CMakeCache.txt")
  git -C "${source_dir:-.}" rev-parse --short HEAD 2> /dev/null || echo "of $source_dir"
}
if [ -n "$against" ]; then
  echo "zuvedit $(commit_of "$build") ($build), against $(commit_of "$against") ($against)"
else
  echo "zuvedit $(commit_of "$build"), FeatherPad $(dpkg-query -W -f='${Version}' featherpad)"
fi
echo "bound ${bound} s; $units"
echo
printf '%-11s %11s' editor bytes
printf ' %9s' "${columns[@]}"
echo
for size in $sizes; do
  measure_size "$size"
done
