# Helpers of the Xvfb tests; expect_clean_exit needs zuvedit's process id in $pid.

fail() { echo "$*" >&2; exit 1; }

# Runs the command (the test script again) with an X server of its own of the given screen
# size, and exits with its status. -displayfd lets the server take a free display and say
# which once it accepts connections: xvfb-run -a guesses one from lock files, and a server
# that is just going away can still hold it. -noreset: by default the server resets when
# its last client goes, and refuses connections meanwhile, so a window search by xdotool
# that ended just as zuvedit started made zuvedit fail to connect.
run_in_new_xvfb() {
  local screen=$1 dir number status=0 xvfb
  shift
  dir=$(mktemp -d)
  mkfifo "$dir/display"
  Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset 3>"$dir/display" 2>"$dir/xvfb.log" &
  xvfb=$!
  if ! read -r number < "$dir/display"; then
    cat "$dir/xvfb.log" >&2
    rm -rf "$dir"
    fail "Xvfb did not start"
  fi
  ZUV_INSIDE_XVFB=1 DISPLAY=":$number" QT_QPA_PLATFORM=xcb "$@" || status=$?
  kill "$xvfb" 2>/dev/null || true
  wait "$xvfb" 2>/dev/null || true
  rm -rf "$dir"
  exit "$status"
}

# A folder of the test's own, with the registry in it, removed at the end, when zuvedit
# (its process id in $pid) is stopped if it still runs; folders the test made read-only
# are made writable again first.
make_work_folder() {
  work=$(mktemp -d)
  pid=
  trap '[ -z "$pid" ] || kill "$pid" 2>/dev/null || true
    chmod -R u+w "$work"; rm -rf "$work"' EXIT
  export XDG_CONFIG_HOME=$work/config
}

# ﾌｧｲﾙ > 上書き保存 in the window, then waits until the file has been replaced.
save_in_place() {
  local window=$1 file=$2 inode
  inode=$(stat -c %i "$file")
  keys "$window" alt+f s
  for _ in $(seq 100); do
    [ "$(stat -c %i "$file")" != "$inode" ] && break
    xdotool sleep 0.1
  done
}

# The first visible window whose title matches; searched again and again rather
# than with --sync, which fails when a window vanishes during the search.
window() {
  local id
  for _ in $(seq 200); do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1) || true
    [ -n "$id" ] && { echo "$id"; return 0; }
    xdotool sleep 0.1
  done
  return 1
}

# Waits until no message box is left open: the keys that answered one may still be on their
# way, and keys meant for the main window meanwhile go nowhere.
message_box_closed() {
  for _ in $(seq 100); do
    [ -z "$(xdotool search --onlyvisible --name '^Z\.U\.V\.Editorちゃん MessageBox$' 2>/dev/null)" ] &&
      return 0
    xdotool sleep 0.1
  done
  fail "$1 did not close"
}

# The visible question box (うん and ううん), searched again and again: the notice shown while a
# file loads has the same title, and under the sanitizers it can be up when the search runs.
# The question is the narrower of the two.
question_box() {
  local id width
  for _ in $(seq 200); do
    for id in $(xdotool search --onlyvisible --name '^Z\.U\.V\.Editorちゃん MessageBox$' 2>/dev/null); do
      width=$(xdotool getwindowgeometry --shell "$id" 2>/dev/null | sed -n 's/^WIDTH=//p')
      [ -n "$width" ] && [ "$width" -lt 400 ] && { echo "$id"; return 0; }
    done
    xdotool sleep 0.1
  done
  return 1
}

# Waits until a window other than the given one has the focus: a dialog is up.
dialog_focused() {
  for _ in $(seq 100); do
    [ "$(xdotool getwindowfocus)" != "$1" ] && return 0
    xdotool sleep 0.1
  done
  fail "no dialog took the focus"
}

# Menu keys go to the focused window; there is no window manager to give focus.
keys() {
  xdotool windowfocus --sync "$1"
  shift
  xdotool key --delay 100 "$@"
}

# The text of the primary selection (or the one named) as another program reads it, once
# its owner has taken it: just after a key selects, there may be none yet.
selection_text() {
  local try
  for try in $(seq 50); do
    timeout 10 xclip -o -selection "${1:-primary}" 2>/dev/null && return 0
    xdotool sleep 0.1
  done
  return 1
}

# Puts text into the focused one-line field in place of what it holds, by way of the
# clipboard: xdotool types a character that has no key of its own by remapping a key for it,
# which drops characters on a busy machine. The field's text is read back through the primary
# selection, and pasted again if it did not arrive: a paste waits on the clipboard's owner,
# and under load it can run out of time.
paste_text() {
  printf '%s' "$1" | xclip -selection clipboard -i
  for _ in $(seq 50); do
    [ "$(timeout 10 xclip -o -selection clipboard 2>/dev/null)" = "$1" ] && break
    xdotool sleep 0.1
  done
  for _ in 1 2 3; do
    xdotool key --delay 100 ctrl+a ctrl+v ctrl+a
    for _ in $(seq 30); do
      [ "$(timeout 10 xclip -o -selection primary 2>/dev/null)" = "$1" ] && return 0
      xdotool sleep 0.1
    done
  done
  fail "'$1' could not be pasted"
}

# Waits for zuvedit to end and fails unless its status is 0: a crash or a
# sanitizer finding at exit gives another.
expect_clean_exit() {
  timeout 30 tail --pid="$pid" -f /dev/null || fail "zuvedit did not end"
  local status=0
  wait "$pid" || status=$?
  [ "$status" -eq 0 ] || fail "zuvedit ended with status $status"
}
