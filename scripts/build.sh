#!/usr/bin/env bash
# Installs what is missing, then configures and builds Glimmora and its tests.
# Usage: scripts/build.sh [BUILD_DIR]   (default: build)
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$here/build}"
bash "$here/scripts/install-deps.sh"
if [ ! -f "$build/build.ninja" ]; then
  echo "[build] configuring $build"
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$here/cmake/toolchain-mingw32.cmake" >/dev/null
fi
echo "[build] building"
set +o pipefail
cmake --build "$build" -- -k 0 2>&1 | { grep -vE '^\[[0-9]+/[0-9]+\] ' || true; }
status=${PIPESTATUS[0]}
set -o pipefail
[ "$status" -eq 0 ] || { echo "[build] failed"; exit 1; }
echo "[build] done: $build/bin"
