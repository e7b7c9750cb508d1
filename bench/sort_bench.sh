#!/usr/bin/env bash
# Sorting benchmark: 10,000 list items with records sorted by each key of the main window, on a
# virtual display. Prints the machine's load beside the figures, since other builds may be running.
# Usage: bench/sort_bench.sh [BUILD_DIR] [COUNT]
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$here/build}" && pwd)"
count="${2:-10000}"

if [ "${GLIMMORA_SORT_INNER:-}" = 1 ]; then
  . "$here/scripts/wine-env.sh" "$build"
  cd "$build/bin"
  wine sort_bench.exe "$count" 2>/dev/null | tr -d '\r'
  wineserver -k >/dev/null 2>&1 || true
  exit 0
fi

cmake --build "$build" --target sort_bench >/dev/null ||
  { echo "build failed: cmake --build $build --target sort_bench"; exit 1; }
. "$here/scripts/wine-env.sh" "$build"
glimmora_prepare_prefix
echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
GLIMMORA_SORT_INNER=1 xvfb-run -a "$0" "$build" "$count"
