#!/usr/bin/env bash
# Inside a virtual display: start the program, wait for it to settle, take a screenshot, stop it.
set -uo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="$1"; shift
. "$here/scripts/wine-env.sh" "$build"
glimmora_prepare_prefix
shot="$build/screenshot.png"
wine "$build/bin/glimmora.exe" "$@" &
pid=$!
sleep "${GLIMMORA_SHOT_DELAY:-8}"
import -window root "$shot" && echo "[run] screenshot saved: $shot"
kill "$pid" 2>/dev/null
wineserver -k >/dev/null 2>&1 || true
