#!/usr/bin/env bash
# Drives the real zuvedit under Xvfb: the X primary selection holds the text selected, as
# another program reads it (xclip), through a change of the selection, a caret moved away
# and a change to the text before it; a middle click pastes it; a new selection replaces it.
# A copy (Ctrl+C) holds the text copied.
# Usage: xvfb-clipboard.sh ZUVEDIT
set -euo pipefail
zuvedit=$1

source "$(dirname "$0")/xvfb-common.sh"
[ -n "${ZUV_INSIDE_XVFB:-}" ] || run_in_new_xvfb 1024x768x24 "$0" "$@"
make_work_folder
# abc / 日本語 in Shift_JIS with CR LF
printf 'abc\r\n\x93\xfa\x96\x7b\x8c\xea\r\n' > "$work/doc.txt"

# The primary selection (or the one named) as another program reads it; $(...) drops the
# last line end.
expect_primary() {
  local held
  held=$(selection_text "${3:-primary}") ||
    fail "$1: the ${3:-primary} selection could not be read"
  [ "$held" = "$2" ] || fail "$1: the ${3:-primary} selection holds '$held', expected '$2'"
}

"$zuvedit" "$work/doc.txt" &
pid=$!
main=$(window "^Z\\.U\\.V\\.Editorちゃん  $work/doc.txt\$") || fail "doc.txt was not opened"

keys "$main" ctrl+a
expect_primary "all selected" $'abc\n日本語'
keys "$main" ctrl+Home shift+End
expect_primary "the first line selected" "abc"
# The selection extended, then, before anyone reads it, the caret leaves it and a letter
# typed before the selected text moves that text: the primary selection still holds the
# text that was selected.
keys "$main" shift+Down ctrl+Home x
expect_primary "extended, then x typed before it" $'abc\n日本'

# A middle click pastes it where the mouse is: at the end of the text, below its lines.
xdotool mousemove --window "$main" 300 300 click 2
keys "$main" ctrl+a
expect_primary "all selected after the paste" $'xabc\n日本語\nabc\n日本'

save_in_place "$main" "$work/doc.txt"
# Every line is saved with the line end read, the last one too.
expected=$(printf 'xabc\r\n\x93\xfa\x96\x7b\x8c\xea\r\nabc\r\n\x93\xfa\x96\x7b\r\n' |
  od -An -tx1 | tr -d ' \n')
[ "$(od -An -tx1 "$work/doc.txt" | tr -d ' \n')" = "$expected" ] ||
  fail "doc.txt holds $(od -An -tx1 "$work/doc.txt" | tr -d ' \n')"

# A copy holds the text copied, also once the text has been typed over; undone, the
# document is as saved.
keys "$main" ctrl+Home shift+End ctrl+c z
expect_primary "copied, then typed over" "xabc" clipboard
keys "$main" ctrl+z

keys "$main" alt+f x
expect_clean_exit
echo "ok: the primary selection holds what was selected, a middle click pastes it, a copy holds what was copied"
