#!/usr/bin/env bash
# Runs a Windows program of the build under Wine, in the build's private prefix.
# CMake uses it as the emulator for tests; the test script has prepared the prefix and display.
#
# When the test script names a folder for hang reports (GLIMMORA_HANG_REPORTS), a program still
# running after GLIMMORA_HANG_REPORT_SECONDS (60; no test comes near it) gets a report before
# CTest's timeout (120 s) ends it: the backtraces of every thread of every process in the prefix
# (winedbg's "bt all"), in a file of that folder, and this program's own threads and those of
# Wine's desktop process on the error output, where CTest shows them with the failure.
set -u
if [ -z "${WINEPREFIX:-}" ]; then
  echo "wine-exec: WINEPREFIX is not set (run the tests through scripts/test.sh)" >&2
  exit 125
fi
export WINEDEBUG="${WINEDEBUG:--all}"
reports="${GLIMMORA_HANG_REPORTS:-}"
limit="${GLIMMORA_HANG_REPORT_SECONDS:-60}"
if [ -z "$reports" ] || [ "$limit" -le 0 ]; then exec wine "$@"; fi

pidfile="$(mktemp)"
# The test program writes its Windows process id there (tests/support/TestMain.cpp); Wine's Z:
# drive is the Unix root.
export GLIMMORA_TEST_PID_FILE="Z:${pidfile//\//\\}"

report() {
  local stamp out threads pid
  stamp="$(date +%Y%m%d-%H%M%S)-$$"
  out="$reports/hang-$stamp.txt"
  threads="$reports/hang-$stamp.threads.txt"
  pid="$(tr -dc '0-9a-fA-F' <"$pidfile" 2>/dev/null)"
  {
    echo "=== still running after $limit s: $*"
    echo "=== its Windows process id: ${pid:-unknown}"
    # One debugger at a time: a process being debugged cannot be attached to by another.
    flock -w 50 "$reports/.lock" timeout 50 winedbg --command "bt all" 2>&1
  } >"$out"
  {
    echo "wine-exec: still running after $limit s: $*"
    echo "wine-exec: every process's threads are in $out; this program's and the desktop's follow"
    awk -v pid="$pid" '
      /^Backtracing for thread / {
        keep = (pid != "" && index($0, " in process " pid " ") > 0) || index($0, "explorer.exe") > 0
      }
      keep' "$out"
  } >"$threads"
  cat "$threads" >&2
}

wine "$@" &
child=$!
(
  # Told to stop, it stops at once: what holds the test's output open keeps CTest waiting.
  nap=
  trap '[ -n "$nap" ] && kill "$nap" 2>/dev/null; exit 0' TERM
  for ((waited = 0; waited < limit; waited++)); do
    sleep 1 </dev/null >/dev/null 2>&1 &
    nap=$!
    wait "$nap"
    nap=
    kill -0 "$child" 2>/dev/null || exit 0
  done
  trap - TERM
  report "$@"
) &
watcher=$!
wait "$child"
rc=$?
kill "$watcher" 2>/dev/null
wait "$watcher" 2>/dev/null
rm -f "$pidfile"
exit "$rc"
