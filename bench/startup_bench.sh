#!/usr/bin/env bash
# Start-up and scale benchmark, on a virtual display, in one run:
#   - the start: START_RUNS times a bare Win32 program opening one window with a list view (the
#     floor), then the program's main window opened on five small JPEGs, each timed from the
#     moment its launcher asked for the process (bench/launch.cpp) to the window drawn with its
#     list; each run's ratio of the two, with the machine's load at that run;
#   - the main window opened on a folder of 12-megapixel JPEGs (made once, by thumbnail_bench,
#     into the build folder) with an empty thumbnail cache, beside Debian's native vipsthumbnail
#     over the same files; then with the cache that pass left, beside a plain read of the same
#     bytes in the same process;
#   - peak memory of each pass;
#   - a walk through WALK_FOLDERS folders of WALK_COUNT small JPEGs one after another in one
#     process (working set after each), and one folder of MANY small JPEGs.
# Prints the machine's load beside the figures, since other builds may be running.
# Usage: bench/startup_bench.sh [BUILD_DIR] [COUNT]
# Every pass reads the settings a used program leaves (the eleven slide-show sets, the toolbars'
# places, bound favourite buttons, recent stealth drives), written by a first pass of its own into
# the benchmark's key of the private prefix and removed at the end.
#   environment: START_RUNS (5), WALK_FOLDERS (20), WALK_COUNT (1000), MANY (20000); 0 skips that part.
#   PASSES ("cold warm"): the passes over the large JPEGs; "warm" alone reads the cache an earlier
#   run left, "" skips them (to time the walk or the large folder alone).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$here/build}" && pwd)"
count="${2:-200}"
walkFolders="${WALK_FOLDERS:-20}"
walkCount="${WALK_COUNT:-1000}"
many="${MANY:-20000}"
startRuns="${START_RUNS:-5}"
passes="${PASSES-cold warm}"
images="$build/bench-thumbnails/images-$count"
small="$build/bench-startup/small"
work="$build/bench-startup"

if [ "${GLIMMORA_STARTUP_INNER:-}" = 1 ]; then
  # Inside the virtual display: each pass a process of its own.
  . "$here/scripts/wine-env.sh" "$build"
  cd "$build/bin"
  # The settings of a used program, for every pass below.
  rm -rf "$work/program-start/Data"
  wine launch.exe startup_bench.exe settings "$(winepath -w "$work/program-start")" "$(winepath -w "$small/start")" \
    >/dev/null 2>"$work/settings.log" || echo "settings pass failed" >>"$work/settings.log"
  for ((i = 1; i <= startRuns; i++)); do
    load=$(cut -d' ' -f1 /proc/loadavg)
    b=$(wine launch.exe bare_window.exe 2>/dev/null | tr -d '\r')
    rm -rf "$work/program-start/Data"
    p=$(wine launch.exe startup_bench.exe cold "$(winepath -w "$work/program-start")" "$(winepath -w "$small/start")" \
      2>>"$work/start.log" | tr -d '\r')
    echo "start $i $load $b $p"
  done
  for i in 1 2 3; do echo "bare $(wine launch.exe bare_window.exe 2>/dev/null | tr -d '\r')"; done
  # An empty cache is made here, not timed: the program's clock starts at its launch, and
  # deleting 20,000 cache files would count as its start.
  for pass in $passes; do
    [ "$pass" = warm ] || rm -rf "$work/program/Data"
    wine launch.exe startup_bench.exe "$pass" "$(winepath -w "$work/program")" "$(winepath -w "$images")" \
      "$(winepath -w "$work/$pass.bmp")" 2>"$work/$pass.log" | tr -d '\r'
  done
  if [ "$walkFolders" -gt 0 ]; then
    rm -rf "$work/program-walk/Data"
    wine launch.exe startup_bench.exe walk "$(winepath -w "$work/program-walk")" "$(winepath -w "$small/walk")" \
      2>"$work/walk.log" | tr -d '\r'
  fi
  if [ "$many" -gt 0 ]; then
    rm -rf "$work/program-many/Data"
    wine launch.exe startup_bench.exe cold "$(winepath -w "$work/program-many")" "$(winepath -w "$small/many")" \
      2>"$work/many.log" | tr -d '\r' | sed 's/^cold/many/'
  fi
  wine startup_bench.exe forget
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

cmake --build "$build" --target thumbnail_bench startup_bench bare_window launch >/dev/null ||
  { echo "build failed: cmake --build $build --target startup_bench bare_window launch"; exit 1; }
. "$here/scripts/wine-env.sh" "$build"
glimmora_prepare_prefix
mkdir -p "$images" "$work/program" "$work/program-walk" "$work/program-many" "$work/program-start" "$small"
rm -f "$work"/*.log  # only this run's notes are shown
if [ -n "$passes" ]; then
  (cd "$build/bin" && wine thumbnail_bench.exe make "$(winepath -w "$images")" "$count" 2>/dev/null)
  wineserver -w
fi
for ((i = 1; i <= walkFolders; i++)); do make_small "$small/walk/$(printf '%02d' "$i")" "$walkCount"; done
[ "$many" -gt 0 ] && make_small "$small/many" "$many"
make_small "$small/start" 5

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
starts=() startBare=() startShown=()
median() { printf '%s\n' "$@" | sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }
GLIMMORA_STARTUP_INNER=1 xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" "$build" "$count" > "$work/inner.txt"
header=0
while read -r kind rest; do
  case "$kind" in
    bare) bare+=("$rest") ;;
    start)
      read -r run load b pass_ images_ visible process window list screen all _ <<<"$rest"
      # The window counts as up once it is drawn and its list holds the folder.
      shown=$(awk -v w="$window" -v l="$list" 'BEGIN { printf "%.2f", (w < 0 || l < 0) ? -1 : (w > l ? w : l) }')
      ratio=$(awk -v s="$shown" -v b="$b" 'BEGIN { printf "%.2f", (s < 0 || b <= 0) ? -1 : s / b }')
      starts+=("$ratio")
      startBare+=("$b")
      startShown+=("$shown")
      [ "$run" != 1 ] || echo "start (5 small JPEGs) | seconds since the launch: bare window; program: process window list first_screen | shown/bare | load"
      printf 'start %2s | %5s; %5s %6s %5s %5s | %5sx | %s\n' "$run" "$b" "$process" "$window" "$list" "$screen" "$ratio" "$load" ;;
    cold|warm|many)
      [ "$header" = 1 ] || echo "pass  images visible | seconds since the launch: process window list first_screen all_thumbnails | failed peak_MB | yardstick"
      header=1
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
if [ "${#starts[@]}" -gt 0 ]; then
  echo "start, window shown with its list / bare window, run by run: ${starts[*]}" \
    "(range $(printf '%s\n' "${starts[@]}" | sort -n | sed -n '1p;$p' | paste -sd-), median $(median "${starts[@]}"))"
  # On a busy machine the bare window's own time varies the most: the medians of this run's
  # starts compared give the steadier figure.
  ms=$(median "${startShown[@]}") mb=$(median "${startBare[@]}")
  echo "start, medians of this run: program ${ms}s / bare window ${mb}s = $(awk -v s="$ms" -v b="$mb" 'BEGIN { printf "%.2f", (b > 0) ? s / b : -1 }')x (goal 2x)"
fi
echo "bare window with a list view (floor), seconds since the launch: ${bare[*]}"
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
grep -hv '^wine: ' "$work"/*.log | tr -d '\r' || true
[ -z "$passes" ] || echo "pictures of the first screen: $work/cold.bmp, $work/warm.bmp"
