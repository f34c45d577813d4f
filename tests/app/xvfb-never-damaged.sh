#!/usr/bin/env bash
# Drives the real zuvedit under Xvfb: an EUC file with a JIS X 0212 character, a NEC-selected
# row and an invalid byte is opened and saved unchanged (its bytes come back), then a line is
# typed and the document saved as JIS, where the question about the 〓 is answered ううん
# (nothing is written) and then うん (the 〓 is written).
# Usage: xvfb-never-damaged.sh ZUVEDIT
set -euo pipefail
zuvedit=$1

source "$(dirname "$0")/xvfb-common.sh"
[ -n "${ZUV_INSIDE_XVFB:-}" ] || run_in_new_xvfb 1024x768x24 "$0" "$@"
make_work_folder
# あ / a, JIS X 0212, 3 / the NEC-selected row 89 / an invalid byte, A; CR LF
original='\xa4\xa2\r\na\x8f\xb0\xa13\r\n\xf9\xa1\r\n\x80A\r\n'
printf "$original" > "$work/doc.txt"
hex() { od -An -tx1 "$1" | tr -d ' \n'; }

"$zuvedit" "$work/doc.txt" &
pid=$!
main=$(window "^Z\\.U\\.V\\.Editorちゃん  $work/doc.txt\$") || fail "doc.txt was not opened"

save_in_place "$main" "$work/doc.txt"
[ "$(hex "$work/doc.txt")" = "$(printf "$original" | od -An -tx1 | tr -d ' \n')" ] ||
  fail "saved unchanged, doc.txt holds $(hex "$work/doc.txt")"

# A line of its own at the top, so the NEC-selected row stays unchanged: saved as JIS it
# has no form, and the question counts it.
xdotool windowfocus --sync "$main"
xdotool key ctrl+Home
xdotool type --delay 20 "x"
xdotool key Return

save_as_jis() {
  keys "$main" alt+f a
  local dialog
  for _ in $(seq 100); do
    dialog=$(xdotool getwindowfocus)
    [ "$dialog" != "$main" ] && break
    xdotool sleep 0.1
  done
  xdotool type --delay 20 "$work/out.txt"
  xdotool key Return
  codes=$(window '^Z\.U\.V\.Editorちゃん コード確認$') || fail "no code dialog"
  # JIS, LF, うん, by their places in the code dialog
  xdotool mousemove --window "$codes" 176 64 click 1 sleep 0.2
  xdotool mousemove --window "$codes" 232 92 click 1 sleep 0.2
  xdotool mousemove --window "$codes" 125 124 click 1
  question=$(window '^Z\.U\.V\.Editorちゃん MessageBox$') || fail "no question about the 〓"
  # うん at 72, ううん at 160 (each 75 wide) in the 307 x 77 question
  xdotool mousemove --window "$question" "$1" 60 click 1
}

save_as_jis 197
xdotool sleep 1
[ ! -e "$work/out.txt" ] || fail "ううん, yet out.txt was written"
window "^Z\\.U\\.V\\.Editorちゃん  $work/doc.txt\$" > /dev/null || fail "the title changed"

save_as_jis 109
window "^Z\\.U\\.V\\.Editorちゃん  $work/out.txt\$" > /dev/null || fail "out.txt was not saved"
expected=$(printf 'x\n\x1b$B$"\x1b(J\na\x1b$B".\x1b(B3\n\x1b$B".\x1b(J\n\x1b$B".\x1b(BA\n' |
  od -An -tx1 | tr -d ' \n')
[ "$(hex "$work/out.txt")" = "$expected" ] || fail "out.txt holds $(hex "$work/out.txt")"

keys "$main" alt+f x
expect_clean_exit
echo "ok: saved unchanged in EUC, asked before writing 〓 in JIS"
