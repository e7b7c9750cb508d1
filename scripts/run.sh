#!/usr/bin/env bash
# Builds Glimmora and starts it under Wine. Without a display it runs on a virtual one,
# saves a screenshot and says where. Extra arguments go to glimmora.exe; without any it browses
# the sample pictures in samples/.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="$here/build"
bash "$here/scripts/build.sh" "$build"
. "$here/scripts/wine-env.sh" "$build"
if [ $# -eq 0 ]; then
  glimmora_prepare_prefix
  set -- -B "$(winepath -w "$here/samples")"
  echo "[run] no folder given: browsing the sample pictures in $here/samples"
fi
if [ -n "${DISPLAY:-}" ]; then
  glimmora_prepare_prefix
  echo "[run] starting glimmora.exe"
  exec wine "$build/bin/glimmora.exe" "$@"
fi
echo "[run] no display: running on a virtual display"
exec xvfb-run -a -s "-screen 0 1280x1024x24" bash "$here/scripts/run-headless.sh" "$build" "$@"
