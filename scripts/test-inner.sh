#!/usr/bin/env bash
# Inside the virtual display: one persistent wineserver for the whole run, stopped at the end.
set -uo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="$1"; shift
. "$here/scripts/wine-env.sh" "$build"
glimmora_prepare_prefix
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT
# A server left in the prefix by an earlier command (winepath, a program run outside this display)
# was started in another environment (no display, other DLL overrides); a run that shared one
# failed where it loads the program's resources. The run starts its own.
if wineserver -k >/dev/null 2>&1; then
  echo "[test] stopped a wineserver left running in $WINEPREFIX"
  wineserver -w
fi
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
# A test program still running after a minute leaves the backtraces of the prefix's threads here
# (scripts/wine-exec.sh), and the summary below lists them.
export GLIMMORA_HANG_REPORTS="$PWD/Testing/hangs"
rm -rf "$GLIMMORA_HANG_REPORTS"
mkdir -p "$GLIMMORA_HANG_REPORTS"
# A test that ran out of time runs once more: on this test bed a Wine process now and then stalls
# for minutes in a test that otherwise takes seconds. The stall is reported below all the same.
repeat=(--repeat after-timeout:2)
for a in "$@"; do case "$a" in --repeat*) repeat=() ;; esac; done
ctest --output-on-failure -j "$(nproc)" --timeout 300 "${repeat[@]}" "$@"
rc=$?
shopt -s nullglob
hung=()
for f in "$GLIMMORA_HANG_REPORTS"/hang-*.txt; do
  case "$f" in *.threads.txt) ;; *) hung+=("$f") ;; esac
done
if [ ${#hung[@]} -gt 0 ]; then
  echo "[test] ${#hung[@]} test program(s) still ran after ${GLIMMORA_HANG_REPORT_SECONDS:-60} s (all threads: $GLIMMORA_HANG_REPORTS):"
  for f in "${hung[@]}"; do
    if [ -f "${f%.txt}.threads.txt" ]; then cat "${f%.txt}.threads.txt"; else head -n 2 "$f"; fi
    echo
  done
fi
exit $rc
