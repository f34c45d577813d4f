#!/usr/bin/env bash
# Drives the real zuvedit under Xvfb as a user without write permission: a read-only file in a
# folder the user cannot write is opened, typed in and saved with Ctrl+S. The failure is told
# in the message box, which うん (Enter) closes; the file and its folder stay as they were and
# the document keeps the text typed, still unsaved, so Ctrl+Q asks before it quits.
# Usage: xvfb-save-failed.sh ZUVEDIT
set -euo pipefail
zuvedit=$1

source "$(dirname "$0")/xvfb-common.sh"
[ -n "${ZUV_INSIDE_XVFB:-}" ] || run_in_new_xvfb 1024x768x24 "$0" "$@"
make_work_folder
chmod 755 "$work"
mkdir "$work/home" "$work/docs"
# Permissions do not stop root, so then zuvedit runs as nobody: Xvfb started without -auth
# lets any local user use the display.
as_user() { "$@"; }
if [ "$(id -u)" -eq 0 ]; then
  as_user() { setpriv --reuid=nobody --regid=nogroup --clear-groups "$@"; }
  chown nobody:nogroup "$work/home"
  as_user true || fail "zuvedit cannot be run as nobody"
fi
export HOME=$work/home XDG_CONFIG_HOME=$work/home/config XDG_STATE_HOME=$work/home/state
export XDG_CACHE_HOME=$work/home/cache
# abc / 日本語 in Shift_JIS with CR LF
original='abc\r\n\x93\xfa\x96\x7b\x8c\xea\r\n'
doc=$work/docs/doc.txt
printf "$original" > "$doc"
chmod 444 "$doc"
chmod 555 "$work/docs"
hex() { od -An -tx1 | tr -d ' \n'; }

as_user "$zuvedit" "$doc" &
pid=$!
main=$(window "^Z\\.U\\.V\\.Editorちゃん  $doc\$") || fail "doc.txt was not opened"
xdotool windowfocus --sync "$main"
xdotool type --delay 20 "Hello "

keys "$main" ctrl+s
told=$(window '^Z\.U\.V\.Editorちゃん MessageBox$') || fail "the failed save was not told"
[ "$(hex < "$doc")" = "$(printf "$original" | hex)" ] || fail "doc.txt holds $(hex < "$doc")"
[ "$(ls -A "$work/docs")" = doc.txt ] || fail "left beside doc.txt: $(ls -A "$work/docs")"
[ -z "$(ls -A "$work/home/state/zuvedit" 2>/dev/null)" ] || fail "a copy of doc.txt was left"
keys "$told" Return
message_box_closed "the told failure"

# The same name, the text typed still there, and unsaved: quitting asks.
window "^Z\\.U\\.V\\.Editorちゃん  $doc\$" > /dev/null || fail "the title changed"
keys "$main" ctrl+a
held=$(selection_text) || fail "the text could not be read"
[ "$held" = $'Hello abc\n日本語' ] || fail "the document holds '$held'"
keys "$main" ctrl+q
question=$(window '^Z\.U\.V\.Editorちゃん MessageBox$') || fail "quit without asking"
keys "$question" Return
expect_clean_exit
[ "$(hex < "$doc")" = "$(printf "$original" | hex)" ] || fail "doc.txt holds $(hex < "$doc")"
echo "ok: the failed save was told, doc.txt and the document kept"
