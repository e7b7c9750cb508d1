#!/usr/bin/env bash
# Thumbnail chain benchmark: the loader chain under Wine (cold cache, then a warm revisit) beside
# Debian's native vipsthumbnail on the same folder of 12-megapixel JPEGs, and the warm revisit
# beside one plain read of the same files in the same process. Every ratio is against a yardstick
# timed in the same run; the machine's load is printed beside them.
# With REVISIT_COUNT, also a folder of that many small JPEGs: its warm revisit (the program's own
# listing into its file list and the chain until every item has its record, by batch and one by one)
# beside that listing with thumbnails off, and beside a bare FindFirstFileW loop. REVISIT_ROUNDS
# (5) rounds, alternated; medians.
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
  # On the prefix's own drive, where the program lists folders through the shell.
  small="$WINEPREFIX/drive_c/bench-revisit/small-$revisit"
  mkdir -p "$small"
  wine thumbnail_bench.exe make "$(winepath -w "$small")" "$revisit" 640 480 2>/dev/null
  load_before=$(load)
  r=$(wine thumbnail_bench.exe revisit "$(winepath -w "$program")" "$(winepath -w "$small")" "${REVISIT_ROUNDS:-5}" 2>/dev/null | tr -d '\r')
  read -r files ls wsr wmbr loads headers plist fslist pbatch pitems l1 l5 l15 trusted <<<"$r"
  ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }
  echo "files | program list_s fs_list_s | warm revisit: batch_s per_item_s (before) | batch/list per_item/list | bare loop: list_s warm_s batch/bare warm/bare warm_MB_read | one thread: loads_s trusted_s headers_s | load before, in run"
  echo "$files | $plist $fslist | $pbatch $pitems | $(ratio "$pbatch" "$plist") $(ratio "$pitems" "$plist") | $ls $wsr $(ratio "$pbatch" "$ls") $(ratio "$wsr" "$ls") $wmbr | $loads $trusted $headers | $load_before, $l1 $l5 $l15"
fi
wineserver -k >/dev/null 2>&1 || true
