#!/usr/bin/env bash
# Drives the real zuvedit under Xvfb with the keyboard: a Shift_JIS file is typed in and saved
# with Ctrl+Shift+S; in the code dialog Shift+Tab goes from うん to UTF-8, Left to EUC, Space
# checks it and Enter confirms, so the file is written in EUC (not in SJIS, and not cancelled).
# Usage: xvfb-code-enter.sh ZUVEDIT
set -euo pipefail
zuvedit=$1

source "$(dirname "$0")/xvfb-common.sh"
[ -n "${ZUV_INSIDE_XVFB:-}" ] || run_in_new_xvfb 1024x768x24 "$0" "$@"
make_work_folder
# abc / 日本語 in Shift_JIS with CR LF
printf 'abc\r\n\x93\xfa\x96\x7b\x8c\xea\r\n' > "$work/in.txt"

"$zuvedit" "$work/in.txt" &
pid=$!
main=$(window "^Z\\.U\\.V\\.Editorちゃん  $work/in.txt\$") || fail "in.txt was not opened"
xdotool windowfocus --sync "$main"
xdotool type --delay 20 "Hello "

keys "$main" ctrl+shift+s
dialog_focused "$main"
xdotool type --delay 20 "$work/out.txt"
xdotool key Return
codes=$(window '^Z\.U\.V\.Editorちゃん コード確認$') || fail "no code dialog"
keys "$codes" shift+Tab Left space Return
window "^Z\\.U\\.V\\.Editorちゃん  $work/out.txt\$" > /dev/null || fail "out.txt was not saved"

# The line ends as read: CR LF.
expected=$(printf 'Hello abc\r\n\xc6\xfc\xcb\xdc\xb8\xec\r\n' | od -An -tx1)
written=$(od -An -tx1 "$work/out.txt")
[ "$written" = "$expected" ] || fail "out.txt holds$written, expected$expected"

keys "$main" ctrl+q
expect_clean_exit
echo "ok: Enter on EUC in the code dialog wrote out.txt in EUC"
