#!/usr/bin/env bash
# Drives the real zuvedit under Xvfb through a crash: text typed into a new document and into an
# opened EUC file is written to the recovery journal within a couple of seconds; zuvedit is
# killed with SIGKILL and started again, which asks whether to restore; うん (Enter) brings the
# text back, marked unsaved, and the file on disk stays as it was.
# Usage: xvfb-recovery.sh ZUVEDIT
set -euo pipefail
zuvedit=$1

source "$(dirname "$0")/xvfb-common.sh"
[ -n "${ZUV_INSIDE_XVFB:-}" ] || run_in_new_xvfb 1024x768x24 "$0" "$@"
make_work_folder
export XDG_STATE_HOME=$work/state
journals=$work/state/zuvedit/recovery
# abc / 日本語 in EUC with LF
original='abc\n\xc6\xfc\xcb\xdc\xb8\xec\n'
doc=$work/doc.txt
printf "$original" > "$doc"
hex() { od -An -tx1 | tr -d ' \n'; }

# Waits until a journal holds the text.
journal_holds() {
  for _ in $(seq 100); do
    grep -qaF -- "$1" "$journals"/*.journal 2>/dev/null && return 0
    xdotool sleep 0.1
  done
  fail "no journal holds '$1'"
}

# The window's whole text, through the primary selection.
text_of() {
  keys "$1" ctrl+a
  selection_text
}

# title: the window's title after the path prefix; args: zuvedit's arguments.
trial() {
  local title=$1 expected=$2 main question
  shift 2
  "$zuvedit" "$@" &
  pid=$!
  main=$(window "^Z\\.U\\.V\\.Editorちゃん  $title\$") || fail "$title: no window"
  xdotool windowfocus --sync "$main"
  xdotool type --delay 20 "Typed "
  journal_holds "Typed "
  kill -KILL "$pid"
  wait "$pid" 2>/dev/null || true
  "$zuvedit" "$@" &
  pid=$!
  question=$(question_box) || fail "$title: no restore question"
  keys "$question" Return
  message_box_closed "$title: the restore question"
  main=$(window "^Z\\.U\\.V\\.Editorちゃん  $title\$") || fail "$title: no window after restoring"
  local held
  held=$(text_of "$main") || fail "$title: the text could not be read"
  [ "$held" = "$expected" ] || fail "$title: the document holds '$held'"
  keys "$main" ctrl+q
  question=$(window '^Z\.U\.V\.Editorちゃん MessageBox$') || fail "$title: quit without asking"
  keys "$question" Return
  expect_clean_exit
  pid=
}

trial '\(新規ファイル\)' 'Typed '
trial "$doc" $'Typed abc\n日本語' "$doc"
[ "$(hex < "$doc")" = "$(printf "$original" | hex)" ] || fail "doc.txt holds $(hex < "$doc")"
[ -z "$(ls "$journals"/*.journal 2>/dev/null)" ] || fail "journals left: $(ls "$journals")"
echo "ok: typed text came back after kill -9, for a new document and an opened file"
