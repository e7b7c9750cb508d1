#!/usr/bin/env bash
# Builds the portable code natively with clang and sanitizers, runs the native tests, then each
# libFuzzer target for a bounded time over its committed corpus (fuzz/*/corpus/NAME/).
# Usage: scripts/fuzz.sh [BUILD_DIR] [SECONDS_PER_TARGET]
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$here/build/fuzz}"
seconds="${2:-${GLIMMORA_FUZZ_SECONDS:-30}}"
if ! ls "$here"/fuzz/*/CMakeLists.txt >/dev/null 2>&1; then echo "[fuzz] no targets"; exit 0; fi
echo "[fuzz] building natively with clang and sanitizers"
CC=clang CXX=clang++ cmake -S "$here/fuzz" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" >/dev/null
for t in $(cat "$build/native-tests.txt" | tr ';' ' '); do
  echo "[fuzz] native test $t"
  "$build/$(cd "$build" && find . -name "$t" -type f -perm -u+x | head -1)"
done
for t in $(cat "$build/fuzz-targets.txt" | tr ';' ' '); do
  corpus=$(ls -d "$here"/fuzz/*/corpus/"$t" 2>/dev/null | head -1 || true)
  exe="$build/$(cd "$build" && find . -name "$t" -type f -perm -u+x | head -1)"
  work=$(mktemp -d)
  [ -n "$corpus" ] && cp -r "$corpus"/. "$work"/
  echo "[fuzz] $t for ${seconds}s"
  "$exe" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=0 "$work" >"$build/$t.log" 2>&1 \
    || { tail -40 "$build/$t.log"; echo "[fuzz] $t FAILED"; exit 1; }
  rm -rf "$work"
done
echo "[fuzz] done"
