#!/usr/bin/env bash
# Inside a virtual display: start the program, wait until its browser window has settled, take a
# screenshot, stop it.
#
# The screenshot is to show the browser. The windows of a first start (intro, splash, tip of the
# day) would cover it, so they are switched off for this one run in the private prefix; what the
# user had chosen there is put back afterwards. The program itself is not changed.
set -uo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="$1"; shift
. "$here/scripts/wine-env.sh" "$build"
glimmora_prepare_prefix
shot="$build/screenshot.png"
settings='HKCU\Software\Vandrel\Glimmora\Settings'
start_windows=('Browser|Show Intro' 'Browser|Show Splash' 'General\Tip Of The Day|Show Tips')

# The DWORD value (as 0x...) or nothing when it is not set.
read_dword() {
  wine reg query "$settings\\$1" /v "$2" 2>/dev/null | tr -d '\r' |
    grep -o 'REG_DWORD[[:space:]]*0x[0-9a-fA-F]*' | awk '{print $2}'
}

declare -A before
for w in "${start_windows[@]}"; do
  before[$w]="$(read_dword "${w%%|*}" "${w#*|}")"
  wine reg add "$settings\\${w%%|*}" /v "${w#*|}" /t REG_DWORD /d 0 /f >/dev/null 2>&1
done

put_back() {
  local w
  for w in "${start_windows[@]}"; do
    if [ -n "${before[$w]}" ]; then
      wine reg add "$settings\\${w%%|*}" /v "${w#*|}" /t REG_DWORD /d "$((before[$w]))" /f >/dev/null 2>&1
    else
      wine reg delete "$settings\\${w%%|*}" /v "${w#*|}" /f >/dev/null 2>&1
    fi
  done
}

wine "$build/bin/glimmora.exe" "$@" &
pid=$!

# Waits (at most GLIMMORA_SHOT_DELAY seconds, 90 by default) for the browser window, then until
# the screen stays the same between two looks (the thumbnails have loaded).
deadline=$((SECONDS + ${GLIMMORA_SHOT_DELAY:-90}))
tmp="$(mktemp -d)"
while [ $SECONDS -lt $deadline ] && kill -0 "$pid" 2>/dev/null; do
  xwininfo -root -tree 2>/dev/null | grep -q '"Glimmora - Browser"' && break
  sleep 0.5
done
previous=""
while [ $SECONDS -lt $deadline ] && kill -0 "$pid" 2>/dev/null; do
  sleep 1.5
  import -window root "$tmp/now.png" 2>/dev/null || continue
  if [ -n "$previous" ] && [ "$(compare -metric AE "$tmp/now.png" "$previous" null: 2>&1)" = "0" ]; then break; fi
  cp "$tmp/now.png" "$tmp/before.png"
  previous="$tmp/before.png"
done
rm -rf "$tmp"
import -window root "$shot" && echo "[run] screenshot saved: $shot"
kill "$pid" 2>/dev/null
wineserver -k >/dev/null 2>&1 || true
wait "$pid" 2>/dev/null
put_back
wineserver -w >/dev/null 2>&1 || true
