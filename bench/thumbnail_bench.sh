#!/usr/bin/env bash
# Thumbnail chain benchmark: the loader chain under Wine (cold cache, then a warm revisit) beside
# Debian's native vipsthumbnail on the same folder of 12-megapixel JPEGs, and the warm revisit
# beside one plain read of the same files in the same process. Every ratio is against a yardstick
# timed in the same run; the machine's load is printed beside them.
# With REVISIT_COUNT, also a folder of that many small JPEGs: its warm revisit (listing and chain)
# beside listing it with thumbnails off.
# Usage: bench/thumbnail_bench.sh [BUILD_DIR] [COUNT] [REVISIT_COUNT]
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$here/build}" && pwd)"
count="${2:-200}"
revisit="${3:-0}"
cmake --build "$build" --target thumbnail_bench >/dev/null
. "$here/scripts/wine-env.sh" "$build"
glimmora_prepare_prefix
images="$build/bench-thumbnails/images-$count"
program="$build/bench-thumbnails/program"
mkdir -p "$images" "$program"
cd "$build/bin"
wine thumbnail_bench.exe make "$(winepath -w "$images")" "$count" 2>/dev/null
load() { uptime | sed 's/.*load average: //'; }
load_before=$(load)
ours=$(wine thumbnail_bench.exe run "$(winepath -w "$program")" "$(winepath -w "$images")" 2>/dev/null | tr -d '\r')
out=$(mktemp -d)
t0=$(date +%s%N)
vipsthumbnail -s 120 -o "$out/%s.jpg" "$images"/*.jpg
t1=$(date +%s%N)
rm -rf "$out"
native=$(awk -v n="$count" -v ns="$((t1 - t0))" 'BEGIN { s = ns / 1e9; printf "%.2f %.1f", s, n / s }')
echo "images cold_s cold_img/s warm_s warm_img/s peak_MB read_s warm_MB_read threads | native_s native_img/s | cold/native warm/read | load"
read -r n cs cips ws wips peak rs wmb threads <<<"$ours"
read -r ns nips <<<"$native"
ratio=$(awk -v a="$cs" -v b="$ns" 'BEGIN { printf "%.2f", a / b }')
warmratio=$(awk -v a="$ws" -v b="$rs" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }')
echo "$ours | $native | $ratio $warmratio | $load_before"
if [ "$revisit" -gt 0 ]; then
  small="$build/bench-thumbnails/small-$revisit"
  mkdir -p "$small"
  wine thumbnail_bench.exe make "$(winepath -w "$small")" "$revisit" 640 480 2>/dev/null
  load_before=$(load)
  r=$(wine thumbnail_bench.exe revisit "$(winepath -w "$program")" "$(winepath -w "$small")" 2>/dev/null | tr -d '\r')
  read -r files ls wsr wmbr loads headers <<<"$r"
  echo "files list_s warm_s warm_MB_read loads_s headers_s | warm/list | load"
  echo "$r | $(awk -v a="$wsr" -v b="$ls" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }') | $load_before"
fi
wineserver -k >/dev/null 2>&1 || true
