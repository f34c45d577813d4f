#!/usr/bin/env bash
# Drives the real zuvedit under Xvfb, a document in each code: Ctrl+F, a word typed, Enter
# selects its half-width form; Ctrl+H, a replacement typed, Ctrl+Enter replaces every form of
# it; the save writes the replaced line in the document's code and the other line as it was.
# Usage: xvfb-find-replace.sh ZUVEDIT
set -euo pipefail
zuvedit=$1
zuvconv=$(dirname "$zuvedit")/zuvconv

source "$(dirname "$0")/xvfb-common.sh"
[ -n "${ZUV_INSIDE_XVFB:-}" ] || run_in_new_xvfb 1024x768x24 "$0" "$@"
make_work_folder

# abc ＡＢＣ / ｶﾀｶﾅとカタカナ (the first line tells the code), and once replaced the second
# line is 片仮名と片仮名.
printf 'abc \x82\x60\x82\x61\x82\x62\n\xb6\xc0\xb6\xc5\x82\xc6\x83\x4a\x83\x5e\x83\x4a\x83\x69\n' \
  > "$work/before.sjis"
printf 'abc \x82\x60\x82\x61\x82\x62\n\x95\xd0\x89\xbc\x96\xbc\x82\xc6\x95\xd0\x89\xbc\x96\xbc\n' \
  > "$work/after.sjis"

hex() { od -An -tx1 "$1" | tr -d ' \n'; }

for code in sjis euc jis; do
  "$zuvconv" --from sjis --to "$code" --newline lf -o "$work/doc-$code.txt" "$work/before.sjis"
  "$zuvconv" --from sjis --to "$code" --newline lf -o "$work/expected-$code.txt" "$work/after.sjis"
  "$zuvedit" "$work/doc-$code.txt" &
  pid=$!
  main=$(window "^Z\\.U\\.V\\.Editorちゃん  $work/doc-$code.txt\$") || fail "$code: not opened"
  keys "$main" ctrl+f
  paste_text 'カタカナ'
  keys "$main" Return ctrl+h Tab
  paste_text '片仮名'
  keys "$main" ctrl+Return Escape
  save_in_place "$main" "$work/doc-$code.txt"
  [ "$(hex "$work/doc-$code.txt")" = "$(hex "$work/expected-$code.txt")" ] ||
    fail "$code: the file holds $(hex "$work/doc-$code.txt"), expected $(hex "$work/expected-$code.txt")"
  keys "$main" alt+f x
  expect_clean_exit
  pid=
done
echo "ok: find and replace all of every width of a word, saved in SJIS, EUC and JIS"
