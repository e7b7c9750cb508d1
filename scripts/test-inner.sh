#!/usr/bin/env bash
# Inside the virtual display: one persistent wineserver for the whole run, stopped at the end.
set -uo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="$1"; shift
. "$here/scripts/wine-env.sh" "$build"
glimmora_prepare_prefix
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT
wineserver -p
# Start Wine's own services now, outside ctest: they would otherwise inherit the first test's
# output pipe and hold it open.
wine cmd /c exit >/dev/null 2>&1 </dev/null
# The first program that opens a window also brings up Wine's desktop process; do that once here,
# so the first tests that start side by side do not race to do it (one of them was seen to stall
# for most of a minute).
# It runs in the test program's own folder, as CTest runs it, so that nothing lands in bin/.
if [ -x "$build/testrun/test_platform/test_platform.exe" ]; then
  (cd "$build/testrun/test_platform" &&
    wine ./test_platform.exe --gtest_filter='TreeViewTest.OptionsReachTheWindow' >/dev/null 2>&1 </dev/null) || true
fi
cd "$build"
ctest --output-on-failure -j "$(nproc)" --timeout 300 "$@"
