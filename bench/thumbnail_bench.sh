#!/usr/bin/env bash
# Thumbnail chain benchmark: the loader chain under Wine (cold cache, then warm) beside Debian's
# native vipsthumbnail on the same folder of 12-megapixel JPEGs.
# Usage: bench/thumbnail_bench.sh [BUILD_DIR] [COUNT]
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$here/build}" && pwd)"
count="${2:-200}"
cmake --build "$build" --target thumbnail_bench >/dev/null
. "$here/scripts/wine-env.sh" "$build"
glimmora_prepare_prefix
images="$build/bench-thumbnails/images-$count"
program="$build/bench-thumbnails/program"
mkdir -p "$images" "$program"
cd "$build/bin"
wine thumbnail_bench.exe make "$(winepath -w "$images")" "$count" 2>/dev/null
ours=$(wine thumbnail_bench.exe run "$(winepath -w "$program")" "$(winepath -w "$images")" 2>/dev/null | tr -d '\r')
out=$(mktemp -d)
t0=$(date +%s%N)
vipsthumbnail -s 120 -o "$out/%s.jpg" "$images"/*.jpg
t1=$(date +%s%N)
rm -rf "$out"
native=$(awk -v n="$count" -v ns="$((t1 - t0))" 'BEGIN { s = ns / 1e9; printf "%.2f %.1f", s, n / s }')
echo "images cold_s cold_img/s warm_s warm_img/s peak_MB | native_s native_img/s | cold/native warm_speedup"
read -r n cs cips ws wips peak <<<"$ours"
read -r ns nips <<<"$native"
ratio=$(awk -v a="$cs" -v b="$ns" 'BEGIN { printf "%.2f", a / b }')
speedup=$(awk -v a="$cs" -v b="$ws" 'BEGIN { printf "%.1f", a / b }')
echo "$ours | $native | $ratio $speedup"
wineserver -k >/dev/null 2>&1 || true
