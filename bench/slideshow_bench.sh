#!/usr/bin/env bash
# Slide-show pace: COUNT images of 12 megapixels at the shortest delay under Wine on a virtual
# display; prints how many reached the screen later than one frame after their timer tick.
# Usage: bench/slideshow_bench.sh [BUILD_DIR] [COUNT]
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$here/build}" && pwd)"
count="${2:-100}"
if [ -z "${GLIMMORA_SLIDESHOW_INNER:-}" ]; then
  cmake --build "$build" --target slideshow_bench thumbnail_bench >/dev/null
  GLIMMORA_SLIDESHOW_INNER=1 exec xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" "$build" "$count"
fi
. "$here/scripts/wine-env.sh" "$build"
glimmora_prepare_prefix
# The pictures are the thumbnail benchmark's (made once, kept between runs).
images="$build/bench-thumbnails/images-$count"
mkdir -p "$images"
cd "$build/bin"
wine thumbnail_bench.exe make "$(winepath -w "$images")" "$count" 2>/dev/null
echo "images late_frames not_ready max_late_ms mean_late_ms decode_ms"
wine slideshow_bench.exe run "$(winepath -w "$images")" "$count" 2>/dev/null | tr -d '\r'
wineserver -k >/dev/null 2>&1 || true
