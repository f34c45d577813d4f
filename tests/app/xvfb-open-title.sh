#!/usr/bin/env bash
# Starts the real zuvedit under Xvfb with a Japanese file named on the command
# line and checks the title its window shows.
# Usage: xvfb-open-title.sh ZUVEDIT SOURCE_DIR
set -euo pipefail
zuvedit=$1
source_dir=$2

source "$(dirname "$0")/xvfb-common.sh"
[ -n "${ZUV_INSIDE_XVFB:-}" ] || run_in_new_xvfb 1280x1024x24 "$0" "$@"
make_work_folder
file=$work/吾輩は猫である.txt
cp "$source_dir/samples/neko-sjis.txt" "$file"

"$zuvedit" "$file" &
pid=$!
title="Z.U.V.Editorちゃん  $file"
window=$(timeout 30 xdotool search --sync --onlyvisible --name "^$title\$" | head -n 1) ||
  fail "no window titled '$title' appeared"
shown=$(xprop -id "$window" _NET_WM_NAME | sed -n 's/^_NET_WM_NAME(UTF8_STRING) = "\(.*\)"$/\1/p')
[ "$shown" = "$title" ] || fail "window title is '$shown', expected '$title'"

# Unmodified, so the exit menu closes without a question.
keys "$window" alt+f x
expect_clean_exit
echo "ok: $shown"
