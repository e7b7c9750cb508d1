#!/usr/bin/env bash
# Start-up benchmark: the main window opened on a folder of 12-megapixel JPEGs (made once, by
# thumbnail_bench, into the build folder), first with an empty thumbnail cache, then with the
# cache that run left; on a virtual display. Prints the machine's load beside the figures, since
# other builds may be running.
# Usage: bench/startup_bench.sh [BUILD_DIR] [COUNT]
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$here/build}" && pwd)"
count="${2:-500}"
images="$build/bench-thumbnails/images-$count"
work="$build/bench-startup"

if [ "${GLIMMORA_STARTUP_INNER:-}" = 1 ]; then
  # Inside the virtual display: the two passes, each a process of its own.
  . "$here/scripts/wine-env.sh" "$build"
  cd "$build/bin"
  for pass in cold warm; do
    wine startup_bench.exe "$pass" "$(winepath -w "$work/program")" "$(winepath -w "$images")" \
      "$(winepath -w "$work/$pass.bmp")" 2>"$work/$pass.log" | tr -d '\r'
  done
  wineserver -k >/dev/null 2>&1 || true
  exit 0
fi

cmake --build "$build" --target thumbnail_bench startup_bench >/dev/null ||
  { echo "build failed: cmake --build $build --target startup_bench"; exit 1; }
. "$here/scripts/wine-env.sh" "$build"
glimmora_prepare_prefix
mkdir -p "$images" "$work/program"
(cd "$build/bin" && wine thumbnail_bench.exe make "$(winepath -w "$images")" "$count" 2>/dev/null)
wineserver -w

echo "machine: $(nproc) cores, load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "pass  images visible | seconds since process start: process window list first_screen all_thumbnails | failed peak_MB"
GLIMMORA_STARTUP_INNER=1 xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" "$build" "$count" |
  while read -r pass images visible process window list screen all failed peak; do
    printf '%-5s %5s %7s | %7s %6s %5s %12s %14s | %6s %7s\n' \
      "$pass" "$images" "$visible" "$process" "$window" "$list" "$screen" "$all" "$failed" "$peak"
  done
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
grep -hv '^wine: ' "$work/cold.log" "$work/warm.log" | tr -d '\r' || true
echo "pictures of the first screen: $work/cold.bmp, $work/warm.bmp"
