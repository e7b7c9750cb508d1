#!/usr/bin/env bash
# Start-up and scale benchmark, on a virtual display, in one run:
#   - the floor: a bare Win32 program opening one window with a list view, beside the program's
#     start (process created to window shown);
#   - the main window opened on a folder of 12-megapixel JPEGs (made once, by thumbnail_bench,
#     into the build folder) with an empty thumbnail cache, beside Debian's native vipsthumbnail
#     over the same files; then with the cache that pass left, beside a plain read of the same
#     bytes in the same process;
#   - peak memory of each pass;
#   - a walk through WALK_FOLDERS folders of WALK_COUNT small JPEGs one after another in one
#     process (working set after each), and one folder of MANY small JPEGs.
# Prints the machine's load beside the figures, since other builds may be running.
# Usage: bench/startup_bench.sh [BUILD_DIR] [COUNT]
#   environment: WALK_FOLDERS (20), WALK_COUNT (1000), MANY (20000); 0 skips that part.
#   PASSES ("cold warm"): the passes over the large JPEGs; "warm" alone reads the cache an earlier
#   run left, "" skips them (to time the walk or the large folder alone).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$here/build}" && pwd)"
count="${2:-200}"
walkFolders="${WALK_FOLDERS:-20}"
walkCount="${WALK_COUNT:-1000}"
many="${MANY:-20000}"
passes="${PASSES-cold warm}"
images="$build/bench-thumbnails/images-$count"
small="$build/bench-startup/small"
work="$build/bench-startup"

if [ "${GLIMMORA_STARTUP_INNER:-}" = 1 ]; then
  # Inside the virtual display: each pass a process of its own.
  . "$here/scripts/wine-env.sh" "$build"
  cd "$build/bin"
  for i in 1 2 3; do echo "bare $(wine bare_window.exe 2>/dev/null | tr -d '\r')"; done
  # An empty cache is made here, not timed: the program's clock starts with its process, and
  # deleting 20,000 cache files would count as its start.
  for pass in $passes; do
    [ "$pass" = warm ] || rm -rf "$work/program/Data"
    wine startup_bench.exe "$pass" "$(winepath -w "$work/program")" "$(winepath -w "$images")" \
      "$(winepath -w "$work/$pass.bmp")" 2>"$work/$pass.log" | tr -d '\r'
  done
  if [ "$walkFolders" -gt 0 ]; then
    rm -rf "$work/program-walk/Data"
    wine startup_bench.exe walk "$(winepath -w "$work/program-walk")" "$(winepath -w "$small/walk")" \
      2>"$work/walk.log" | tr -d '\r'
  fi
  if [ "$many" -gt 0 ]; then
    rm -rf "$work/program-many/Data"
    wine startup_bench.exe cold "$(winepath -w "$work/program-many")" "$(winepath -w "$small/many")" \
      2>"$work/many.log" | tr -d '\r' | sed 's/^cold/many/'
  fi
  wineserver -k >/dev/null 2>&1 || true
  exit 0
fi

# Small JPEGs that differ in a trailing byte run after their end marker (readers stop there), so
# each has a cache record of its own.
make_small() {  # FOLDER COUNT
  local folder="$1" n="$2"
  [ "$(find "$folder" -maxdepth 1 -name '*.jpg' 2>/dev/null | wc -l)" -eq "$n" ] && return 0
  rm -rf "$folder"; mkdir -p "$folder"
  [ -f "$small/base.jpg" ] || /usr/bin/convert -size 640x480 plasma:fractal -quality 85 "$small/base.jpg"
  python3 - "$small/base.jpg" "$folder" "$n" <<'PY'
import sys
base = open(sys.argv[1], 'rb').read()
folder, n = sys.argv[2], int(sys.argv[3])
for i in range(n):
    with open(f"{folder}/p{i:05d}.jpg", 'wb') as f:
        f.write(base + folder.encode() + i.to_bytes(4, 'little'))
PY
}

cmake --build "$build" --target thumbnail_bench startup_bench bare_window >/dev/null ||
  { echo "build failed: cmake --build $build --target startup_bench bare_window"; exit 1; }
. "$here/scripts/wine-env.sh" "$build"
glimmora_prepare_prefix
mkdir -p "$images" "$work/program" "$work/program-walk" "$work/program-many" "$small"
rm -f "$work"/*.log  # only this run's notes are shown
if [ -n "$passes" ]; then
  (cd "$build/bin" && wine thumbnail_bench.exe make "$(winepath -w "$images")" "$count" 2>/dev/null)
  wineserver -w
fi
for ((i = 1; i <= walkFolders; i++)); do make_small "$small/walk/$(printf '%02d' "$i")" "$walkCount"; done
[ "$many" -gt 0 ] && make_small "$small/many" "$many"

echo "machine: $(nproc) cores, load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
native=0
if [[ " $passes " == *" cold "* ]]; then
  out=$(mktemp -d)
  t0=$(date +%s%N)
  vipsthumbnail -s 120 -o "$out/%s.jpg" "$images"/*.jpg
  t1=$(date +%s%N)
  rm -rf "$out"
  native=$(awk -v ns="$((t1 - t0))" 'BEGIN { printf "%.2f", ns / 1e9 }')
fi
bare=()
echo "pass  images visible | seconds since process start: process window list first_screen all_thumbnails | failed peak_MB | yardstick"
GLIMMORA_STARTUP_INNER=1 xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" "$build" "$count" > "$work/inner.txt"
while read -r kind rest; do
  case "$kind" in
    bare) bare+=("$rest") ;;
    cold|warm|many)
      read -r images_ visible process window list screen all failed peak read <<<"$rest"
      case "$kind" in
        cold) yard="native vipsthumbnail ${native}s; all thumbnails after the list $(awk -v a="$all" -v l="$list" -v n="$native" 'BEGIN { printf "%.2fs = %.2fx", a - l, (a - l) / n }')" ;;
        warm) yard="plain read ${read}s; all thumbnails after the list $(awk -v a="$all" -v l="$list" -v r="$read" 'BEGIN { printf "%.2fs = %.2fx", a - l, (a - l) / (r > 0 ? r : 0.01) }')" ;;
        *) yard="" ;;
      esac
      printf '%-5s %6s %7s | %7s %6s %5s %12s %14s | %6s %7s | %s\n' \
        "$kind" "$images_" "$visible" "$process" "$window" "$list" "$screen" "$all" "$failed" "$peak" "$yard" ;;
    walk)
      read -r index n seconds ws peak records <<<"$rest"
      printf 'walk folder %2s: %5s images in %6.2fs, working set %5s MB (peak %5s MB), records in memory %s\n' \
        "$index" "$n" "$seconds" "$ws" "$peak" "$records" ;;
  esac
done < "$work/inner.txt"
echo "bare window with a list view (floor), seconds since process start: ${bare[*]}"
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
grep -hv '^wine: ' "$work"/*.log | tr -d '\r' || true
[ -z "$passes" ] || echo "pictures of the first screen: $work/cold.bmp, $work/warm.bmp"
