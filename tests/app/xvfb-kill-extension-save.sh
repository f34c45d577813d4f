#!/usr/bin/env bash
# By hand, not in ctest (slow): kills zuvedit with SIGKILL at a random moment 0-0.4 s after OK
# of the extension settings dialog, again and again. The hive holds 150 settings; the dialog
# adds one that sorts first, so the save rewrites every item key. After each kill user.reg
# must hold the old list or the new one exactly: never a mix, a blank or a missing entry.
# FILLER other keys (of about 60 bytes each) make the hive larger, so that writing it takes
# long enough for kills to land while it is written.
# Usage: xvfb-kill-extension-save.sh ZUVEDIT [RUNS [FILLER]]
set -euo pipefail
zuvedit=$1
runs=${2:-30}
filler=${3:-0}

source "$(dirname "$0")/xvfb-common.sh"
[ -n "${ZUV_INSIDE_XVFB:-}" ] || run_in_new_xvfb 1024x768x24 "$0" "$@"
make_work_folder
hive=$XDG_CONFIG_HOME/zuvedit/user.reg

# The hive with the settings e001 .. e150 (SJIS, CR LF), and with a000 (EUC, LF) in front.
write_hive() {
  local key='HKEY_CURRENT_USER\Software\BRyApp\ZuvEditorChan'
  mkdir -p "$(dirname "$hive")"
  {
    printf 'REGEDIT4\n\n[%s]\n"Count"=dword:%08x\n' "$key" 150
    for i in $(seq 0 149); do
      printf '\n[%s\\Extension_%d]\n"Extension"="e%03d"\n"KanjiCode"="SJIS"\n"NewlineType"="CR LF"\n' \
        "$key" "$i" $((i + 1))
    done
    awk -v n="$filler" 'BEGIN { for (i = 0; i < n; i++)
      printf "\n[HKEY_CURRENT_USER\\Software\\Filler\\Key_%d]\n\"Value\"=\"%d\"\n", i, i }'
  } > "$hive"
}

# Prints "old" or "new" for a hive holding exactly one of the two lists, else what is wrong.
check_hive() {
  python3 - "$1" "$filler" <<'EOF'
import re, sys
text = open(sys.argv[1], encoding="utf-8").read()
sections = re.split(r"^\[(.*)\]$", text, flags=re.M)
keys = {sections[i].lower(): sections[i + 1] for i in range(1, len(sections), 2)}
app = "hkey_current_user\\software\\bryapp\\zuveditorchan"
count = re.search(r'^"Count"=dword:([0-9a-f]{8})$', keys.get(app, ""), re.M)
if not count:
    sys.exit("no Count")
def item(i):
    values = dict(re.findall(r'^"(\w+)"="(.*)"$', keys.get(f"{app}\\extension_{i}", ""), re.M))
    return (values.get("Extension"), values.get("KanjiCode"), values.get("NewlineType"))
items = [item(i) for i in range(int(count.group(1), 16))]
extra = [k for k in keys if k.startswith(app + "\\extension_")
         and int(k.rsplit("_", 1)[1]) >= len(items)]
old = [(f"e{i:03d}", "SJIS", "CR LF") for i in range(1, 151)]
new = [("a000", "EUC", "LF")] + old
if extra:
    sys.exit(f"item keys past the count: {extra[:3]}")
filler = [k for k in keys if k.startswith("hkey_current_user\\software\\filler\\key_")]
if len(filler) != int(sys.argv[2]):
    sys.exit(f"{len(filler)} of the {sys.argv[2]} other keys left")
print("old" if items == old else "new" if items == new else f"mixed: {items[:3]} ...")
EOF
}

declare -A outcomes
for run in $(seq "$runs"); do
  write_hive
  "$zuvedit" &
  pid=$!
  main=$(window '^Z\.U\.V\.Editorちゃん  \(新規ファイル\)$') || fail "no main window"
  keys "$main" alt+o Return
  dialog=$(window '^Z\.U\.V\.Editorちゃん 拡張子設定$') || fail "no settings dialog"
  xdotool windowfocus --sync "$dialog"
  # the field, then EUC and LF, then 設定
  xdotool mousemove --window "$dialog" 124 215 click 1 sleep 0.2
  xdotool type --delay 20 a000
  xdotool mousemove --window "$dialog" 198 240 click 1
  xdotool mousemove --window "$dialog" 198 264 click 1
  xdotool mousemove --window "$dialog" 347 228 click 1 sleep 0.3
  delay=$(printf '0.%03d' $((RANDOM % 400)))
  xdotool mousemove --window "$dialog" 117 308 click 1
  sleep "$delay"
  kill -9 "$pid"
  wait "$pid" 2>/dev/null || true
  pid=
  outcome=$(check_hive "$hive" 2>&1) || true
  echo "run $run: killed after ${delay}s: $outcome"
  outcomes[$outcome]=$((${outcomes[$outcome]:-0} + 1))
  rm -f "$hive".lock
done
for outcome in "${!outcomes[@]}"; do
  echo "$outcome: ${outcomes[$outcome]} of $runs"
done
for outcome in "${!outcomes[@]}"; do
  [ "$outcome" = old ] || [ "$outcome" = new ] || fail "a hive held neither list"
done
