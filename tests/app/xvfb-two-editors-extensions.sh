#!/usr/bin/env bash
# Drives two real zuvedit processes on one settings folder under Xvfb: both open the extension
# settings dialog, the first adds txt and presses OK, then the second adds html and presses OK.
# Both settings must be stored: the second dialog's OK must not wipe the first one's.
# Usage: xvfb-two-editors-extensions.sh ZUVEDIT
set -euo pipefail
zuvedit=$1

source "$(dirname "$0")/xvfb-common.sh"
[ -n "${ZUV_INSIDE_XVFB:-}" ] || run_in_new_xvfb 1024x768x24 "$0" "$@"
make_work_folder
hive=$XDG_CONFIG_HOME/zuvedit/user.reg
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; rm -rf "$work"' EXIT

# The first visible window of that process whose title matches.
window_of() {
  local id
  for _ in $(seq 200); do
    id=$(xdotool search --all --onlyvisible --pid "$1" --name "$2" 2>/dev/null | head -n 1) || true
    [ -n "$id" ] && { echo "$id"; return 0; }
    xdotool sleep 0.1
  done
  return 1
}

# Starts an editor and opens ｵﾌﾟｼｮﾝ > 拡張子設定 in it; the dialog is moved to X Y, so that
# the two dialogs do not cover each other. Sets $dialog.
open_dialog() {
  local editor main
  "$zuvedit" &
  editor=$!
  pids+=("$editor")
  main=$(window_of "$editor" '^Z\.U\.V\.Editorちゃん  \(新規ファイル\)$') || fail "no main window"
  # Both entries of the menu take E; 拡張子設定 is the first, active when the menu opens.
  keys "$main" alt+o Return
  dialog=$(window_of "$editor" '^Z\.U\.V\.Editorちゃん 拡張子設定$') || fail "no settings dialog"
  xdotool windowmove --sync "$dialog" "$1" "$2"
}

# Types the extension into the dialog's field, presses 設定 (SJIS and CRLF are checked from
# the start), then OK; waits until the hive holds the extension.
add_and_confirm() {
  local dialog=$1 extension=$2
  # Without a window manager a later main window may cover the dialog.
  xdotool windowraise "$dialog"
  xdotool windowfocus --sync "$dialog"
  xdotool mousemove --window "$dialog" 124 215 click 1 sleep 0.2
  xdotool type --delay 20 "$extension"
  xdotool mousemove --window "$dialog" 347 228 click 1 sleep 0.2
  xdotool mousemove --window "$dialog" 117 308 click 1
  for _ in $(seq 100); do
    grep -qF "\"Extension\"=\"$extension\"" "$hive" 2>/dev/null && return 0
    xdotool sleep 0.1
  done
  fail "$extension was not stored; user.reg: $(cat "$hive" 2>/dev/null)"
}

open_dialog 0 0
first=$dialog
open_dialog 500 300
second=$dialog

add_and_confirm "$first" txt
add_and_confirm "$second" html
grep -qF '"Extension"="txt"' "$hive" || fail "the second OK dropped txt: $(cat "$hive")"
grep -qF '"Count"=dword:00000002' "$hive" || fail "not two settings: $(cat "$hive")"

for pid in "${pids[@]}"; do
  keys "$(window_of "$pid" '^Z\.U\.V\.Editorちゃん  \(新規ファイル\)$')" alt+f x
  expect_clean_exit
done
pids=()
echo "ok: txt and html both stored"
