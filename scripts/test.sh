#!/usr/bin/env bash
# Builds Glimmora and runs every test under Wine on a virtual display.
# Usage: scripts/test.sh [BUILD_DIR] [-- extra ctest arguments]
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="$here/build"
if [ $# -gt 0 ] && [ "$1" != "--" ]; then build="$1"; shift; fi
[ "${1:-}" = "--" ] && shift
bash "$here/scripts/build.sh" "$build"
# The portable code natively with sanitizers: native tests and a short fuzzing run.
# Skipped when only some tests were asked for.
if [ $# -eq 0 ]; then
  bash "$here/scripts/fuzz.sh" "$build/fuzz" "${GLIMMORA_FUZZ_SECONDS:-20}"
fi
echo "[test] running the tests under Wine on a virtual display"
exec xvfb-run -a -s "-screen 0 1280x1024x24" bash "$here/scripts/test-inner.sh" "$build" "$@"
