#!/usr/bin/env bash
# Imaging benchmark: our module under Wine beside Debian's native vipsthumbnail on the same files.
# Usage: bench/imaging_bench.sh [BUILD_DIR]
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$here/build}" && pwd)"
cmake --build "$build" --target imaging_bench >/dev/null
. "$here/scripts/wine-env.sh" "$build"
glimmora_prepare_prefix
data="$build/bench-imaging"
mkdir -p "$data"
cd "$build/bin"
[ -f "$data/pages.tif" ] || wine imaging_bench.exe make "$(winepath -w "$data")"
files="big_12mp.jpg big_24mp.jpg big.png pages.tif"

# Native: five thumbnails in one process (start-up shared), and a full decode with `vips avg`.
native_thumb() { # file -> ms per thumbnail
  local f="$data/$1" out; out=$(mktemp -d)
  local t0 t1; t0=$(date +%s%N)
  vipsthumbnail -s 128 -o "$out/t%s.jpg" "$f" "$f" "$f" "$f" "$f"
  t1=$(date +%s%N); rm -rf "$out"
  echo $(( (t1 - t0) / 5000000 ))
}
native_full() {
  local t0 t1; t0=$(date +%s%N); vips avg "$data/$1" >/dev/null; t1=$(date +%s%N)
  echo $(( (t1 - t0) / 1000000 ))
}

printf "%-14s %9s %9s %9s %9s | %12s %12s %6s\n" file full_ms thumb_ms peakT_MB peakF_MB native_thumb native_full ratio
for f in $files; do
  ours=$(wine imaging_bench.exe run "$(winepath -w "$data/$f")" 2>/dev/null | tr -d '\r')
  nt=$(native_thumb "$f"); nf=$(native_full "$f")
  thumb=$(echo "$ours" | awk '{print $3}')
  ratio=$(awk -v a="$thumb" -v b="$nt" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }')
  printf "%s | %12s %12s %6s\n" "$ours" "$nt" "$nf" "$ratio"
done
wineserver -k >/dev/null 2>&1 || true
